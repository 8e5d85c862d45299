#pragma once

#include "base/program_folder.h"

#include <QMap>
#include <QStringList>

#include <functional>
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
/// that the test lets pass, and issues once for each hand-off: a request that the batch takes back while it is being
/// issued is answered but not filed away, and if the batch hands it over again, that is a new request to read. A
/// request that it has issued before is answered "当前单据已开具", as a real one does.
class SlowInvoicingSoftware {
public:
    /// How the software deals with the request that it has just read.
    struct Plan {
        int seconds = 0; ///< from reading the request to writing its result
        InvoicingSoftware::Form form = InvoicingSoftware::Form::xml;
        QString failure; ///< empty to issue
        int failure_digit = 0;
    };

    /// Each request takes from `fewest_seconds` to `most_seconds`, at random, and is answered as `software` is set
    /// when the request is read.
    SlowInvoicingSoftware(InvoicingSoftware& software, int fewest_seconds, int most_seconds);
    /// Each request is dealt with as `plan` says for its name.
    SlowInvoicingSoftware(InvoicingSoftware& software, std::function<Plan(const QString&)> plan);

    /// One second passes. When it is idle and polling, the software reads the next waiting request.
    void second();
    /// Looks at 导入文件 between two seconds, and so notices at once that the batch has taken back the request that it
    /// is issuing. The batch calls nothing here: a test lets it look whenever the batch logs a line.
    void look();
    /// Answers the request that it is issuing at once, as if its seconds had passed: a test lets it do so between any
    /// two steps of a batch.
    void answer_now();
    /// Whether it has read a request and not yet answered it.
    bool busy() const { return issuing_.has_value(); }

    /// How often it has read the request of that name.
    int takes(const QString& name) const { return takes_.value(name); }
    /// One line for each time that it read a request again which it had issued, though the batch could have known:
    /// the batch handed it over again after that answer, or within 301 seconds of taking it back. A batch that
    /// gives up waiting for an answer after 301 seconds cannot know of one that comes later.
    QStringList repeats;

    /// Whether it looks at 导入文件 at all, as when its batch import has been started.
    bool polling = true;

private:
    struct Issuing {
        QString name;
        QByteArray request;
        int seconds_left;
        Plan plan;
        std::optional<int> taken_back; ///< the second at which it noticed the take-back
    };

    void read_next();
    void finish();

    InvoicingSoftware& software_;
    std::function<Plan(const QString&)> plan_;
    std::optional<Issuing> issuing_;
    int now_ = 0;
    QMap<QString, int> takes_;
    /// The issued requests, each with whether the batch could not have known of its last answer when it handed the
    /// request over again.
    QMap<QString, bool> issued_;
};

} // namespace teskar::test
