#pragma once

#include "base/program_folder.h"

#include <QStringList>

#include <optional>

namespace teskar::test {

/// Plays the invoicing software: it takes a request from 导入文件, writes its result to 回写文件 and then moves the
/// request to 备份文件. Invoices have the code 044001900111 and are numbered from 00000001.
class InvoicingSoftware {
public:
    enum class Form { xml, text };

    explicit InvoicingSoftware(const ProgramFolder& folder);

    /// Takes every waiting request, in the order of their names, and returns how many there were.
    int issue_waiting();
    /// Takes the request of that file name: answers it, then files it away.
    void issue(const QString& file_name);
    /// Reads the request and writes its result, the first half of taking it.
    void answer(const QString& file_name) { answer(file_name, read(file_name)); }
    /// The request as it lies in 导入文件.
    QByteArray read(const QString& file_name) const;
    /// Writes the result of a request that was read before.
    void answer(const QString& file_name, const QByteArray& request);
    /// Moves the request to 备份文件, the second half.
    void file_away(const QString& file_name);
    /// The names of the requests in 导入文件, in the order in which they are taken.
    QStringList waiting() const;

    // How the next requests are answered.
    Form form = Form::xml;
    QString failure;       ///< the reason for not issuing; empty to issue
    int failure_digit = 0; ///< the outcome digit of a failure in the text form
    QString open_date = "20240102";
    QString check_code = "12345678901234567890"; ///< that of 百望 has 18 characters

    /// The names of the requests answered so far, and of those issued.
    QStringList taken;
    QStringList issued;

private:
    QString xml_result(const QString& request, const QString& number) const;
    QString text_result(const QString& file_name, const QString& number) const;

    ProgramFolder folder_;
    int issued_ = 0;
};

/// The invoicing software as it works beside a tax device: it reads a request, takes seconds to issue it, writes its
/// result and only then files the request away. The request stays in 导入文件 meanwhile. It moves on by the seconds
/// that the test lets pass.
class SlowInvoicingSoftware {
public:
    /// Each request takes from `fewest_seconds` to `most_seconds`, at random.
    SlowInvoicingSoftware(InvoicingSoftware& software, int fewest_seconds, int most_seconds);

    /// One second passes. When it is idle, the software reads the next waiting request.
    void second();
    /// Whether it has read a request and not yet answered it.
    bool busy() const { return issuing_.has_value(); }

private:
    struct Issuing {
        QString name;
        QByteArray request;
        int seconds_left;
    };

    InvoicingSoftware& software_;
    int fewest_seconds_;
    int most_seconds_;
    std::optional<Issuing> issuing_;
};

} // namespace teskar::test
