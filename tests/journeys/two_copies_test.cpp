#include "app/startup.h"
#include "base/text.h"
#include "journeys/journey.h"
#include "journeys/mailbox_input.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/outside_programs.h"

#include <QElapsedTimer>
#include <QThread>

#include <iostream>

// Two copies of the program in one folder, as when the user has answered Yes to "已有主程序在运行". The other copy is
// this same test in a second process.
namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

constexpr auto folder_variable = "TESKAR_OTHER_COPY_FOLDER";
constexpr auto ended_mark = "other copy ended";

class TwoCopies : public Journey {
protected:
    /// Mails the pending invoices of the shared folder.
    void be_the_other_copy()
    {
        const ProgramFolder shared(qEnvironmentVariable(folder_variable));
        dialogs.answer_button(QMessageBox::Yes);
        ASSERT_FALSE(open_default_connection(shared));
        FalmoQt other(shared, installation, clock);
        other.show();
        other.show_page(Page::invoices);
        click(other.ui().pushButton_40);
        wait_until([&] { return !other.jobs().busy(); });
        EXPECT_THAT(messages(), ElementsAre(Holds("已有主程序在运行"), "发送剩余邮件已完成。"));
        std::cout << ended_mark << std::endl;
    }

    /// The exchange folders and what the log says of each invoice's mail.
    QStringList state() const
    {
        QStringList state = folder.rows("SELECT fpqqlsh,email_send_result,email_send_tip FROM invoice ORDER BY id");
        for (const char* exchange : {"回写文件", "备份文件", "历史回写文件", "历史备份文件", "电子发票文件"})
            state << exchange + (':' + folder.names(exchange).join(','));
        return state;
    }
};

TEST_F(TwoCopies, WhileOneWorksOnTheInvoicesTheOtherIsRefusedAndChangesNothing)
{
    if (qEnvironmentVariableIsSet(folder_variable))
        return be_the_other_copy();

    const MailServer server("holds-first");
    start();
    open(Page::invoice_settings);
    type_account_and_mailbox(ui());
    // Saved for the other copy.
    open(Page::invoices);
    const QStringList buyers{"a@example.com", "b@example.com", "c@example.com"};
    for (int djh = 1; djh <= 3; ++djh)
        InvoiceRequest{.djh = QString::number(djh), .email = buyers[djh - 1]}.log_as_downloaded(folder,
                                                                                                fill("0{}", djh));
    // An issued invoice that waits for its download.
    InvoiceRequest{.djh = "4", .email = "d@example.com"}.generate(folder);
    InvoicingSoftware(folder).issue_waiting();
    click(ui().pushButton_4);

    const auto other = start_test_copy({{folder_variable, folder.root()}});
    QElapsedTimer waited;
    waited.start();
    while (server.mails().empty() && other->state() != QProcess::NotRunning && waited.elapsed() < 60'000)
        QThread::msleep(5);
    ASSERT_EQ(server.mails().size(), 1) << other->readAll().toStdString();
    // The other copy has marked its first mail as of unknown fate, until the server's verdict.
    const QStringList before = state();
    EXPECT_EQ(before.front(), "2401020304050000001|0|发送结果未知，邮件可能已送达");

    const auto command = [&](QPushButton* button) {
        click(button);
        wait_for_job();
        return messages();
    };
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre(busy_text));
    EXPECT_THAT(command(ui().pushButton_37), ElementsAre(busy_text));
    click_cell(ui().invoice_tableView, 0, 1);
    EXPECT_THAT(command(ui().pushButton_7), ElementsAre(busy_text));
    dialogs.answer_text("boss@example.com");
    EXPECT_THAT(command(ui().pushButton_18), ElementsAre(busy_text));
    EXPECT_EQ(state(), before);

    server.release();
    QByteArray output;
    EXPECT_TRUE(read_until(*other, ended_mark, output)) << output.toStdString();
    ASSERT_TRUE(other->waitForFinished(60'000));
    EXPECT_EQ(other->exitCode(), 0) << output.toStdString();
    EXPECT_THAT(server.recipients(), UnorderedElementsAre(buyers[0], buyers[1], buyers[2]));
    EXPECT_THAT(command(ui().pushButton_40), ElementsAre("不存在已下载，未发送邮件的发票。"));
}

} // namespace
} // namespace teskar::test
