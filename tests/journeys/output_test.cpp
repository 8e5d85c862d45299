/*
 * Drives the main window through importing a sales list and generating files from it, then
 * compares the messages shown, the files written and the database rows. A test usually picks the
 * software and the invoice type, imports a list through the fixture's helpers and calls
 * generate(), which returns what the program said. The XML files and workbooks are read back with
 * xmllint and openpyxl, outside the program. Steps share one folder, one window and the prepared
 * dialog answers, so a list must be imported before it is generated, and an answer must be set
 * before the click that asks for it.
 */
#include "base/job_lock.h"
#include "base/text.h"
#include "journeys/journey.h"
#include "output/cut_run.h"
#include "output/platform_workbooks.h"
#include "support/sales_lists.h"

#include <QSemaphore>

namespace teskar::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto files_written = "已生成xml文件，统计信息:\n";

class Generating : public Journey {
protected:
    // The catalogue is in place before the window starts. The agreement is ticked because
    // generating is refused without it.
    void SetUp() override
    {
        put_sample_catalogue(folder);
        rebuild_catalogue(folder);
        start();
        set_checked(ui().is_agree_checkBox, true);
    }

    void import_list()
    {
        // The import runs as a job, so its message can be read only after wait_for_job().
        click(ui().read_data_pushButton);
        wait_for_job();
        EXPECT_THAT(messages(), ElementsAre("数据读入成功。"));
    }

    void import_demo_list()
    {
        put_full_list(folder, QString::fromUtf8(read_bytes(source_path("examples/list.txt"))));
        import_list();
    }

    /// Imports one line of pens at 13 %, whose figures stand in the given columns.
    void import_pens(const QString& captions = "数量|含税单价", const QString& figures = "3|10.00")
    {
        // Captions and figures are joined into the list as they are, so both need the same number
        // of columns, separated by "|". The defaults make 3 pens at 10.00 with tax, 30.00 in all.
        put_full_list(folder, fill("单据号|购方名称|商品名称|商品编码|税率|{}\n12|甲公司|笔|{}|0.13|{}", captions,
                                   pen_code, figures));
        import_list();
    }

    QStringList generate()
    {
        // Unlike an import, this does not wait for a job. The test that generates while a job is
        // held up depends on that, since waiting here would never end.
        click(ui().generate_xml_pushButton);
        return messages();
    }

    QStringList import_files() { return get_file_list(folder.import_dir(), {".xml"}); }

    /// The value of an XPath expression in the one import file, by xmllint.
    QString xpath(const QString& expression)
    {
        // xmllint gets all the import files at once, so with a second file the result would mix
        // the values of both.
        EXPECT_EQ(import_files().size(), 1);
        return run_program("xmllint", QStringList{"--xpath", expression} + import_files()).trimmed();
    }
};

TEST_F(Generating, TheImportFilesOfEveryTypeAddUpToTheSumsShown)
{
    for (const char* software : {"航信", "百望"}) {
        for (const char* type : {"专普", "收购", "电子", "电收"}) {
            SCOPED_TRACE(fill("{} {}", software, type));
            choose(ui().kprj_comboBox, software);
            choose(ui().kplx_comboBox, type);
            import_demo_list();
            const QStringList report = generate();
            ASSERT_THAT(report, ElementsAre(Holds(files_written)));
            EXPECT_EQ(dialogs.shown().back().title, "提示");

            const QStringList files = import_files();
            // Each amount is rounded before it is added, because some paper files carry it
            // unrounded, such as 26.548672566371682. The report groups its digits with commas,
            // which are removed before comparing.
            Decimal sum;
            for (const QString& amount :
                 run_program("xmllint", QStringList{"--xpath", "//Je/text()|//XMJE/text()"} + files).split('\n'))
                sum += my_round(text2decimal(amount));
            EXPECT_THAT(QString(report[0]).remove(','), Holds(fill("发票数量：{}\n金额合计：{}\n", files.size(), sum)));
        }
    }
}

TEST_F(Generating, ALongListGivesEachDocumentAFileInTheOrderOfTheList)
{
    // Long enough to be made on several cores.
    QString list = "单据号|购方名称|商品名称|商品编码|税率|数量|含税单价";
    Decimal sum;
    for (int document = 1; document <= 600; ++document) {
        list += fill("\n{}|{}公司|笔|{}|0.13|{}|10.00", document, document, pen_code, document % 7 + 1);
        // The expected sum rounds line by line. Document 1 has quantity 1 % 7 + 1 = 2, so it adds
        // 20 / 1.13 = 17.699…, rounded.
        sum += my_round(Decimal(document % 7 + 1) * 10 / 1.13_d);
    }
    put_full_list(folder, list);
    for (const char* type : {"专普", "电子"}) {
        SCOPED_TRACE(type);
        choose(ui().kplx_comboBox, type);
        import_list();
        const QStringList report = generate();
        ASSERT_THAT(report, ElementsAre(Holds(files_written)));
        EXPECT_THAT(QString(report[0]).remove(','), Holds(fill("发票数量：600\n金额合计：{}\n", sum)));
        const QStringList files = import_files();
        // The buyers below come out in the order of the files passed to xmllint, so they can be
        // compared with the file names position by position.
        ASSERT_EQ(files.size(), 600);
        const QStringList buyers =
            run_program("xmllint", QStringList{"--xpath", "//Gfmc/text()|//GMF_MC/text()"} + files)
                .trimmed()
                .split('\n');
        QStringList expected;
        // The buyer is what follows the first "-" of the file name, without the extension.
        for (const QString& file : files)
            expected << QFileInfo(file).completeBaseName().section('-', 1);
        EXPECT_EQ(buyers, expected) << "each file holds the document that its name says";
    }
    EXPECT_EQ(folder.rows("SELECT buyer_name FROM invoice ORDER BY id").mid(0, 3),
              QStringList({"1公司", "2公司", "3公司"}));
}

TEST_F(Generating, ThePlatformTypesFillTheShippedTemplatesAndLeaveTheImportFolderAlone)
{
    folder.put("导入文件/waiting.xml", "<a/>");
    // The template's bytes are kept to show at the end that filling the workbook has not changed
    // the shipped one.
    const QByteArray shipped = read_bytes(folder.component(batch_workbook));
    const std::pair<const char*, const char*> cases[] = {
        {"全电普", "普通发票 None"}, {"全电专", "增值税专用发票 None"}, {"全电收购", "普通发票 农产品收购"}};
    for (const auto& [type, cells] : cases) {
        choose(ui().kplx_comboBox, type);
        import_pens();
        EXPECT_THAT(generate(), ElementsAre(AllOf(Holds("已生成全电excel:\n"), Holds("价税合计：30.00"))));
        // Row 3 of the item list holds the caption and row 4 the first line, 3 × 10.00 = 30.
        // Python prints an empty cell as None, which is how the first two cases show that C4 stays
        // blank.
        EXPECT_EQ(run_python("import sys, openpyxl\n"
                             "batch, items = (openpyxl.load_workbook(path).worksheets[0] for path in sys.argv[1:])\n"
                             "print(items['G3'].value, items['G4'].value, batch['B4'].value, batch['C4'].value)",
                             {folder.path(batch_workbook), folder.path(item_list_workbook)}),
                  fill("金额 30 {}\n", cells));
    }
    EXPECT_EQ(read_bytes(folder.component(batch_workbook)), shipped);
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("waiting.xml"));
}

TEST_F(Generating, PaperFilesCarryTheAmountAsEachSoftwareWantsIt)
{
    choose(ui().kprj_comboBox, "百望");
    import_pens();
    generate();
    // 30.00 with tax is 30 / 1.13 = 26.5487…, written as 26.55, which leaves 3.45 of tax. The
    // price follows from the rounded amount: 26.55 / 3 = 8.85.
    EXPECT_EQ(xpath("concat(//Je, ' ', //Se, ' ', //Dj)"), "26.55 3.45 8.850000000000000000");

    choose(ui().kprj_comboBox, "航信");
    import_pens();
    generate();
    // Here the same amount keeps its full digits, and the file has no Sgbz element at all.
    EXPECT_EQ(xpath("concat(//Je, ' ', count(//Sgbz))"), "26.548672566371682 0");

    choose(ui().djlx_comboBox, "不含税");
    // The amount is now without tax, so the price is 100 / 0.125 = 800. The search for "E" makes
    // sure that it is written out in plain digits and not with an exponent.
    import_pens("数量|金额", "0.125|100");
    generate();
    EXPECT_EQ(xpath("number(//Dj) = 800 and not(contains(//Dj, 'E'))"), "true");
}

TEST_F(Generating, ElectronicRequestsWaitForTheSellerToBeConfirmed)
{
    choose(ui().kplx_comboBox, "电子");
    set_checked(ui().is_cflj_checkBox, false);
    // The discount comes off before tax is split out: 113 − 11.30 = 101.70 with tax, 101.70 / 1.13
    // = 90.00 without, and 11.70 of tax.
    import_pens("含税金额|含税折扣", "113|11.30");
    ui().xfmc_label->setText("地球科技");
    ui().lineEdit_13->setText("account");
    ui().lineEdit_11->setText("password");

    dialogs.answer_cancel();
    EXPECT_THAT(generate(), ElementsAre(Holds("当前销方信息未设置"), Holds("销方名称：地球科技\n")));
    dialogs.answer_button("否");
    generate();
    EXPECT_THAT(import_files(), IsEmpty());

    dialogs.answer_button("是");
    EXPECT_THAT(generate().back(), Holds(files_written));
    EXPECT_EQ(xpath("concat(//FPQQLSH, ' ', //HJJE, ' ', //HJSE, ' ', //JSHJ)"),
              "2401020304050000012 90.00 11.70 101.70");
    // The database gives the total back as a number, so the 101.70 of the file reads 101.7 here.
    EXPECT_THAT(folder.rows("SELECT fpqqlsh, jshj FROM invoice"), ElementsAre("2401020304050000012|101.7"));
}

TEST_F(Generating, NoBatchStartsWhileTheImportFolderIsRewritten)
{
    choose(ui().kplx_comboBox, "电子");
    import_pens();
    ui().lineEdit_13->setText("account");
    ui().lineEdit_11->setText("password");

    // The seller is confirmed once the old requests are gone and before the new ones are there.
    bool held_meanwhile = false;
    // The lock is sampled from inside the dialog because generate() returns only after the run is
    // over, when the lock has been given up again.
    dialogs.answer_with([&](QDialog&) { held_meanwhile = JobLock::held(folder, JobLock::Work::batch); });
    dialogs.answer_button("是");
    EXPECT_THAT(generate().back(), Holds(files_written));
    EXPECT_TRUE(held_meanwhile);
    EXPECT_FALSE(JobLock::held(folder, JobLock::Work::batch));
}

TEST_F(Generating, TouchesNoFileWithoutTheAgreementOrWhileAListIsOrganized)
{
    import_pens();
    folder.put("导入文件/old.xml", "<a/>");

    // The semaphore keeps the job running for as long as the refusal is being tested. It must be
    // released before wait_for_job(), which would otherwise never return, and it must outlive the
    // job, which holds a reference to it.
    QSemaphore release;
    const Job organizing = [&](MessageSink&) {
        release.acquire();
        return WorkerMessage();
    };
    window().jobs().start(WorkerJob::organize, organizing, &window(), [](const WorkerMessage&) {});
    EXPECT_THAT(generate(), ElementsAre(busy_text));
    release.release();
    wait_for_job();

    {
        // With its signals blocked, the box is cleared without running what is connected to it.
        // The scope ends before generate(), so the signals work again by then.
        const QSignalBlocker without_the_dialog(ui().is_agree_checkBox);
        ui().is_agree_checkBox->setChecked(false);
    }
    EXPECT_THAT(generate(), ElementsAre(Holds("同意使用协议")));
    EXPECT_THAT(folder.names("导入文件"), ElementsAre("old.xml"));
}

TEST_F(Generating, ADatabaseHeldByAnotherProgramIsToldInWordsOnceAndLeavesTheListAsItWas)
{
    choose(ui().kplx_comboBox, "电子");
    import_pens();
    const QStringList lines = folder.rows("SELECT * FROM shadow");
    const struct {
        QPushButton* command;
        const char* told;
    } cases[] = {
        {ui().read_data_pushButton, "导入失败：数据库正被其他程序占用（database is locked），清单未导入。\n"
                                    "请关闭占用数据库的程序后，再次导入。"},
        {ui().generate_xml_pushButton, "生成失败：数据库正被其他程序占用（database is locked），没有生成任何文件。\n"
                                       "请关闭占用数据库的程序后，再次生成。"},
    };
    for (const auto& [command, told] : cases) {
        Database other = folder.open();
        // An exclusive SQLite transaction keeps other connections from writing. It is rolled back
        // before the checks below, which read the same database themselves.
        other.run("BEGIN EXCLUSIVE");
        click(command);
        wait_for_job();
        EXPECT_THAT(messages(), ElementsAre(told));
        other.run("ROLLBACK");
        EXPECT_EQ(folder.rows("SELECT * FROM shadow"), lines);
        EXPECT_THAT(import_files(), IsEmpty());
        EXPECT_THAT(folder.rows("SELECT id FROM invoice"), IsEmpty());
    }
}

TEST_F(Generating, ARunCutOffAfterItsRowsIsToldAtTheNextStartOrElseAtTheNextRun)
{
    const auto cut_a_run = [&] {
        quit();
        // The run is killed in a child process, so the test itself goes on with the files and rows
        // left behind in the folder.
        EXPECT_EXIT(write_until_cut(folder), testing::KilledBySignal(SIGKILL), "");
        ASSERT_EQ(folder.names("导入文件").size(), 2);
    };
    cut_a_run();
    start();
    EXPECT_THAT(messages(), ElementsAre(cut_run_told(2)));
    EXPECT_THAT(folder.rows("SELECT fpqqlsh FROM invoice"), ElementsAre(cut_serial(11), cut_serial(12)));

    // While a batch holds the exchange folders, the start leaves the run to the next one.
    cut_a_run();
    {
        // The lock lives just for this block: it is held during the start and free again when
        // generate() has to deal with the cut run.
        const auto batch = JobLock::take(folder, JobLock::Work::batch);
        start();
    }
    EXPECT_THAT(messages(), IsEmpty());
    set_checked(ui().is_agree_checkBox, true);
    choose(ui().kplx_comboBox, "电子");
    import_pens();
    EXPECT_THAT(generate(), ElementsAre(cut_run_told(2), Holds(files_written)));
    // Two rows from each of the two cut runs and one from the pens make five. The next run no
    // longer mentions the cut one.
    EXPECT_EQ(folder.rows("SELECT count(*) FROM invoice"), QStringList("5"));
    EXPECT_THAT(generate(), ElementsAre(Holds(files_written)));
}

TEST_F(Generating, ARefusedRunLeavesNoStaleFileAndShowsTheLinesAtFault)
{
    import_demo_list();
    generate();
    // The first run has left import files, and the pen's code now vanishes from the catalogue. The
    // refused run must therefore remove the old files as well as write none.
    folder.open().run("DELETE FROM spbmall WHERE spbm = ?", pen_code);

    EXPECT_THAT(generate(), ElementsAre(Holds("['签字笔']")));
    EXPECT_THAT(row_texts(ui().main_tableView), ElementsAre(Holds("签字笔")));
    EXPECT_THAT(import_files(), IsEmpty());
}

TEST_F(Generating, NoImportFileTakesATextThatGbkCannotHoldButThePlatformWorkbookDoes)
{
    const QString buyer = "北京😀𠀀科技有限公司";
    // Five fields hold a character outside GBK: buyer, address, remark, item name and model. The
    // message spells out the first, with both of its characters, and counts the other four.
    put_full_list(folder, fill("单据号|购方名称|购方地址电话|备注|商品名称|规格型号|商品编码|税率|数量|含税单价\n"
                               "12|{}|上海市㐀路1号|合同€123|螺丝𠀀钉|M6😀|{}|0.13|3|10.00",
                               buyer, pen_code));
    const std::pair<const char*, const char*> kinds[] = {
        {"航信", "专普"}, {"百望", "专普"}, {"百望", "电子"}, {"航信", "电子"}, {"Ukey", "电子"}};
    for (const auto& [software, type] : kinds) {
        SCOPED_TRACE(fill("{} {}", software, type));
        choose(ui().kprj_comboBox, software);
        choose(ui().kplx_comboBox, type);
        import_list();
        EXPECT_THAT(generate(), Contains(AllOf(Holds("生成失败：单据号1的购方名称“北京😀𠀀科技有限公司”中有GBK编码没有的"
                                                     "字符“😀”（U+1F600）、“𠀀”（U+20000）。"),
                                               Holds("另有4处"))));
        EXPECT_THAT(import_files(), IsEmpty());
        EXPECT_THAT(folder.names("历史单张发票数据") + folder.names("历史单张电子发票数据"), IsEmpty());
        EXPECT_THAT(folder.rows("SELECT fpqqlsh FROM invoice"), IsEmpty());
    }

    choose(ui().kplx_comboBox, "全电普");
    import_list();
    EXPECT_THAT(generate(), ElementsAre(Holds("已生成全电excel:\n")));
    EXPECT_EQ(run_python("import sys, openpyxl\n"
                         "cells = [cell.value for sheet in openpyxl.load_workbook(sys.argv[1]).worksheets"
                         " for row in sheet.iter_rows() for cell in row]\n"
                         "print(sys.argv[2] in cells, 'M6😀' in cells)",
                         {folder.path(batch_workbook), buyer}),
              "True True\n");
}

TEST_F(Generating, ImportFilesCarryTheCharactersOfGbkWhole)
{
    // The counterpart of the refusal above: rare but encodable characters must come back from the
    // XML unchanged, in paper and electronic files alike.
    const QString buyer = "堃〇ㄅ·—é（有限）公司";
    put_full_list(folder, fill("单据号|购方名称|商品名称|商品编码|税率|数量|含税单价\n12|{}|笔|{}|0.13|3|10.00", buyer,
                               pen_code));
    for (const char* type : {"专普", "电子"}) {
        choose(ui().kplx_comboBox, type);
        import_list();
        EXPECT_THAT(generate().back(), Holds(files_written));
        EXPECT_EQ(xpath("string(//Gfmc|//GMF_MC)"), buyer);
    }
}

TEST_F(Generating, TheHiddenButtonWritesPaperLists)
{
    import_demo_list();
    // The button's own click() works without the button being visible. The demo list has three
    // documents, and each gets a workbook.
    ui().generate_excel_pushButton->click();
    EXPECT_THAT(messages(), ElementsAre(Holds("已生成纸质票清单excel:\n发票数量：3\n")));
    EXPECT_EQ(folder.names("").filter("纸质票清单-").size(), 3);
}

} // namespace
} // namespace teskar::test
