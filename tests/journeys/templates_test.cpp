/*
 * Takes the dialog for custom templates through its whole path: choose a workbook, preview a
 * sheet, map its columns to fields, import, and generate. The mapping lives in custom_model, the
 * preview in custom_excel and the imported lines in main and shadow, so the tests compare those
 * tables with what the dialog shows. Imports run as background jobs; run() waits for them, while a
 * plain click() returns at once, which the tests on concurrent commands rely on. SetUp leaves the
 * dialog open for every test.
 */
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"
#include "journeys/journey.h"
#include "support/sales_lists.h"
#include "support/typed_sheets.h"
#include "templates/mapping_store.h"
#include "templates/ui/reference_data_dialog.h"

#include <QMouseEvent>
#include <QSemaphore>

namespace teskar::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto previewed =
    "读入预览数据完成。\n可以设置表页、行号和列标题对应。\n设置完成后，点击“开始导入”进行正式导入。";
constexpr auto no_workbook = "您还没有选择excel文件，请先点击左侧按钮进行选择。";
constexpr auto dialog_busy = "zdy_gui:正在进行后台操作，请稍后再试。";
// The second row has a negative amount and no quantity, and is taken as a discount on the line
// above. The total row has no document number and yields no line.
constexpr auto sales = "单据号|客户名称|商品名称|规格型号|单位|数量|单价|金额|税率\n"
                       "A1|江南商贸|签字笔（赠）|黑|支|10|11.3|113|0.13\n"
                       "A1|江南商贸|签字笔（赠）|黑|支|||-22.6|0.13\n"
                       "||合计|||||90.4";

// The values double as row numbers in the mapping table, so the order must match its first three
// rows.
enum MappingRow { titles, fixed_values, patterns };

int column_of(const char* field)
{
    // The columns before first_field_column hold no fields; column 1, for one, names the row.
    return first_field_column + static_cast<int>(field_index(field));
}

class CustomTemplates : public Journey {
protected:
    void SetUp() override
    {
        put_sample_catalogue(folder);
        // The goods codes have to be in the database before the lists that use pen_code are
        // imported.
        ASSERT_EQ(update_spbmall(folder), "商品编码更新检查完成。");
        start();
        open_dialog();
    }

    void open_dialog()
    {
        click(ui().read_zdy_data_pushButton);
        // The messages are taken only if the check fails, so a test still finds them after a
        // successful call. A failure here ends this helper but not the test that called it.
        ASSERT_TRUE(dialog()) << messages().join('\n');
    }

    // Looked up at each call, since an import closes the dialog. It is null while none is open, so
    // form() needs an open dialog.
    Zdy_ReferenceDataDlg* dialog() { return find_window<Zdy_ReferenceDataDlg>(); }
    Ui_ReferenceDataDlg& form() { return dialog()->ui(); }

    QStringList choose_file(const QString& path)
    {
        // The file question is asked during the click, so its answer has to be waiting.
        dialogs.answer_file(path);
        click(form().open_zdy_excel_Button);
        return messages();
    }

    QStringList choose_workbook(const std::vector<NewSheet>& sheets)
    {
        make_folder(folder.path("lists"));
        // The capital extension checks that the file type is recognised whatever its case.
        write_workbook(folder.path("lists/Sales.XLSX"), sheets);
        return choose_file(folder.path("lists/Sales.XLSX"));
    }

    void map_sales_list()
    {
        EXPECT_THAT(choose_workbook({typed_sheet(sales)}), ElementsAre(previewed));
        EXPECT_THAT(run(form().smart_model_pushButton), ElementsAre(Holds("自动匹配列标题已经完成")));
        // The list has no column for the goods code, so a fixed value supplies it for every line.
        enter(fixed_values, "spbm", pen_code);
    }

    void enter(MappingRow row, const char* field, const QString& text)
    {
        edit_cell(form().tableView, row, column_of(field), text);
    }

    QStringList run(QPushButton* command)
    {
        click(command);
        wait_for_job();
        return messages();
    }

    /// Drags a caption with the mouse and drops it on another, at this fraction of that one's width.
    void drag(int from, int onto, double at)
    {
        QHeaderView* header = form().tableView->horizontalHeader();
        // Scrolls before any position is measured, because the positions sent below are relative
        // to the visible part of the header.
        form().tableView->scrollTo(form().tableView->model()->index(0, from), QAbstractItemView::PositionAtCenter);
        const auto send = [header](QEvent::Type type, int column, double fraction) {
            const QPointF place(header->sectionViewportPosition(column) + header->sectionSize(column) * fraction, 5);
            // As in real mouse events, a move names no button but reports the left one as held,
            // and a release names it but no longer reports it as held.
            QMouseEvent event(type, place, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(header->viewport(), &event);
        };
        send(QEvent::MouseButtonPress, from, 0.5);
        send(QEvent::MouseMove, onto, at);
        send(QEvent::MouseButtonRelease, onto, at);
    }

    QStringList stored(const QString& columns)
    {
        // Ordered by id, so index 0 is the row of column titles.
        return folder.rows(fill("SELECT {} FROM custom_model ORDER BY id", columns));
    }
};

TEST_F(CustomTemplates, MapsImportsAndGeneratesAListAndKeepsTheMapping)
{
    map_sales_list();
    // Removes the bracketed Chinese text: "签字笔（赠）" becomes "签字笔".
    enter(patterns, "spmc", R"(（[\u4e00-\u9fa5]+）)");
    // Two titles joined by & fill one field with both values, separated by a blank: "A1 黑".
    enter(titles, "bz", "单据号&规格型号");
    // With prices that include tax, the price and amount columns go to hsdj and hsje, and dj and
    // je stay empty.
    EXPECT_EQ(stored("hsdj, hsje, dj, je")[0], "单价|金额||");
    screenshot(dialog(), "custom_template");
    EXPECT_EQ(form().groupBox->title(), "  ");

    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre("数据读入成功。"));
    EXPECT_FALSE(dialog());
    // The discount is merged into its line: 113 - 22.6 = 90.4 gross, which is 80 net and 10.4 tax,
    // and 90.4 / 10 gives the price 9.04.
    EXPECT_THAT(folder.rows("SELECT gfmc, bz, spmc, sl, hsdj, je, se FROM shadow"),
                ElementsAre("江南商贸|A1 黑|签字笔|10|9.04|80|10.4"));
    EXPECT_THAT(column_texts(ui().main_tableView, 10), ElementsAre("签字笔"));
    run(ui().generate_xml_pushButton);
    const QStringList written = get_file_list(folder.import_dir(), {".xml"});
    ASSERT_EQ(written.size(), 1);
    EXPECT_THAT(decode_gbk(read_bytes(written[0])).value(), Holds("<Spmc>签字笔</Spmc>"));

    open_dialog();
    EXPECT_EQ(ui().main_tableView->model()->rowCount(), 0);
    EXPECT_EQ(form().tableView_2->model()->rowCount(), 0);
    // Reopening clears both tables but not the choice of workbook, so the import works without a
    // new preview.
    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre("数据读入成功。")) << "the workbook stays chosen";

    restart();
    open_dialog();
    EXPECT_THAT(column_texts(form().tableView, column_of("spmc")), ElementsAre("商品名称", "", Holds("u4e00")));
    // A restart keeps the mapping and the folder last used, but the workbook has to be chosen
    // again.
    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre(no_workbook));
    dialogs.answer_cancel();
    click(form().open_zdy_excel_Button);
    EXPECT_EQ(dialogs.shown().back().initial, folder.path("lists"));
}

TEST_F(CustomTemplates, OpeningTheDialogEmptiesTheWorkingListAndTheStatusLine)
{
    dialog()->close();
    put_full_list(
        folder,
        fill("单据号|商品名称|商品编码|数量|含税单价|税率\n1|笔|{0}|3|11.3|0.13\n2|笔|{0}|3|11.3|0.13", pen_code));
    EXPECT_THAT(run(ui().read_data_pushButton), ElementsAre("数据读入成功。"));
    EXPECT_THAT(ui().statusbar->currentMessage(), Holds("核对正确"));

    // Opening and closing the dialog is enough to discard the list just read, so generating
    // afterwards writes no file.
    open_dialog();
    dialog()->close();
    EXPECT_EQ(ui().main_tableView->model()->rowCount(), 0);
    EXPECT_THAT(folder.rows("SELECT id FROM main UNION ALL SELECT id FROM shadow"), IsEmpty());
    EXPECT_THAT(ui().statusbar->currentMessage(), Holds("准备就绪。"));
    run(ui().generate_xml_pushButton);
    EXPECT_THAT(get_file_list(folder.import_dir(), {".xml"}), IsEmpty());
}

TEST_F(CustomTemplates, FollowsThePriceTypeOfTheMainWindow)
{
    map_sales_list();
    choose(ui().djlx_comboBox, "不含税");
    // The mapping still fills the fields for prices with tax, so the import is refused until the
    // columns are matched again.
    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre(Holds("当前单价类型为：不含税，")));
    run(form().smart_model_pushButton);
    EXPECT_EQ(stored("hsdj, hsje, dj, je")[0], "||单价|金额");

    // The title is removed so that the rate comes from the fixed value alone. It may be given in
    // percent: 17 is read as 0.17 and refused, 13 is accepted.
    enter(titles, "slv", "");
    enter(fixed_values, "slv", "17");
    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre("导入失败。原因：模板中税率:0.17不合法。"));
    enter(fixed_values, "slv", "13");
    EXPECT_THAT(run(form().start_import_pushButton), ElementsAre("数据读入成功。"));
    // The same 90.4 now counts as net: 90.4 * 0.13 = 11.752, stored as 11.75.
    EXPECT_THAT(folder.rows("SELECT je, se FROM shadow"), ElementsAre("90.4|11.75"));
}

TEST_F(CustomTemplates, PreviewsThirtyRowsOfTheChosenSheetOrSaysWhyNot)
{
    // 42 rows, so the preview has to cut the sheet at 30.
    const QString long_list = "表头\n 商品名称 |数量||12.5" + QString("\n笔|12").repeated(40);
    EXPECT_THAT(choose_workbook({typed_sheet(long_list),
                                 typed_sheet(QString("列|").repeated(77) + "末", "宽"),
                                 typed_sheet(QString("列|").repeated(79), "过宽"),
                                 {.name = "空"}}),
                ElementsAre(previewed));
    EXPECT_EQ(form().tableView_2->model()->rowCount(), 30);
    // Blanks around a title are trimmed. An empty cell within the four columns of the sheet is
    // stored as empty text, while a column beyond them is NULL.
    EXPECT_THAT(folder.rows("SELECT A, B, C, D, E FROM custom_excel WHERE id IN (2, 30)"),
                ElementsAre("商品名称|数量||12.5|NULL", "笔|12|||NULL"));

    // Row 3 holds data and matches no field, and row 31 lies beyond the preview. The valid row
    // comes last and stays set for the check at the end.
    const std::pair<const char*, const char*> title_rows[] = {
        {"3", "未匹配到任何数据"}, {"31", "未读取到标题行"}, {"2", "自动匹配列标题已经完成"}};
    for (const auto& [row, message] : title_rows) {
        type(form().row_comboBox, row);
        EXPECT_THAT(run(form().smart_model_pushButton), ElementsAre(Holds(message)));
    }

    for (const char* message : {previewed, "列数过多，超过了78列，请缩短列数。", "导入出错：表页“空”是空的。",
                                "excel文件没有此表页，请设置正确的表页。"}) {
        press(form().sheet_spinBox, Qt::Key_Up);
        EXPECT_THAT(messages(), ElementsAre(message));
        // The second sheet has exactly 78 columns, and B_Z is the 78th. The three sheets after it
        // fail, and its preview stays in the table.
        EXPECT_THAT(folder.rows("SELECT id, B_Z FROM custom_excel"), ElementsAre("1|末"));
    }
    EXPECT_THAT(choose_file(folder.put("list.csv", "a")), ElementsAre("请选择有效的excel文件，支持xls和xlsx格式。"));

    open_dialog();
    // The sheet and row numbers outlast the dialog, even though sheet 5 does not exist, and
    // reopening does not complain about it.
    EXPECT_EQ(form().sheet_spinBox->text() + '|' + form().row_comboBox->text(), "5|2");
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(CustomTemplates, DraggingACaptionExchangesTwoFieldsAndNothingElse)
{
    enter(titles, "bz", "货物");
    enter(patterns, "bz", "赠");
    enter(titles, "email", "信箱");
    const QString columns = "name, bz, email, spbmjc, spmc";

    drag(column_of("bz"), column_of("spmc"), 0.25);
    // All rows of the two fields change places, pattern included, and spbmjc keeps its value, so
    // this is an exchange and not a shift.
    EXPECT_THAT(stored(columns),
                ElementsAre("标题列|NULL|信箱|NULL|货物", "固定值|NULL|NULL|NULL|NULL", "正则|NULL|NULL|NULL|赠"));
    EXPECT_THAT(column_texts(form().tableView, column_of("spmc")), ElementsAre("货物", "", "赠"));
    drag(column_of("spmc"), column_of("email"), 0.75);
    EXPECT_EQ(stored(columns)[0], "标题列|NULL|货物|NULL|信箱");

    const QStringList before = stored("*");
    // Column 1 holds the names of the rows and not a field, so a drag to or from it must change
    // nothing.
    drag(column_of("djh"), 1, 0.25);
    drag(column_of("gfmc"), 1, 0.75);
    drag(1, column_of("gfmc"), 0.75);
    EXPECT_EQ(stored("*"), before);
    const QHeaderView* header = form().tableView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        EXPECT_EQ(header->visualIndex(column), column);
    EXPECT_EQ(header->hiddenSectionCount(), 4);
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(CustomTemplates, ReportsAChangeThatCannotBeStoredAndGoesOnWorking)
{
    enter(titles, "djh", "单号");
    // The trigger makes every update of the mapping fail, as a full disk would.
    folder.open().run(
        "CREATE TRIGGER full BEFORE UPDATE ON custom_model BEGIN SELECT RAISE(FAIL, 'disk is full'); END");
    drag(column_of("djh"), column_of("gfmc"), 0.75);
    enter(titles, "djh", "编号");
    // Handles waiting events before the messages are read, so that a report posted for later
    // counts too.
    QApplication::processEvents();
    EXPECT_THAT(messages(), ElementsAre(Holds("move_model error:\n"), Holds("修改未能保存：disk is full")));
    // The refused edit is undone in the table, which shows the stored title again.
    EXPECT_EQ(column_texts(form().tableView, column_of("djh"))[0], "单号");

    folder.open().run("DROP TRIGGER full");
    enter(titles, "gfmc", "客户");
    drag(column_of("djh"), column_of("gfmc"), 0.75);
    EXPECT_EQ(stored("djh, gfmc")[0], "客户|单号");
}

TEST_F(CustomTemplates, SeedsALostMappingAndClearsOneOnlyWhenConfirmed)
{
    folder.open().run("DELETE FROM custom_model");
    open_dialog();
    EXPECT_THAT(stored("id, name"), ElementsAre("1|标题列", "2|固定值", "3|正则"));

    enter(titles, "djh", "单号");
    type(form().row_comboBox, "2");
    EXPECT_THAT(messages(), ElementsAre(no_workbook));
    press(form().row_comboBox, Qt::Key_Return);
    // Each also accepts an empty list, so Return may repeat the message or show nothing.
    EXPECT_THAT(messages(), testing::Each(no_workbook)) << "Return must press no button";
    dialogs.answer_button(QMessageBox::No);
    run(form().clear_model_pushButton);
    EXPECT_EQ(stored("djh")[0], "单号");

    dialogs.answer_button(QMessageBox::Yes);
    EXPECT_THAT(run(form().clear_model_pushButton), ElementsAre("确定要删除所有记录?", "清空配置成功。"));
    // Clearing puts the title row back to 1 and creates four rows, the last for replacement texts,
    // where seeding created three.
    EXPECT_THAT(stored("id, row, djh"), ElementsAre("1|1|NULL", "2|1|NULL", "3|1|NULL", "4|1|NULL"));
    EXPECT_THAT(column_texts(form().tableView, 1), ElementsAre("标题列", "固定值", "正则", "替换为"));
}

TEST_F(CustomTemplates, RunsOneImportAtATime)
{
    map_sales_list();
    // The job refers to this semaphore, so it must end, as wait_for_job() below ensures, before
    // the test does.
    QSemaphore released;
    const Job other_job = [&](MessageSink&) {
        released.acquire();
        return WorkerMessage();
    };
    window().jobs().start(WorkerJob::full_template, other_job, &window(), [](const WorkerMessage&) {});
    // The dialog and the main window each refuse with a text of their own while the job runs.
    click(form().start_import_pushButton);
    click(ui().read_zdy_data_pushButton);
    released.release();
    wait_for_job();
    EXPECT_THAT(messages(), ElementsAre(dialog_busy, busy_text));

    // The import waits for this lock, and so is still running at the clicks that follow.
    Database db = folder.open();
    // Held in an optional, so that the transaction can end before the scope does.
    std::optional<Transaction> lock(std::in_place, db);
    click(form().start_import_pushButton);
    for (QPushButton* button : {form().start_import_pushButton, form().smart_model_pushButton,
                                form().clear_model_pushButton, ui().generate_xml_pushButton})
        click(button);
    // Closing the dialog does not stop the import, whose success is still reported.
    dialog()->close();
    // Must come before the wait, since the import cannot finish while the lock is held.
    lock.reset();
    wait_for_job();
    EXPECT_THAT(messages(), ElementsAre(dialog_busy, dialog_busy, dialog_busy, busy_text, "数据读入成功。"));
}

TEST_F(CustomTemplates, HoldsUpTheImportsOfTheMainWindow)
{
    map_sales_list();
    // No event is handled between the clicks, so the window cannot yet have heard that the first import has ended.
    click(form().start_import_pushButton);
    click(ui().read_data_pushButton);
    wait_for_job();
    // Which of the two messages appears first is not fixed, so the order is left open.
    EXPECT_THAT(messages(), testing::UnorderedElementsAre(busy_text, "数据读入成功。"));
    // One line, from the import that was started first. No pattern is set here, so the name keeps
    // its bracketed part.
    EXPECT_THAT(folder.rows("SELECT spmc FROM main"), ElementsAre("签字笔（赠）"));
}

} // namespace
} // namespace teskar::test
