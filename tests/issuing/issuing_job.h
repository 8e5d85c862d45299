#pragma once

#include "base/encoding.h"
#include "base/files.h"
#include "issuing/mail_jobs.h"
#include "support/fake_clock.h"
#include "support/invoice_request.h"
#include "support/mail_server.h"
#include "support/recording_sink.h"
#include "support/testing.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace teskar::test {

/// A program folder and a mailbox, for calling the jobs directly.
class IssuingJob : public testing::Test {
protected:
    /// The lines of a log, each after its time stamp.
    QStringList stamped_log_lines(const QString& name) const
    {
        const QString path = folder.path("日志/" + name);
        return QFileInfo::exists(path)
                   ? with_line_feeds(decode_utf8(read_bytes(path)).value()).split('\n', Qt::SkipEmptyParts)
                   : QStringList();
    }

    /// The lines of a log, without their time stamps.
    QStringList log_lines(const QString& name) const
    {
        return stamped_log_lines(name).replaceInStrings(QRegularExpression(R"(^2024-01-02 \d\d:\d\d:\d\d )"), "");
    }

    QStringList mail_states() const { return folder.rows("SELECT email_send_result,email_send_tip FROM invoice"); }

    ScratchFolder folder;
    FakeClock clock;
    RecordingSink sink;
    MailContext context{
        folder, clock, {"shop@example.com", MailServer::host, "465", MailServer::password, "发票", "见附件"}};
};

} // namespace teskar::test
