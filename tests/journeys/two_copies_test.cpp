#include "app/startup.h"
#include "base/text.h"
#include "journeys/journey.h"
#include "journeys/mailbox_input.h"
#include "storage/list_mark.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"
#include "support/outside_programs.h"
#include "support/sales_lists.h"

#include <QElapsedTimer>
#include <QThread>

#include <iostream>

// Two copies of the program in one folder, as when the user has answered Yes to "已有主程序在运行". The other copy is
// this same test in a second process.
namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

constexpr auto folder_variable = "TESKAR_OTHER_COPY_FOLDER";
constexpr auto ended_mark = "other copy ended";
constexpr auto imported_mark = "other copy imported";
/// Put into the folder when the other copy is to generate.
constexpr auto go_on_file = "go on";

/// A list of one document for the buyer, with a line of pens for each price.
QString pens_for(const QString& buyer, const QStringList& prices)
{
    QString table = "单据号|购方名称|商品名称|商品编码|税率|数量|含税单价";
    for (const QString& price : prices)
        table += fill("\n1|{}|笔|{}|0.13|1|{}", buyer, pen_code, price);
    return table;
}

class TwoCopies : public Journey {
protected:
    const ProgramFolder shared{qEnvironmentVariable(folder_variable)};

    /// The window of the other copy, in the shared folder, once the user has answered Yes to the question.
    std::unique_ptr<FalmoQt> other_window()
    {
        dialogs.answer_button(QMessageBox::Yes);
        if (const auto error = open_default_connection(shared))
            throw Error(*error);
        auto other = std::make_unique<FalmoQt>(shared, installation, clock);
        other->show();
        return other;
    }

    /// Mails the pending invoices of the shared folder.
    void be_the_other_copy()
    {
        const auto window = other_window();
        FalmoQt& other = *window;
        other.show_page(Page::invoices);
        click(other.ui().pushButton_40);
        wait_until([&] { return !other.jobs().busy(); });
        EXPECT_THAT(messages(), ElementsAre(Holds("已有主程序在运行"), "发送剩余邮件已完成。"));
        std::cout << ended_mark << std::endl;
    }

    /// Imports a list of its own beside the first copy's, then waits for the word to generate.
    void be_the_other_importer()
    {
        const auto window = other_window();
        FalmoQt& other = *window;
        set_checked(other.ui().is_agree_checkBox, true);
        put_full_list(shared, pens_for("B的买方", {"565"}));
        click(other.ui().read_data_pushButton);
        wait_until([&] { return !other.jobs().busy(); });
        std::cout << imported_mark << std::endl;

        wait_until([&] { return QFile::exists(shared.path(go_on_file)); });
        click(other.ui().generate_xml_pushButton);
        EXPECT_THAT(messages(), ElementsAre(Holds("已有主程序在运行"), "数据读入成功。", list_of_another_window));
        std::cout << ended_mark << std::endl;
    }

    void import_list()
    {
        click(ui().read_data_pushButton);
        wait_for_job();
        EXPECT_THAT(messages(), ElementsAre("数据读入成功。"));
    }

    /// Each import file with its buyer.
    QStringList import_files() const
    {
        QStringList files;
        for (const QString& name : folder.names("导入文件"))
            files << name + ':' + run_program("xmllint", {"--xpath", "//Gfmc/text()", folder.path("导入文件/" + name)});
        return files;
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

TEST_F(TwoCopies, EachGeneratesOnlyTheListThatItImportedAndReportsTheFilesThatItWrote)
{
    if (qEnvironmentVariableIsSet(folder_variable))
        return be_the_other_importer();

    put_sample_catalogue(folder);
    rebuild_catalogue(folder);
    start();
    set_checked(ui().is_agree_checkBox, true);
    const QString own_list = pens_for("A的买方", {"113", "113", "113"});
    put_full_list(folder, own_list);
    import_list();

    const auto other = start_test_copy({{folder_variable, folder.root()}});
    QByteArray output;
    ASSERT_TRUE(read_until(*other, imported_mark, output)) << output.toStdString();
    click(ui().generate_xml_pushButton);
    EXPECT_THAT(messages(), ElementsAre(list_of_another_window));
    EXPECT_THAT(import_files(), IsEmpty());

    put_full_list(folder, own_list);
    import_list();
    click(ui().generate_xml_pushButton);
    EXPECT_THAT(messages(), ElementsAre(Holds("发票数量：1\n金额合计：300.00\n税额合计：39.00\n价税合计：339.00\n")));
    const QStringList written = import_files();
    EXPECT_THAT(written, ElementsAre(Holds(":A的买方")));

    folder.put(go_on_file, "");
    EXPECT_TRUE(read_until(*other, ended_mark, output)) << output.toStdString();
    ASSERT_TRUE(other->waitForFinished(60'000));
    EXPECT_EQ(other->exitCode(), 0) << output.toStdString();
    EXPECT_EQ(import_files(), written);
}

} // namespace
} // namespace teskar::test
