/*
 * Checks the page that lists issued invoices: turning pages, filtering by buyer and date, and
 * exporting. The constructor fills the table once for each test, with 101 invoices for the current
 * day so that they just overflow one page of 100. Tests read the result through `page`, which sums
 * up position and contents in one string, and so compare what the user sees rather than the query
 * behind it.
 */
#include "base/text.h"
#include "journeys/journey.h"
#include "support/invoice_request.h"
#include "support/outside_programs.h"

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int number_column = 4;

class InvoiceLogJourney : public Journey {
protected:
    /// 101 invoices of today, after one of yesterday and one not yet issued.
    InvoiceLogJourney()
    {
        Database db = folder.open();
        Transaction transaction(db);
        for (int number = -1; number <= 101; ++number)
            InvoiceRequest{.djh = QString::number(number), .buyer = fill("O'Neil商贸{}", number)}.add_row(db);
        // Ids start at 1 and numbers at -1, so the invoice number is the id less 2. Id 1 is
        // yesterday's, id 2 has no date, and ids 3 to 103 are today's 1 to 101.
        db.run("UPDATE invoice SET invoice_number=id-2, hjje=1234.5, "
               "open_date=CASE id WHEN 1 THEN '20240101' WHEN 2 THEN '' ELSE '20240102' END");
        transaction.commit();
        start();
        open(Page::invoices);
    }

    /// The page number and count, and the invoice numbers at both ends of the page.
    QString page()
    {
        const QStringList numbers = column_texts(ui().invoice_tableView, number_column);
        // `value` gives an empty string outside the list, so an empty page reads "1/1 -".
        return fill("{}{} {}-{}", ui().spinBox->value(), ui().label_16->text(), numbers.value(0),
                    numbers.value(numbers.size() - 1));
    }
};

TEST_F(InvoiceLogJourney, PagesThroughTodaysInvoicesNewestFirst)
{
    EXPECT_EQ(page(), "1/2 101-2");
    EXPECT_EQ(row_texts(ui().invoice_tableView).front(),
              "2401020304050000101||101|20240102|O'Neil商贸101||青禾文具||0|");
    click(ui().pushButton_31);
    EXPECT_EQ(ui().invoice_tableView->selectionModel()->selectedRows().size(), 100);

    // The order matters, since each turn starts from the page that the one before has left. The
    // repeated clicks check that the first and last pages hold.
    const std::pair<QPushButton*, const char*> turns[] = {
        {ui().pushButton_33, "2/2 1-1"},   {ui().pushButton_33, "2/2 1-1"}, {ui().pushButton_32, "1/2 101-2"},
        {ui().pushButton_32, "1/2 101-2"}, {ui().pushButton_35, "2/2 1-1"}, {ui().pushButton_34, "1/2 101-2"}};
    for (const auto& [button, expected] : turns) {
        click(button);
        EXPECT_EQ(page(), expected) << button->text();
    }
    EXPECT_FALSE(ui().invoice_tableView->selectionModel()->hasSelection());
    EXPECT_THAT(messages(), IsEmpty());

    type(ui().spinBox, "2");
    // Steps past the last page: the box shows 3, but the rows of page 2 stay.
    ui().spinBox->stepUp();
    EXPECT_THAT(messages(), ElementsAre("页码错误。"));
    EXPECT_EQ(page(), "3/2 1-1");
}

TEST_F(InvoiceLogJourney, FiltersByBuyerAndDate)
{
    // Case is ignored and each "_" stands for one character, here 商 and 贸. The text may go on
    // after the match, so buyers 10, 100 and 101 are found.
    type(ui().lineEdit_8, "o'neil__10");
    press(ui().lineEdit_8, Qt::Key_Return);
    EXPECT_EQ(page(), "1/1 101-10");

    type(ui().lineEdit_8, "-");
    click(ui().pushButton_4);
    EXPECT_EQ(page(), "1/1 -");
    ui().dateEdit->setDate(QDate(2024, 1, 1));
    click(ui().pushButton_4);
    // The one buyer with a hyphen is yesterday's, so the same text finds it only after the date is
    // changed. Invoice -1 is both first and last on the page.
    EXPECT_EQ(page(), "1/1 -1--1");
}

TEST_F(InvoiceLogJourney, ExportsEveryMatchInTheFormatOfTheName)
{
    const auto export_as = [this](const QString& name) {
        dialogs.answer_file(folder.path(name));
        click(ui().pushButton_42);
        return messages();
    };
    EXPECT_THAT(export_as("log.xls"), ElementsAre("导出Excel成功。"));
    EXPECT_THAT(export_as("log.xlsx"), ElementsAre("导出Excel成功。"));
    // The ending has to be in lower case.
    EXPECT_THAT(export_as("log.XLS"), ElementsAre("格式错误。"));

    // Makes sure that the .xls is a real binary workbook and that both files hold the same cells,
    // counting an empty cell as ''. 101 rows without the heading means that the export is not
    // limited to the page shown; it starts with the oldest invoice, unlike the page.
    EXPECT_EQ(run_python(R"(
import openpyxl, sys, xlrd
assert open(sys.argv[1], 'rb').read(2) == b'\xd0\xcf'
old = xlrd.open_workbook(sys.argv[1]).sheet_by_name('invoice')
new = [['' if cell is None else cell for cell in row] for row in openpyxl.load_workbook(sys.argv[2])['invoice'].values]
assert new == [old.row_values(row) for row in range(old.nrows)]
print(len(new) - 1, new[0][-1], old.row_values(1), end=''))",
                         {folder.path("log.xls"), folder.path("log.xlsx")}),
              "101 邮箱发送提示 ['2401020304050000001', '', '1', '20240102', \"O'Neil商贸1\", '', '青禾文具', '', "
              "1234.5, 13.0, 113.0, '', 0.0, '']");
}

} // namespace
} // namespace teskar::test
