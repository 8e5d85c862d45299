/*
 * Drives the customers page against a real database folder: sorting, searching, editing in place,
 * deleting, choosing the default buyer and seller, and moving customers in and out of files. Each
 * test fills the khbm table, starts the window and acts through its widgets, then compares the
 * view, the messages and the stored rows. Replies to dialogs are set before the click that opens
 * them. Triggers and a lock stand in for a database that refuses, to show that the view and the
 * table still agree afterwards.
 */
#include "base/gbk.h"
#include "base/text.h"
#include "journeys/journey.h"
#include "support/sales_lists.h"

#include <QSqlQuery>
#include <QTest>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The numbers equal the field positions in khbm, where id is 0. Position 5 holds a number that
// row_texts leaves out along with the id, so a row's text has five fields and ends with the e-mail
// address.
enum Column { name = 1, tax_number = 2, address = 3, email = 6 };

class CustomerPage : public Journey {
protected:
    /// Starts with the rows (name, tax number, e-mail address) of an SQL VALUES list.
    void start_with(const QString& values)
    {
        // VALUES with nothing after it is not valid SQL, so an empty string means no insert. The
        // rows go in before the window starts and are there when it first loads.
        if (!values.isEmpty())
            folder.open().run("INSERT INTO khbm (gfmc,gfsh,email) VALUES " + values);
        start();
        open(Page::customers);
    }

    QTableView* view() { return ui().khbm_tableView; }
    QStringList names() { return column_texts(view(), name); }
    QStringList stored(const QString& columns) { return folder.rows("SELECT " + columns + " FROM khbm ORDER BY id"); }
    // Gives the editor that is open on the cell, or null when there is none, which tests use to
    // tell whether editing has begun.
    QWidget* editor_at(int row, int column) { return view()->indexWidget(view()->model()->index(row, column)); }

    void edit(int row, int column, const QString& text)
    {
        edit_cell(view(), row, column, text);
        // A complaint comes once the write is over.
        QApplication::processEvents();
    }

    // Clicks 20 pixels inside the section, since a press close to its edge would grab the resize
    // handle instead of sorting.
    void click_header(int column)
    {
        QHeaderView* header = view()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, {header->sectionViewportPosition(column) + 20, 5});
    }

    void search(const QString& text)
    {
        dialogs.answer_text(text);
        click(ui().pushButton_9);
    }

    QStringList choose_file(QPushButton* button, const QString& path)
    {
        dialogs.answer_file(path);
        click(button);
        return messages();
    }

    // The question itself is among the returned messages, ahead of whatever the reply leads to.
    QStringList answer(QPushButton* button, QMessageBox::StandardButton reply)
    {
        dialogs.answer_button(reply);
        click(button);
        return messages();
    }

    // The change is the rest of a trigger's head: event, table and, if wanted, a WHEN condition.
    // The trigger's name is fixed, so a test can call this only once.
    void refuse(const QString& change)
    {
        folder.open().run("CREATE TRIGGER refuse BEFORE " + change + " BEGIN SELECT RAISE(ABORT,'no room'); END");
    }
};

// The names are out of order on purpose: order by id gives B, C, A and order by name gives A, B,
// C, so a test can tell which one the view follows.
const QString three = "('B','b1','b@x.cn'),('C','',''),('A','','')";

TEST_F(CustomerPage, SortsByTurnsAndKeepsTheSearch)
{
    start_with("('b公司','1',''),('O''Neil','2',''),('A公司','3','')");
    EXPECT_THAT(row_texts(view()), ElementsAre("b公司|1|||", "O'Neil|2|||", "A公司|3|||"));
    click_header(name);
    // Capitals sort before small letters here. An order that ignores case would put b公司 ahead of
    // O'Neil.
    EXPECT_THAT(names(), ElementsAre("A公司", "O'Neil", "b公司"));
    search("_公司");
    click_header(tax_number);
    // The direction alternates from click to click, even on another column. This second click
    // sorts tax numbers downwards, so 3 (A公司) precedes 1 (b公司). The underscore in the search
    // stands for any one character.
    EXPECT_THAT(names(), ElementsAre("A公司", "b公司"));
    search("o'n");
    EXPECT_THAT(names(), ElementsAre("O'Neil"));
    search("' OR 1 --");
    EXPECT_THAT(names(), IsEmpty());
    // Cancelling the search dialog lifts the filter but keeps the order, tax numbers 3, 2, 1.
    dialogs.answer_cancel();
    click(ui().pushButton_9);
    EXPECT_THAT(names(), ElementsAre("A公司", "O'Neil", "b公司"));
}

TEST_F(CustomerPage, CleansTheEditedFieldAlone)
{
    start_with(three);
    edit(0, name, " 甲　公司 ");
    edit(1, tax_number, " abc1 ");
    edit(1, email, " c@X.cn");
    edit(2, address, "  ");
    EXPECT_THAT(messages(), IsEmpty());
    // Names and tax numbers are trimmed, a full-width space becomes a plain one, and tax numbers
    // turn to capitals, while the e-mail address stays as typed. Row 0 keeps its small b1 because
    // only its name was edited.
    EXPECT_THAT(stored("gfmc,gfsh,gfdzdh,email"), ElementsAre("甲 公司|b1||b@x.cn", "C|ABC1|| c@X.cn", "A|||"));
}

TEST_F(CustomerPage, ComplainsOfARepeatedOrEmptyNameAndReopensIt)
{
    start_with(three);
    const struct {
        int row;
        // The edits build on each other. The first repeat of B is stored as B(1); by the second,
        // B(1) is taken as well and the row keeps its old name A. An empty name is stored, though
        // it draws the same complaint.
        QString typed, shown;
    } edits[] = {{1, "B", "B(1)"}, {2, "B", "A"}, {2, "", ""}};
    for (const auto& [row, typed, shown] : edits) {
        edit(row, name, typed);
        EXPECT_THAT(messages(), ElementsAre("错误：当前购方名称:\"" + typed + "\"重复或空白，请修改或删除。"));
        EXPECT_EQ(names()[row], shown);
        EXPECT_EQ(stored("gfmc"), names());
        // Needs the editor that the complaint reopened, and closes it so that the next edit starts
        // afresh.
        press(editor_at(row, name), Qt::Key_Escape);
    }
}

TEST_F(CustomerPage, TakesBackAnEditThatTheTableRefuses)
{
    // Fires only for updates that set gfsh, so the later edit of a name gets through.
    refuse("UPDATE OF gfsh ON khbm");
    start_with(three);
    edit(0, tax_number, "2");
    EXPECT_THAT(messages(), ElementsAre(Holds("no room")));
    edit(1, name, "D");
    EXPECT_THAT(row_texts(view()), ElementsAre("B|b1|||b@x.cn", "D||||", "A||||"));
}

TEST_F(CustomerPage, OpensTheNewRowWhereverOrderAndSearchPutIt)
{
    start_with(three);
    click_header(name);
    search("B");
    click(ui().pushButton_13);
    click(ui().pushButton_13);
    // Adding a row lifts the search, and the second click leaves one empty row, not two. The new
    // row's id of 5 below shows that it replaced the first, which had 4.
    EXPECT_THAT(names(), ElementsAre("", "A", "B", "C"));
    type(editor_at(0, name), "新");
    press(editor_at(0, name), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_THAT(folder.rows("SELECT * FROM khbm WHERE id>3"), ElementsAre("5|新||||0|"));

    refuse("INSERT ON khbm");
    click(ui().pushButton_13);
    EXPECT_THAT(messages(), ElementsAre(Holds("no room")));
    EXPECT_FALSE(editor_at(3, name));
}

TEST_F(CustomerPage, DeletesAndClearsOnlyWhenToldTo)
{
    start_with(three);
    click(ui().pushButton_14);
    EXPECT_THAT(messages(), ElementsAre("未选中任何行。"));

    click_header(name);
    click_cell(view(), 1, name);
    // The selection is made upwards, from B to A, yet the question names A, the topmost row.
    click_cell(view(), 0, name, Qt::ShiftModifier);
    const QString question = "确定要删除：A等，共2行?";
    EXPECT_THAT(answer(ui().pushButton_14, QMessageBox::No), ElementsAre(question));
    EXPECT_THAT(answer(ui().pushButton_14, QMessageBox::Yes), ElementsAre(question, "删除已完成。"));
    EXPECT_THAT(answer(ui().pushButton_15, QMessageBox::No), ElementsAre("确定要删除所有记录?"));
    EXPECT_THAT(names(), ElementsAre("C"));

    answer(ui().pushButton_15, QMessageBox::Yes);
    EXPECT_THAT(names(), IsEmpty());
    click(ui().pushButton_13);
    // Clearing the table also restarts the numbering, so the next row gets id 1 again.
    EXPECT_THAT(stored("id"), ElementsAre("1"));
}

TEST_F(CustomerPage, DeletesAllOfTheSelectionOrNone)
{
    // C stands between B and A, so a deletion that kept its partial work could lose a neighbour.
    // All three rows must survive.
    refuse("DELETE ON khbm WHEN old.gfmc='C'");
    start_with(three);
    view()->selectAll();
    EXPECT_THAT(answer(ui().pushButton_14, QMessageBox::Yes), ElementsAre(Holds("共3行"), Holds("no room")));
    EXPECT_THAT(names(), ElementsAre("B", "C", "A"));
}

TEST_F(CustomerPage, RecoversFromAReloadThatMetALockedDatabase)
{
    start_with(three);
    // Acts on the default connection: without a wait, the reload fails at once instead of pausing
    // for the lock.
    QSqlQuery("PRAGMA busy_timeout=0");
    {
        // The job lives only in this block, so its lock is gone before the search that has to
        // succeed.
        Database job = folder.open();
        job.run("BEGIN EXCLUSIVE");
        click_header(name);
    }
    search("B");
    EXPECT_THAT(row_texts(view()), ElementsAre("B|b1|||b@x.cn"));
}

TEST_F(CustomerPage, MakesTheCurrentRowTheDefaultBuyerOrSeller)
{
    start_with("('甲','91x',''),('乙','','')");
    click(ui().pushButton_6);
    click_cell(view(), 0, name);
    click(ui().pushButton_6);
    click_cell(view(), 1, name);
    click(ui().pushButton_5);
    EXPECT_THAT(messages(), ElementsAre("设置失败。请先选择一行数据，再点击“设置销方”。",
                                        "设置默认销方信息成功，已设置为：甲", "设置默认购方信息成功，已设置为：乙"));
    // Becoming the default seller also turned the stored 91x into capitals.
    EXPECT_THAT(column_texts(view(), tax_number), ElementsAre("91X", ""));
    EXPECT_THAT(folder.rows("SELECT current_gfmc,current_xfmc FROM config"), ElementsAre("乙|甲"));

    restart();
    EXPECT_EQ(ui().gfmc_label->text() + ui().xfmc_label->text(), "乙甲");
}

TEST_F(CustomerPage, SuppliesTheSellerAndTheBuyersOfAnElectronicInvoice)
{
    put_sample_catalogue(folder);
    rebuild_catalogue(folder);
    put_full_list(folder,
                  fill("单据号|购方名称|商品名称|商品编码|税率|数量|含税单价\n1|乙公司|笔|{}|0.13|3|10", pen_code));
    // Inserted directly because start_with has no place for address and bank, which the invoice
    // must carry.
    folder.open().run("INSERT INTO khbm (gfmc,gfsh,gfdzdh,gfyhzh) VALUES "
                      "('甲公司','91350100m000100y43','甲路','甲行'),('乙公司','91110000802100433B','乙路','乙行')");
    start_with("");
    click_cell(view(), 0, name);
    // The seller comes from this default. The buyer is found by the name in the list, 乙公司, which
    // the matching checkbox below asks for.
    click(ui().pushButton_6);

    open(Page::main);
    set_checked(ui().is_agree_checkBox, true);
    set_checked(ui().is_match_gfxx_checkBox, true);
    choose(ui().kplx_comboBox, "电子");
    click(ui().read_data_pushButton);
    wait_for_job();
    click(ui().generate_xml_pushButton);

    const QStringList files = get_file_list(folder.import_dir(), {".xml"});
    // Stops here on failure, since first() needs a file; the messages then tell why none was
    // written.
    ASSERT_EQ(files.size(), 1) << messages().join('\n');
    const auto party = [&](const char* prefix) {
        const QString fields = fill("concat(//{0}_MC,'|',//{0}_NSRSBH,'|',//{0}_DZDH,'|',//{0}_YHZH)", prefix);
        return run_program("xmllint", {"--xpath", fields, files.first()}).trimmed();
    };
    EXPECT_EQ(party("XSF"), "甲公司|91350100M000100Y43|甲路|甲行");
    EXPECT_EQ(party("GMF"), "乙公司|91110000802100433B|乙路|乙行");
}

TEST_F(CustomerPage, StoresPastedDetailsInPlaceOfTheOldOnes)
{
    start_with("('北京甲乙科技有限公司','1','a@x.cn')");
    // A cancelled paste changes nothing and says nothing: the check below finds only the message
    // of the second click.
    dialogs.answer_cancel();
    click(ui().pushButton_12);
    dialogs.answer_text("名称：北京甲乙科技有限公司\n税号：91110108MA01ABCD2X\n地址：北京市海淀区中关村大街1号\n"
                        "电话：010-62345678\n开户行：中国工商银行北京海淀支行\n账号：0200049609200123456");
    click(ui().pushButton_12);

    // Address and phone share one field, as do bank and account, each pair joined by a space. The
    // name matches the stored row, which is updated and keeps its e-mail address.
    const QStringList fields = {"北京甲乙科技有限公司", "91110108MA01ABCD2X", "北京市海淀区中关村大街1号 010-62345678",
                                "中国工商银行北京海淀支行 0200049609200123456"};
    EXPECT_THAT(messages(), ElementsAre("添加成功，请检查填写是否正确：\n" + fields.join('\n')));
    EXPECT_THAT(row_texts(view()), ElementsAre(fields.join('|') + "|a@x.cn"));

    // What the paste does not hold stays as it was.
    dialogs.answer_text("名称：北京甲乙科技有限公司\n税号：91110108MA01ABCD3Y");
    click(ui().pushButton_12);
    QStringList kept = fields;
    kept[1] = "91110108MA01ABCD3Y";
    EXPECT_THAT(messages(), ElementsAre("添加成功，请检查填写是否正确：\n" + kept.join('\n')));
    EXPECT_THAT(row_texts(view()), ElementsAre(kept.join('|') + "|a@x.cn"));
}

TEST_F(CustomerPage, ImportsTheVendorsListsAndNothingElse)
{
    start_with("");
    // The line splits at ~~ into exactly seven fields, the third of them empty, so it just meets
    // the minimum. The heading and the blank lines are not counted as skipped.
    const QByteArray text = encode_gbk("{客户编码}\r\n\r\n\r\n1~~甲~~~~91x~~路~~行~~a@x.cn\r\n");
    const QByteArray xml = encode_gbk(
        "<Data TYPE='KEHUBIANMA'><KHXX><Row MC='乙' NSRSBH='2' DZ='街' YHZH='社' YJDZ='b@x.cn'/></KHXX></Data>");
    const auto import = [&](const QString& file, const QByteArray& bytes) {
        return choose_file(ui().pushButton_8, folder.put(file, bytes));
    };

    // The suffix must be in small letters and have a name before it.
    for (const char* file : {"k.TXT", ".txt"})
        EXPECT_THAT(import(file, text), ElementsAre("格式错误，客户编码文件应为txt、xml格式。"));
    EXPECT_THAT(import("k.txt", xml), ElementsAre("文件格式错误，请选择正确的客户编码文件。"));
    // Cuts off the closing </Data>, seven bytes. The row before it is complete, yet nothing of a
    // broken file may be stored.
    EXPECT_THAT(import("k.xml", xml.chopped(7)), ElementsAre(Holds("read_bw_khbm error:XML文件第1行")));
    EXPECT_THAT(stored("gfmc"), IsEmpty());

    EXPECT_THAT(import("k.txt", text),
                ElementsAre("导入成功，共导入1条，跳过0条（少于7个字段）。\n如有重复，则替换。"));
    EXPECT_THAT(import("k.xml", xml), ElementsAre("导入成功。\n如有重复，则替换。"));
    EXPECT_THAT(row_texts(view()), ElementsAre("甲|91X|路|行|a@x.cn", "乙|2|街|社|b@x.cn"));
}

TEST_F(CustomerPage, ExportsAndImportsAgainWithoutLoss)
{
    start_with(three);
    const QStringList before = row_texts(view());
    for (const QString file : {"k.xls", "k.xlsx"}) {
        EXPECT_THAT(choose_file(ui().pushButton_10, folder.path(file)), ElementsAre("导出Excel成功。"));
        // Losing a row and spoiling every tax number means that only a full import can restore the
        // table. C must also return to its place between B and A, not to the end.
        folder.open().run("DELETE FROM khbm WHERE gfmc='C'");
        folder.open().run("UPDATE khbm SET gfsh='changed'");
        EXPECT_THAT(choose_file(ui().pushButton_11, folder.path(file)),
                    ElementsAre("导入Excel成功，已去除重复项。\n如有重复，则替换。"));
        EXPECT_EQ(row_texts(view()), before);
    }

    EXPECT_THAT(choose_file(ui().pushButton_10, folder.path("k.csv")), ElementsAre("格式错误。"));
    EXPECT_THAT(choose_file(ui().pushButton_11, folder.put("bad.xls", "no workbook")),
                ElementsAre(Holds("importExcel error:")));
    // Neither the refused export nor the unreadable workbook may change the table.
    EXPECT_EQ(row_texts(view()), before);
}

} // namespace
} // namespace teskar::test
