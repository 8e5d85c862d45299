#include "base/text.h"
#include "batch/ui/piliang_falmo_qt.h"
#include "journeys/journey.h"
#include "journeys/mailbox_input.h"
#include "support/invoice_request.h"
#include "support/invoicing_software.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace teskar::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;

/// Every command that needs a lock file, in a folder where something is in the way of one.
class LockFiles : public Journey {
protected:
    void SetUp() override
    {
        start();
        open(Page::invoice_settings);
        type_account_and_mailbox(ui());
        open(Page::invoices);
        InvoiceRequest{.djh = "1", .email = "a@example.com"}.log_as_downloaded(folder, "00000001");
        // An issued invoice that waits for its download, and a request that waits for the batch.
        InvoiceRequest{.djh = "2", .email = "b@example.com"}.generate(folder);
        InvoicingSoftware(folder).issue_waiting();
        folder.put("单张发票导入/c.xml", "c");
        click(ui().pushButton_4);
        click_cell(ui().invoice_tableView, 0, 1);
        open(Page::main);
    }

    /// The exchange folders and what the log says of each invoice.
    QStringList state() const
    {
        QStringList state = folder.rows("SELECT * FROM invoice ORDER BY id");
        for (const char* exchange :
             {"导入文件", "单张发票导入", "回写文件", "备份文件", "历史回写文件", "历史备份文件", "电子发票文件"})
            state << exchange + (':' + folder.names(exchange).join(','));
        return state;
    }

    /// What a click on the command says.
    QStringList command(QPushButton* button)
    {
        click(button);
        wait_for_job();
        return messages();
    }

    /// The batch window, opened by the batch command.
    PiliangFalmoQt& batch_window()
    {
        click(ui().batch_pushButton);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* batch = qobject_cast<PiliangFalmoQt*>(widget); batch && batch->isVisible())
                return *batch;
        throw Error("no batch window has opened");
    }
};

TEST_F(LockFiles, ACommandWhoseLockFileFailsSaysWhyAndDoesNothing)
{
    PiliangFalmoQt& batch = batch_window();
    const auto reason = [this](const char* lock) {
        return ElementsAre(AllOf(Holds(fill("无法打开文件“{}”：", QDir::toNativeSeparators(folder.path(lock)))),
                                 Holds(std::strerror(EISDIR))));
    };
    const QStringList before = state();

    const auto expect_refusals = [&](const char* lock, const QList<QPushButton*>& buttons) {
        for (QPushButton* button : buttons) {
            EXPECT_THAT(command(button), reason(lock)) << button->text();
            EXPECT_EQ(state(), before) << button->text();
        }
    };
    folder.put("batch_running.lock/in the way", "");
    expect_refusals("batch_running.lock",
                    {batch.ui().pushButton2, batch.ui().pushButton, ui().generate_xml_pushButton});
    EXPECT_EQ(batch.ui().logBrowser->toPlainText(), "");
    open(Page::invoices);
    expect_refusals("batch_running.lock", {ui().pushButton_37, ui().pushButton_7});
    QDir(folder.path("batch_running.lock")).removeRecursively();

    folder.put("invoice_jobs_running.lock/in the way", "");
    dialogs.answer_text("boss@example.com");
    expect_refusals("invoice_jobs_running.lock",
                    {ui().pushButton_37, ui().pushButton_7, ui().pushButton_18, ui().pushButton_40});
    EXPECT_TRUE(batch.close());
}

} // namespace
} // namespace teskar::test
