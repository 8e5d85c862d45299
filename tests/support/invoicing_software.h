#pragma once

#include "base/program_folder.h"

#include <QStringList>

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
    void answer(const QString& file_name);
    /// Moves the request to 备份文件, the second half.
    void file_away(const QString& file_name);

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

} // namespace teskar::test
