/*
 * Tests how invoice requests become XML files in the import folder, with copies in a history
 * folder and, for electronic invoices, rows in the invoice table. A run prepares the folder,
 * starts, logs its rows, writes the files one by one and then copies them to the history. The
 * tests break this chain at different points, with a folder in the way, a full log or a killed
 * process, and check that rows and files still agree. FakeClock fixes the time, so that serials
 * and file names can be written out.
 */
#include "base/files.h"
#include "base/in_flight.h"
#include "cut_run.h"
#include "output/import_files.h"
#include "working_lines.h"

#include <sys/resource.h>

#include <csignal>

namespace teskar::test {
namespace {

struct ImportFiles : testing::Test {
    // A whole run, in the order it needs: preparing clears old files out of the import folder, and
    // the run must be started before its files are written.
    void write(InvoiceType kplx, const std::vector<MainRow>& lines)
    {
        const Settings settings({.kplx = kplx}, {"销方公司", "91abc"});
        prepare_import_folder(folder, settings);
        write_import_files(folder, lines, start_xml_run(folder, settings, FakeClock().now()), {});
    }

    ScratchFolder folder;
    // Four lines but three documents, as lines with the same number belong together. The number is
    // padded to seven digits after the time stamp, and a longer one is not cut: 123456789 gives
    // 240102030405123456789.
    const std::vector<MainRow> three_documents{pens("1"), pens("1"), pens("2"), pens("123456789")};
    const QStringList three_names{"2401020304050000001-甲公司.xml", "2401020304050000002-甲公司.xml",
                                  "240102030405123456789-甲公司.xml"};
};

TEST_F(ImportFiles, GiveEachDocumentAFileAndAnIdenticalHistoryCopy)
{
    for (const auto& [kplx, history] : {std::pair(InvoiceType::paper, "历史单张发票数据"),
                                        std::pair(InvoiceType::electronic, "历史单张电子发票数据")}) {
        // On the second pass this shows that the paper run has logged nothing; only electronic
        // requests get rows.
        EXPECT_EQ(folder.rows("SELECT id FROM invoice"), QStringList());
        write(kplx, three_documents);
        EXPECT_EQ(folder.names("导入文件"), three_names);
        EXPECT_EQ(folder.names(history), three_names);
        for (const QString& name : three_names)
            EXPECT_EQ(read_bytes(folder.path(history) + '/' + name), read_bytes(folder.path("导入文件/" + name)));
    }
    // Document 1 has two lines of 100 with a tax of 13 each, hence 200, 26 and 226. The seller's
    // tax number is logged in capitals.
    EXPECT_EQ(folder.rows("SELECT fpqqlsh,length(hash),buyer_name,seller_name,seller_tax_number,hjje,hjse,jshj,"
                          "invoice_code FROM invoice"),
              QStringList({"2401020304050000001|32|甲公司|销方公司|91ABC|200|26|226|",
                           "2401020304050000002|32|甲公司|销方公司|91ABC|100|13|113|",
                           "240102030405123456789|32|甲公司|销方公司|91ABC|100|13|113|"}));
}

TEST_F(ImportFiles, ALongListComesOutInTheOrderOfItsDocumentsOrTellsTheFirstThatCannotBeMade)
{
    std::vector<MainRow> lines;
    QStringList serials;
    // Enough documents to show any mix-up in their order. The rows are read by id, so they must
    // have been inserted in the order of the list.
    for (int document = 1; document <= 3000; ++document) {
        lines.push_back(pens(QString::number(document)));
        serials << "240102030405" + QString::number(document).rightJustified(7, '0');
    }
    write(InvoiceType::electronic, lines);
    EXPECT_EQ(folder.rows("SELECT fpqqlsh FROM invoice ORDER BY id"), serials);
    EXPECT_EQ(folder.names("导入文件").size(), 3000);
    EXPECT_EQ(read_bytes(folder.path("导入文件/" + serials[2999] + "-甲公司.xml")),
              read_bytes(folder.path("历史单张电子发票数据/" + serials[2999] + "-甲公司.xml")));

    // Characters that the checks before would have refused, in a middle and a late document.
    lines[1700].spmc = "钢笔😀";
    lines[2900].spmc = "钢笔🎉";
    for (const InvoiceType kplx : {InvoiceType::paper, InvoiceType::electronic}) {
        // Both bad documents are in the list, and the error must name the earlier one, whichever
        // is come upon first. No file may appear, not even for the good documents before it.
        const QString error = error_of([&] { write(kplx, lines); });
        EXPECT_THAT(error, Holds("😀"));
        EXPECT_THAT(error, testing::Not(Holds("🎉")));
        EXPECT_EQ(folder.names("导入文件"), QStringList());
    }
    // The 3000 rows are those of the first run; the refused electronic run has added none.
    EXPECT_EQ(folder.rows("SELECT count(*) FROM invoice"), QStringList("3000"));
}

TEST_F(ImportFiles, ReplaceOnlyOldFilesThatEndInLowerCaseXml)
{
    for (const char* name : {"old.xml", "sub/old.xml", "kept.XML", "kept.xml.bak"})
        folder.put("导入文件/" + QString(name), "old");
    prepare_import_folder(folder, Settings());
    // The search goes down into subfolders but leaves the folders themselves. The ending is
    // compared with its case, so "kept.XML" stays.
    EXPECT_EQ(folder.names("导入文件"), QStringList({"kept.XML", "kept.xml.bak", "sub"}));
    EXPECT_EQ(folder.names("导入文件/sub"), QStringList());

    // Put there after the clearing, so the file is still present when the history is filled, and
    // is copied along with the new one, without its subfolder.
    folder.put("导入文件/sub/late.xml", "late");
    write_import_files(folder, std::vector{pens()}, {Settings(), stamp}, {});
    EXPECT_EQ(folder.names("历史单张发票数据"), QStringList({three_names[0], "late.xml"}));
}

TEST_F(ImportFiles, KeepTheRequestThatABatchHasInHandButNoOtherOldFile)
{
    for (const char* name : {"in hand.xml", "old.xml", "sub/in hand.xml"})
        folder.put("导入文件/" + QString(name), "old");
    InFlight(folder).hand_over("in hand.xml");
    // The name alone does not protect a file: the one of the same name in the subfolder goes,
    // because the request in hand lies directly in the import folder.
    EXPECT_EQ(prepare_import_folder(folder, Settings()), "in hand.xml");
    EXPECT_EQ(folder.names("导入文件"), QStringList({"in hand.xml", "sub"}));
    EXPECT_EQ(folder.names("导入文件/sub"), QStringList());

    InFlight(folder).settle();
    InFlight(folder).hand_over("taken.xml");
    EXPECT_EQ(prepare_import_folder(folder, Settings()), std::nullopt) << "only one that is there is reported";
    EXPECT_EQ(folder.names("导入文件"), QStringList({"sub"}));

    folder.put("导入文件/old.xml", "old");
    folder.put(InFlight::file_name, "");
    // If the record of the request in hand cannot be made out, preparing fails before it removes
    // anything, as old.xml might be that request.
    EXPECT_THAT(error_of([&] { prepare_import_folder(folder, Settings()); }), Holds(InFlight::file_name));
    EXPECT_EQ(folder.names("导入文件"), QStringList({"old.xml", "sub"}));
}

TEST_F(ImportFiles, AFailedWriteLeavesExactlyTheRowsOfTheFilesWritten)
{
    // A folder with the name of the second file makes its write fail. The first file is already in
    // place and keeps its row, while the rows of the second and third are withdrawn.
    make_folder(folder.path("导入文件/" + three_names[1]));
    EXPECT_THAT(error_of([&] { write(InvoiceType::electronic, three_documents); }), Holds(three_names[1]));
    // The second name in this list is the obstructing folder, not a file.
    EXPECT_EQ(folder.names("导入文件"), three_names.mid(0, 2));
    EXPECT_EQ(folder.rows("SELECT fpqqlsh FROM invoice"), QStringList("2401020304050000001"));
    // The history is filled only after the last file is written, so a failed run copies nothing.
    EXPECT_EQ(folder.names("历史单张电子发票数据"), QStringList());
}

TEST_F(ImportFiles, AKillInTheMiddleOfAFileLeavesNoneOfItInTheImportFolder)
{
    // To be run in a child process, as the file limit and the signal handler hold for the whole
    // process. SIGKILL cannot be caught, so no destructor or handler gets to tidy up after the
    // cut.
    const auto write_until_killed = [&] {
        // The system ends a process whose file outgrows the limit: here, in the second and longer document.
        const rlimit size{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &size);
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        std::vector lines(50, pens("2"));
        // Leaves document 1 with a single line, which fits into 4096 bytes, and document 2 with
        // the other 49, which do not.
        lines.front() = pens("1");
        write(InvoiceType::paper, lines);
    };
    // The child starts as a copy of this process and writes to the same scratch folder, so its
    // files can be looked at after its death.
    EXPECT_EXIT(write_until_killed(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(folder.names("导入文件"), three_names.mid(0, 1));

    // A full run afterwards must also clear away what the killed one left unfinished.
    write(InvoiceType::paper, three_documents);
    EXPECT_EQ(folder.names("").filter(".part"), QStringList());
}

TEST_F(ImportFiles, ARunCutOffAfterItsRowsWithdrawsThoseWhoseFilesWereNeverWrittenAndSaysSo)
{
    // What the invoicing software or the user may have done with the two files written before the cut.
    const struct {
        const char* done;
        std::function<void(const ScratchFolder&)> after_the_cut;
        // How many of the two written documents keep their rows. Documents 13 and 14 got no file
        // and lose theirs in every case.
        int kept;
    } cases[] = {
        {"nothing", [](const ScratchFolder&) {}, 2},
        {"taken and issued",
         [](const ScratchFolder& cut) {
             move_new_file(cut.path("导入文件/" + cut_file_name(11)), cut.path("备份文件/" + cut_file_name(11)));
             move_new_file(cut.path("导入文件/" + cut_file_name(12)), cut.path("历史备份文件/" + cut_file_name(12)));
             cut.put("历史回写文件/" + cut_serial(12) + "-甲公司_开票结果.xml", "<result/>");
         },
         2},
        {"the second issued and moved out of sight",
         [](const ScratchFolder& cut) {
             // With the file gone from every folder, the invoice code in the row is the only proof
             // that the request was used, and it is enough to keep the row. In the next case there
             // is no such proof, so the row of document 12 is withdrawn.
             remove_file(cut.path("导入文件/" + cut_file_name(12)));
             cut.open().run("UPDATE invoice SET invoice_code='1100' WHERE fpqqlsh=?", cut_serial(12));
         },
         2},
        {"the second taken away by the user",
         [](const ScratchFolder& cut) { remove_file(cut.path("导入文件/" + cut_file_name(12))); }, 1},
    };
    for (const auto& [done, after_the_cut, kept] : cases) {
        const ScratchFolder cut;
        // An earlier row of the same serial is no row of the run.
        cut.open().run("INSERT INTO invoice (fpqqlsh) VALUES (?)", cut_serial(14));
        for (const char* dir : {"备份文件", "历史备份文件", "历史回写文件"})
            make_folder(cut.path(dir));
        EXPECT_EXIT(write_until_cut(cut), testing::KilledBySignal(SIGKILL), "");
        ASSERT_EQ(cut.names("导入文件"), QStringList({cut_file_name(11), cut_file_name(12)})) << done;
        // Four rows of the run and the earlier one: the log is complete before the files are.
        ASSERT_EQ(cut.rows("SELECT count(*) FROM invoice"), QStringList("5")) << done;
        after_the_cut(cut);

        EXPECT_EQ(settle_cut_run(cut), cut_run_told(kept)) << done;
        // The earlier row has the lowest id and comes first, though its serial is the highest.
        // With kept = 1 the list is 14, 11; with kept = 2 it is 14, 11, 12.
        QStringList rows{cut_serial(14)};
        for (int djh = 11; djh < 11 + kept; ++djh)
            rows << cut_serial(djh);
        EXPECT_EQ(cut.rows("SELECT fpqqlsh FROM invoice ORDER BY id"), rows) << done;
        // Settling also closes the matter, so the user is told once.
        EXPECT_EQ(settle_cut_run(cut), std::nullopt) << done;
    }

    // A run that ends, or that fails and withdraws its rows itself, leaves nothing to settle.
    write(InvoiceType::electronic, three_documents);
    EXPECT_EQ(settle_cut_run(folder), std::nullopt);
    // The file of the run before has to make way for a folder of the same name, which preparing
    // does not remove and on which the next write fails.
    remove_file(folder.path("导入文件/" + three_names[1]));
    make_folder(folder.path("导入文件/" + three_names[1]));
    EXPECT_THAT(error_of([&] { write(InvoiceType::electronic, three_documents); }), Holds(three_names[1]));
    EXPECT_EQ(settle_cut_run(folder), std::nullopt);
}

TEST_F(ImportFiles, NoRequestAppearsIfTheLogCannotTakeIt)
{
    // Refuses the serial that ends in 2, the second of the three. In SQLite, RAISE(FAIL) undoes
    // nothing by itself, so the row of the first document is gone only if the run takes it back.
    folder.open().run("CREATE TRIGGER full BEFORE INSERT ON invoice WHEN new.fpqqlsh LIKE '%2' "
                      "BEGIN SELECT RAISE(FAIL, 'disk is full'); END");
    EXPECT_THAT(error_of([&] { write(InvoiceType::electronic, three_documents); }), Holds("disk is full"));
    EXPECT_EQ(folder.names("导入文件"), QStringList());
    EXPECT_EQ(folder.rows("SELECT id FROM invoice"), QStringList());
}

TEST_F(ImportFiles, SpecialLeviesAllowNoSecondLineAnywhereInTheList)
{
    const MainRow deduction = pens_with(&MainRow::kce, 5, "2");
    const MainRow reduced = pens_with(&MainRow::slv, 0.015_d, "3");
    const MainRow second = pens_with(&MainRow::xh, 2);
    // The rule looks at the whole list: a second line in an ordinary document is fine until a
    // special levy appears in another document. If both levies are there, the deduction is
    // reported, although the reduced rate stands before it in the list.
    const std::pair<std::vector<MainRow>, const char*> cases[] = {
        {{pens(), deduction, reduced}, "(nothing thrown)"},
        {{pens(), second}, "(nothing thrown)"},
        {{pens(), second, reduced, deduction}, "差额征税发票开具不应与其他项目混开。"},
        {{pens(), second, reduced}, "减按征收发票开具不应与其他项目混开。"},
    };
    for (const auto& c : cases)
        EXPECT_THAT(error_of<Refusal>([&] { check_single_line_rules(c.first); }), Holds(c.second));
}

TEST_F(ImportFiles, TheSummaryWarnsOfDroppedPricesAndOfDeductions)
{
    // The first pair of braces takes the sums. Four lines of 100 with a tax of 13 give 400, 52 and
    // 452, but count as three invoices.
    const QString head = "已生成xml文件，统计信息:\n{}\nxml文件位置：【导入文件】\n" + folder.import_dir() + '\n';
    EXPECT_EQ(import_files_summary(folder, three_documents, Settings()),
              fill(head, "发票数量：3\n金额合计：400.00\n税额合计：52.00\n价税合计：452.00"));
    // Both warnings at once, in this order: the settings drop price and quantity, and the line has
    // a deduction. The deduction of 5 does not change the sums.
    EXPECT_EQ(import_files_summary(folder, std::vector{pens_with(&MainRow::kce, 5)}, Settings({.keep_djsl = false})),
              fill(head, "发票数量：1\n金额合计：100.00\n税额合计：13.00\n价税合计：113.00") +
                  "【请注意本次生成的数据，未保留单价数量。】\n【注意本次带有扣除额，如果是误填，请删除扣除额】");
}

} // namespace
} // namespace teskar::test
