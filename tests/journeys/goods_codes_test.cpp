/*
 * Works the goods-code page as a user would, through its buttons and table cells, and compares
 * both the messages and the stored rows with what is expected. A test usually seeds the library
 * from lines of "name|rate|code", runs commands or edits cells, and reads the library back as
 * "name|rate|code|short name". Answers to dialogs have to be queued before the click that raises
 * them. Several tests make the database, the catalogue or the coding service fail, and then check
 * that the stored rows are as they were.
 */
#include "journeys/codes_journey.h"
#include "support/code_services.h"
#include "support/test_authority.h"

#include <memory>
#include <semaphore>
#include <thread>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono_literals;

class GoodsCodes : public CodesJourney {
protected:
    QStringList edit(int row, int column, const QString& text)
    {
        edit_cell(goods(), row, column, text);
        // Handles what the edit has posted, so that a message raised from a queued event is not
        // missed.
        QApplication::processEvents();
        return messages();
    }

    // Null if the current cell has no editor open, so it also serves to check that a refused edit
    // has opened one.
    QWidget* open_editor() { return goods()->indexWidget(goods()->currentIndex()); }

    /// Takes a lock on another connection by the statement `begin`, and holds it for 7 s from now: past one wait of
    /// the busy time-out, but not two.
    std::jthread hold_lock(const QString& begin)
    {
        // Shared with the thread, because this function may return and drop its own reference
        // while `release` is still running there.
        auto locked = std::make_shared<std::binary_semaphore>(0);
        std::jthread holder([this, begin, locked] {
            // The transaction is never committed: it lasts as long as this connection, which goes
            // when the thread ends.
            Database db = folder.open();
            db.run(begin);
            locked->release();
            std::this_thread::sleep_for(7s);
        });
        // Waits until `begin` has run, so the caller's next access is sure to meet the lock.
        locked->acquire();
        // The caller must keep the result, because a `jthread` joins when destroyed: dropping it
        // would sit out the 7 s before the edit under test.
        return holder;
    }

    QStringList run_on_file(QPushButton* button, const QString& name)
    {
        dialogs.answer_file(folder.path(name));
        return run(button);
    }

    /// "自动税率", with the captions of the buttons to press; "=text" types a fixed rate.
    QStringList match_rates(const QStringList& answers)
    {
        for (const QString& answer : answers) {
            if (!answer.startsWith('=')) {
                dialogs.answer_button(answer);
                continue;
            }
            // "=13%" types "13%" into the dialog's line edit and presses `ok_button`. The answer
            // is queued like the captions, so the order of the list is the order of the dialogs.
            dialogs.answer_with([answer](QDialog& dialog) {
                type(dialog.findChild<QLineEdit*>(), answer.mid(1));
                screenshot(&dialog, "fixed_rate");
                click(dialog.findChild<QPushButton*>("ok_button"));
            });
        }
        return run(ui().pushButton_46);
    }
};

TEST_F(GoodsCodes, TypedCellsAreCheckedAndCompleted)
{
    start_with({"柴油", "大米||101010101"});
    click(ui().pushButton_23);
    type(open_editor(), " 租金");
    press(open_editor(), Qt::Key_Return);
    QApplication::processEvents();

    // Rates are typed as percentages: "13%" and the full-width "１３" both become 0.13, and "1.5"
    // becomes 0.015.
    EXPECT_THAT(edit(0, rate_column, "13%"), IsEmpty());
    EXPECT_THAT(edit(1, rate_column, "１３"), IsEmpty());
    EXPECT_THAT(edit(2, rate_column, "1.5"), IsEmpty());
    // Nine digits are filled up with zeros to 19, and the short name follows from the code. A
    // short name can also be typed for goods without a code, as the edit of row 2 shows.
    EXPECT_THAT(edit(0, code_column, "107010199"), IsEmpty());
    EXPECT_THAT(edit(2, short_name_column, "自拟"), IsEmpty());
    EXPECT_THAT(library(), ElementsAre("柴油|0.13|1070101990000000000|石油制品", "大米|0.13|1010101010000000000|谷物",
                                       "租金|0.015||自拟"));
    screenshot(&window(), "goods_codes");

    // A refused value is not merely ignored. "7" is read as 0.07, which is no valid rate, and the
    // stored 0.13 is emptied; the code "9" is padded, refused, and takes the short name with it.
    // The editor opens again for the correction.
    EXPECT_THAT(edit(0, rate_column, "7"), ElementsAre("税率“0.07”填写不正确，或未填写，请检查。"));
    EXPECT_THAT(edit(1, code_column, "9"), ElementsAre("错误：当前税收分类编码错误:\"9000000000000000000\"，请修改。"));
    EXPECT_TRUE(open_editor());
    EXPECT_THAT(library(), ElementsAre("柴油||1070101990000000000|石油制品", "大米|0.13||", "租金|0.015||自拟"));
}

TEST_F(GoodsCodes, AnEditThatCannotBeCheckedStoresNothing)
{
    start_with({"大米||1010101010000000000"});
    // Held past the check's wait, but let go before the write has given up.
    std::jthread job = hold_lock("BEGIN EXCLUSIVE");
    // An exclusive lock keeps readers out too, so the check itself fails. Had the edit gone on to
    // write, that write would have outlasted the lock and left 0.13 in the library.
    EXPECT_THAT(edit(0, rate_column, "13"), ElementsAre(Holds("database is locked")));
    job.join();
    EXPECT_THAT(library(), ElementsAre("大米||1010101010000000000|"));
}

TEST_F(GoodsCodes, AnEmptiedRateThatCannotBeWrittenIsReported)
{
    start_with({"大米|0.13|1010101010000000000"});
    // Another connection is writing: the checks read, and the write waits out the busy time-out.
    std::jthread job = hold_lock("BEGIN IMMEDIATE");
    // The first message refuses the rate, the second says that emptying it failed. The library
    // therefore still has the old 0.13, which the user would not know without the second message.
    EXPECT_THAT(edit(0, rate_column, "7"),
                ElementsAre("税率“0.07”填写不正确，或未填写，请检查。", Holds("database is locked")));
    job.join();
    EXPECT_THAT(library(), ElementsAre("大米|0.13|1010101010000000000|"));
}

TEST_F(GoodsCodes, ARepeatedNameNeverTouchesTheOtherRow)
{
    start_with({"A||1010101010000000000", "B||1020101000000000000", "C"});
    const QString repeated = "错误：当前商品名称:\"A\"重复或空白。请修改或删除。";
    for (const int row : {1, 2}) {
        // Row 1 ends up as "A(1)" with its own code. By the time row 2 asks for "A" that name is
        // taken as well, and the row stays "C". The first row keeps its code throughout.
        EXPECT_THAT(edit(row, name_column, "A"), ElementsAre(repeated));
        // The refusal leaves an editor open, which has to be closed before the next cell is
        // edited.
        press(open_editor(), Qt::Key_Escape);
    }
    EXPECT_THAT(edit(2, rate_column, "免税"), IsEmpty());
    EXPECT_THAT(library(), ElementsAre("A||1010101010000000000|", "A(1)||1020101000000000000|", "C|免税||"));
}

TEST_F(GoodsCodes, BatchSettingOffersTheCurrentCodeAndFillsTheRowsFound)
{
    start_with({"92'油", "95'油", "大米"});
    // The apostrophe is part of the search text and would end an SQL string if it were pasted into
    // the statement as it is. Two of the three goods match.
    dialogs.answer_text("'油");
    click(ui().pushButton_22);
    emit goods()->horizontalHeader()->sectionClicked(code_column);
    edit(0, code_column, "107010199"); // the next reload moves this row to the end

    // Accepted unchanged, so the code that the dialog offers is the one used. Both oils get the
    // same short name, which shows that it was the code of the current row, although that row had
    // moved.
    dialogs.answer_with([](QDialog& dialog) { dialog.accept(); });
    EXPECT_THAT(run(ui().pushButton_29), ElementsAre("批量设置空白行商品编码，完成。"));
    // 大米 was not among the rows found and stays without a short name.
    EXPECT_THAT(folder.rows("SELECT spbmjc FROM spbm"), ElementsAre("石油制品", "石油制品", "NULL"));
    EXPECT_EQ(goods()->model()->rowCount(), 2);
}

TEST_F(GoodsCodes, RepairsChangesAndDeletes)
{
    start_with({"煤||1020101", "油||1070101010100000000"});
    // The repair fills the short code 1020101 up to 19 digits; the next command then changes the
    // code of 油 from 107010101 to 107010199.
    EXPECT_THAT(run(ui().pushButton_20), ElementsAre("商品编码检查修复完成。"));
    EXPECT_THAT(run(ui().pushButton_28), ElementsAre("变更石油类完成。"));
    EXPECT_THAT(library(), ElementsAre("煤||1020101000000000000|煤炭", "油||1070101990000000000|石油制品"));

    EXPECT_THAT(run(ui().pushButton_45), ElementsAre(Holds("删除矿产类商品编码完成。")));
    EXPECT_THAT(row_texts(goods()), ElementsAre("煤|||"));
    click_cell(goods(), 0, name_column);
    dialogs.answer_button(QMessageBox::Yes);
    // The question is listed along with the result, because each message box is recorded, whether
    // it is clicked away or answered from the queue.
    EXPECT_THAT(run(ui().pushButton_16), ElementsAre("确定要删除：\"煤\"等，共1行?", "删除已完成。"));
    EXPECT_THAT(run(ui().pushButton_45), ElementsAre("不存在矿产类商品编码。"));

    EXPECT_THAT(run(ui().pushButton_25), ElementsAre("更新商品编码基础数据库完成。"));
    // Well-formed XML without a table of codes: the update has to refuse it instead of taking it
    // for an empty catalogue.
    folder.put(catalogue_file_name, "<other/>");
    EXPECT_THAT(run(ui().pushButton_25),
                ElementsAre(Holds("文件中没有编码表（没有任何可用的商品编码），商品编码没有更新。")));
}

TEST_F(GoodsCodes, RatesFollowTheAnswers)
{
    start_with({"米|0.06|1010101010000000000", "运费||3010101020100000000"});
    EXPECT_EQ(match_rates({"是", "否", "跳过", "取消"}).size(), 3) << "only the questions";
    // The fixed rate is a plain decimal here, unlike a rate typed in a cell: "13%" is refused,
    // while " 0.03 " is accepted with its blanks and stored as 0.03.
    EXPECT_EQ(match_rates({"是", "否", "=13%"}).last(), "税率填写错误，请重新开始。");
    EXPECT_THAT(match_rates({"否", "否", "跳过", "留空"}).last(), Holds("部分税率为空"));
    EXPECT_EQ(match_rates({"否", "否", "= 0.03 "}).last(), "根据税收分类编码匹配税率完成。");
    EXPECT_THAT(column_texts(goods(), rate_column), ElementsAre("0.06", "0.03"));

    // An empty catalogue is loaded first; without its file, no rate is erased.
    folder.open().clear_table("spbmall");
    match_rates({"是", "否", "跳过", "13%"});
    folder.open().clear_table("spbmall");
    remove_file(folder.path(catalogue_file_name));
    // 运费 keeps the 0.13 chosen in the run before. The 9% answered here would show below if the run
    // had gone on without the catalogue.
    EXPECT_THAT(match_rates({"是", "否", "跳过", "9%"}).last(), Holds("spfwssflbm.xml文件不存在"));
    EXPECT_THAT(folder.rows("SELECT slv FROM spbm"), ElementsAre("0.09", "0.13"));
}

TEST_F(GoodsCodes, ImportsExportsClearsAndImportsAgain)
{
    start_with({});
    folder.put("a.txt", encode_gbk("{商品编码}\n\n\n1~~大米~~~~~~0.09~~~~~~~~~~~~~~101010101~~~~~~~~~~\n"));
    folder.put("a.TXT", "");
    folder.put("a.xml", R"(<business id="SPBM"><BMXX><SPMC>coal</SPMC><PID>1020101000000000000</PID>)"
                        "<ZDYBZ>1</ZDYBZ></BMXX></business>");
    folder.put("cut.xml", "<business");
    EXPECT_THAT(run_on_file(ui().pushButton_21, "a.txt"),
                ElementsAre("导入完成，共导入1条，跳过0条（少于17个字段）。\n如有重复，则替换。"));
    EXPECT_THAT(run_on_file(ui().pushButton_21, "a.xml"), ElementsAre("读入完成"));
    // The ending is compared in lower case only, so "TXT" is refused before the content matters.
    EXPECT_THAT(run_on_file(ui().pushButton_21, "a.TXT"), ElementsAre("格式错误，商品编码文件应为txt、xml格式。"));
    EXPECT_THAT(run_on_file(ui().pushButton_21, "cut.xml"), ElementsAre(Holds("read_bw_sp error:\n")));
    const QStringList imported = {"大米|0.09|1010101010000000000|谷物", "coal||1020101000000000000|煤炭"};
    EXPECT_EQ(library(), imported);

    // Given without an ending; the file read back further down is "goods.xls", so the export adds
    // it.
    EXPECT_THAT(run_on_file(ui().pushButton_19, "goods"), ElementsAre("导出Excel成功。"));
    dialogs.answer_button(QMessageBox::Yes);
    run(ui().pushButton_17);
    EXPECT_THAT(library(), IsEmpty());
    // The library was emptied in between, so whatever it holds now came through the exported file.
    EXPECT_THAT(run_on_file(ui().pushButton_24, "goods.xls"), ElementsAre("导入Excel成功，已去除重复项。"));
    EXPECT_EQ(library(), imported);
}

TEST_F(GoodsCodes, SmartCodingFillsTheBlankCodes)
{
    const CodeServices service;
    installation.smart_coding_url = service.url();
    start_with({"大米", "怪东西", "柴油||1070101990000000000"});
    EXPECT_THAT(run(ui().pushButton_27), ElementsAre("获取失败。原因：账号或密码为空。"));
    type(ui().lineEdit, CodeServices::username);
    type(ui().lineEdit_3, CodeServices::password);
    EXPECT_THAT(run(ui().pushButton_30), ElementsAre("查询完成，余量：100"));
    // Two goods had no code, and 100 - 2 = 98. 怪东西 counts although no code was found for it, while
    // 柴油 already has one and is not asked about.
    EXPECT_THAT(run(ui().pushButton_27), ElementsAre("智能编码查询完成，最新余量：98"));
    EXPECT_EQ(ui().label_5->text(), "98");
    EXPECT_THAT(library(),
                ElementsAre("大米||1010101010000000000|谷物", "怪东西|||", "柴油||1070101990000000000|石油制品"));
}

TEST_F(GoodsCodes, SmartCodingWithoutAnAddressSaysWhereToSetIt)
{
    installation.smart_coding_url.clear();
    start_with({"大米"});
    type(ui().lineEdit, CodeServices::username);
    type(ui().lineEdit_3, CodeServices::password);
    const auto not_set =
        ElementsAre("获取失败。原因：没有设置智能编码服务的地址。\n请在程序文件夹中“组件/installation.ini”的"
                    "[services]一节，于smart_coding_url处填写服务的地址。");
    EXPECT_THAT(run(ui().pushButton_30), not_set);
    EXPECT_THAT(run(ui().pushButton_27), not_set);
    EXPECT_THAT(library(), ElementsAre("大米|||"));
}

TEST_F(GoodsCodes, SmartCodingTakesOnlyCodesOfDigitsForTheBlankGoodsItAsked)
{
    const CodeServices service;
    // Entries for goods that were not asked about, because they have a code already. Neither the
    // other code for 丁 nor the empty list for 戊 may change them.
    service.answer_unasked(R"([["丁已编码",["1020101000000000000"]],["戊已编码",[]]])");
    service.propose(R"({"网页":["<html>"]})");
    installation.smart_coding_url = service.url();
    // Without the catalogue no short name can be looked up, so the expected rows end in a blank
    // one.
    folder.open().run("DELETE FROM spbmall");
    start_with({"大米", "网页", "丁已编码||1010101010000000000", "戊已编码||1070101990000000000"});
    type(ui().lineEdit, CodeServices::username);
    type(ui().lineEdit_3, CodeServices::password);
    const QStringList coded = {"丁已编码||1010101010000000000|", "戊已编码||1070101990000000000|"};

    // One code that is not made of digits spoils the whole reply: 大米 stays blank too, although the
    // next run gives it a code.
    EXPECT_THAT(run(ui().pushButton_27), ElementsAre("获取智能编码失败。可能原因：1.网络连接失败。2.接口返回错误。"));
    EXPECT_EQ(library(), QStringList({"大米|||", "网页|||"}) + coded);

    service.propose(R"({"网页":[]})");
    // The rejected reply was charged as well: 100 - 2 - 2 = 96. An empty list, unlike a bad code,
    // just leaves the goods blank.
    EXPECT_THAT(run(ui().pushButton_27), ElementsAre("智能编码查询完成，最新余量：96"));
    EXPECT_EQ(library(), QStringList({"大米||1010101010000000000|", "网页|||"}) + coded);
}

TEST_F(GoodsCodes, AFailingServiceChangesNothing)
{
    const TestAuthority unknown_authority;
    const CodeServices untrusted(unknown_authority.server_pem());
    const CodeServices garbled;
    garbled.always_reply("<html>");
    // The temporary service is gone at the end of this statement, so nothing listens at its
    // address any more.
    const QString closed_port = CodeServices().url();

    // A repair would fill the short code.
    start_with({"大米", "柴油||107010199"});
    for (const QString& url : {closed_port, untrusted.url(), garbled.url()}) {
        SCOPED_TRACE(url.toStdString());
        installation.smart_coding_url = url;
        restart();
        open(Page::goods_codes);
        type(ui().lineEdit, CodeServices::username);
        type(ui().lineEdit_3, CodeServices::password);
        EXPECT_THAT(run(ui().pushButton_30), ElementsAre("获取失败。原因：1.网络连接错误，2.接口返回数据错误。"));
        EXPECT_THAT(run(ui().pushButton_27),
                    ElementsAre("获取智能编码失败。可能原因：1.网络连接失败。2.接口返回错误。"));
        EXPECT_EQ(ui().label_5->text(), "0");
        EXPECT_THAT(library(), ElementsAre("大米|||", "柴油||107010199|"));
    }
    // The certificate is rejected before anything is sent, so the account and password do not
    // reach this server. The garbled one does get its request, and fails only by its reply.
    EXPECT_EQ(untrusted.take_request(), "");
    EXPECT_THAT(garbled.take_request(), Holds("POST /api2/smart_spbm_search/"));
}

TEST_F(GoodsCodes, NoCommandReportsSuccessWhenTheDatabaseRefuses)
{
    start_with({"煤||1020101000000000000", "油||1070101010100000000", "米"});
    // Exported while the database can still be written, so that the import below has a good file
    // and can fail only on storing it.
    run_on_file(ui().pushButton_19, "goods.xls");
    const QStringList before = library();
    refuse_writes();

    const auto refused = ElementsAre(Holds("disk is full"));
    for (QPushButton* button : {ui().pushButton_20, ui().pushButton_23, ui().pushButton_28, ui().pushButton_45})
        EXPECT_THAT(run(button), refused) << button->text();
    EXPECT_THAT(edit(2, rate_column, "9"), refused);
    EXPECT_THAT(run_on_file(ui().pushButton_24, "goods.xls"), refused);
    dialogs.answer_text("101010101");
    EXPECT_THAT(run(ui().pushButton_29), refused);
    EXPECT_THAT(match_rates({"是", "否", "=0"}).last(), Holds("disk is full"));
    EXPECT_EQ(library(), before);
}

} // namespace
} // namespace teskar::test
