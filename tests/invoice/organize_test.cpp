/*
 * Drives organize_data from start to end on a scratch database, with a fake clock, a recording
 * sink, a replaceable smart coder and a clipboard that is only a string. A test sets config and
 * library rows, runs a list, and then compares the returned message, the messages sent on the way
 * and the rows stored in main. Lines pass through library lookups, calculation, optional merging
 * and splitting, and tax repair before they are stored. The last part feeds random lists through
 * all combinations of software and price type and checks rules that must hold for any result.
 */
#include "base/files.h"
#include "base/gbk.h"
#include "base/text.h"
#include "invoice/calculate.h"
#include "invoice/document_sums.h"
#include "invoice/organize.h"
#include "invoice/split.h"
#include "invoice/tax_repair.h"
#include "line_notation.h"
#include "support/fake_clock.h"
#include "support/recording_sink.h"
#include "support/scratch_folder.h"

#include <random>

namespace teskar::test {
namespace {

using Code = WorkerMessage::Code;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto pens = "1060401000000000000";
// Every list given to run starts from this line. The notation is read from left to right, so a
// later item replaces an earlier one, and "gfmc=" blanks the buyer.
constexpr auto plain_line = "gfmc=甲 spmc=笔 spbm=1060401 sl=1 hsdj=113";

// The folder must be declared before the database that is opened in it. By the time the
// constructor body inserts the goods codes, both exist.
class Organize : public testing::Test {
protected:
    Organize()
    {
        db.run("INSERT INTO spbmall (spbm,spbmjc,zzssl) VALUES ('1060401000000000000','文具','13%'),"
               "('1070101990000000000','石油制品','9%、13%'),('1020000000000000000','稀土矿','13%'),"
               "('3040000000000000000',NULL,NULL),('3050000000000000000','租赁','1.5%')");
    }

    WorkerMessage organize(std::vector<MainRow> lines)
    {
        // Cleared for each run, so a test that runs several lists sees only the messages of the
        // latest.
        sink.messages.clear();
        return organize_data(std::move(lines), job(), sink);
    }
    WorkerMessage run(const QStringList& notations) { return organize(lines_of(notations, plain_line)); }

    ListJob job()
    {
        // Settings are built from config at each call, so a test can change config between two
        // runs.
        return {Settings(config), folder, clock, smart_coder, [this](const QString& text) { clipboard = text; }};
    }
    QStringList stored(const QString& columns) { return folder.rows("SELECT " + columns + " FROM main"); }

    ScratchFolder folder;
    Database db = folder.open();
    FakeClock clock;
    Config config;
    SmartCoder smart_coder;
    RecordingSink sink;
    QString clipboard;
};

TEST_F(Organize, StoresTheSameDocumentsFromMemoryAndFromTheTable)
{
    // The 2000 pieces of 100.00 net do not fit into one document. 999 of them join the first one
    // beside the 26.55, another 999 fill the second, and 2 remain for the third. The first
    // document carries both remarks, joined by a semicolon.
    const auto lines = lines_of({"sl=3 hsdj=10.00 bz=一", "gfmc= sl=2000 bz=二", "gfmc=乙 hszk=11.30"}, plain_line);
    EXPECT_EQ(organize(lines), (WorkerMessage{Code::succeeded, "organize_data is over,time use:0"}));
    EXPECT_THAT(sink.messages, IsEmpty());
    EXPECT_THAT(stored("djh,xh,gfmc,bz,spbmjc,sl,se,hsje,zk"),
                ElementsAre("1|1|甲|一;二|文具|3|3.45|30|0", "1|2|甲|一;二|文具|999|12987|112887|0",
                            "2|1|甲|二|文具|999|12987|112887|0", "3|1|甲|二|文具|2|26|226|0",
                            "4|1|乙||文具|1|13|113|10"));
    EXPECT_EQ(stored("dj").front(), "8.849557522123893805");

    const QStringList from_memory = stored("*");
    // The same list is now written to main and read back from there, so the run replaces the very
    // table its input came from. All columns must come out as before.
    write_main(db, lines);
    EXPECT_EQ(organize(read_main(db)).code, Code::succeeded);
    EXPECT_EQ(stored("*"), from_memory);
}

TEST_F(Organize, PricesElectronicInvoicesAsBaiwangDoes)
{
    config = config_of("航信 电子");
    run({"sl=3 hsdj=10.00"});
    // The price shows which way was taken: 8.85 comes from the rounded 26.55, where a paper
    // invoice of 航信 has 8.849557522123893805.
    EXPECT_THAT(stored("je,dj"), ElementsAre("26.55|8.850000000000000000"));
}

TEST_F(Organize, MergesAndThenRenumbersTheLines)
{
    config.is_djhb = true;
    run({"djh=1", "djh=1 spmc=纸", "djh=2 sl=2", "djh=2 spmc=墨"});
    // 笔 of the second document moves up into the first. 墨 is then the only line left there and
    // gets xh 1 instead of 2.
    EXPECT_THAT(stored("djh,xh,spmc,sl,hsje"), ElementsAre("1|1|笔|3|339", "1|2|纸|1|113", "2|1|墨|1|113"));
}

TEST_F(Organize, MergesAtAsManyDigitsAsThePricesHave)
{
    // 400 stands for merge digits stored before the window refused them.
    const struct {
        int hbsw;
        const char* price;
        const char* other;
        const char* stored;
    } cases[] = {
        {27, "0.5", "0.50", "2|1"},
        {27, "11.30", "11.3", "2|22.6"},
        {26, "113", "113.00", "2|226"},
        {27, "12345.6789", "12345.6789000", "2|24691.36"},
        {27, "1.000001", "1", "1|1;1|1"},
        {400, "113", "113", "2|226"},
        {400, "0.123456789012345678901234567", "0.123456789012345678901234567", "2|0.25"},
        {0, "2.5", "2.6", "2|6"},
    };
    // Equal prices must meet whatever zeros they are written with, and 1.000001 must stay apart
    // from 1 at 27 digits. A price with digits before the point cannot hold 27 decimals within the
    // 28 digits that figures carry, yet such runs have to succeed. At 0 digits 2.5 and 2.6 both
    // become 3, which makes 6 for two pieces.
    config.is_djhb = true;
    for (const auto& [hbsw, price, other, stored_lines] : cases) {
        config.hbsw = hbsw;
        EXPECT_EQ(run({fill("djh=1 hsdj={}", price), fill("djh=2 hsdj={}", other)}).code, Code::succeeded)
            << hbsw << ' ' << price;
        EXPECT_EQ(stored("sl,hsje").join(';'), stored_lines) << hbsw << ' ' << price;
    }
}

TEST_F(Organize, StopsWithoutTouchingTheTables)
{
    // Without a quantity there is nothing to split, so this line is refused while splitting is on.
    // Further down, with splitting off, the same line is accepted.
    const QStringList amount_only{"sl= hsdj= hsje=113"};
    EXPECT_THAT(run(amount_only).text, Holds("【参数错误】"));

    config.is_cflj = false;
    // The number reported is the first one that comes back after another document, here 2,
    // although 1 is repeated as well.
    EXPECT_EQ(run({"djh=1", "djh=2", "djh=3", "djh=2", "djh=1"}),
              (WorkerMessage{Code::ended, "导入失败。\n原因：在模板中，存在重复的单据号:2。\n请检查修改。"}));
    // An amount too large to work with ends in a message with a traceback. No exception leaves
    // organize_data.
    EXPECT_THAT(run({"hsdj=20000000000"}).text, Holds("organize_data error:traceback:\n"));
    EXPECT_THAT(stored("*"), IsEmpty());

    EXPECT_EQ(run(amount_only).code, Code::succeeded);
    // With shadow gone the new list cannot be stored completely. The row of the run before must
    // still be in main, so replacing the tables happens as a whole or not at all.
    db.run("DROP TABLE shadow");
    EXPECT_EQ(run({"", ""}).code, Code::ended);
    EXPECT_THAT(stored("sl"), ElementsAre("0"));
}

TEST_F(Organize, SaysSoIfAnotherProgramHoldsTheDatabase)
{
    Database other = folder.open();
    // The lock belongs to a second connection and lasts until the end of the test.
    other.run("BEGIN EXCLUSIVE");
    const WorkerMessage ended = run({""});
    EXPECT_EQ(ended.code, Code::ended);
    EXPECT_EQ(ended.text, "导入失败：数据库正被其他程序占用（database is locked），清单未导入。\n"
                          "请关闭占用数据库的程序后，再次导入。");
}

TEST_F(Organize, TakesBuyersFromTheCustomerLibrary)
{
    db.run("INSERT INTO khbm (gfmc,gfsh,gfdzdh,gfyhzh,email) VALUES ('甲','','北京','工行',NULL)");
    const QString buyer = "gfmc,gfdzdh,gfyhzh,email";

    // The current customer stands in for a blank buyer. The library fills in address and bank, but
    // its missing email does not wipe out the one in the list.
    config.current_gfmc = "甲";
    run({"gfmc= email=a@b"});
    EXPECT_THAT(stored(buyer), ElementsAre("甲|北京|工行|a@b"));

    // A customer unknown to the library gives only the name, and the line keeps its own address.
    config.current_gfmc = "丙";
    run({"gfmc= gfdzdh=上海"});
    EXPECT_THAT(stored(buyer), ElementsAre("丙|上海||"));

    // Matching by name is stricter: a known buyer is taken over entirely, so the old address is
    // replaced and the email becomes blank. An unknown buyer stays as the list has it.
    config.is_match_gfxx = true;
    run({"gfdzdh=旧址 email=a@b", "gfmc=乙 gfdzdh=上海"});
    EXPECT_THAT(stored(buyer), ElementsAre("甲|北京|工行|", "乙|上海||"));

    // A library that cannot be read costs only a notice, and the list is still stored.
    db.run("DROP TABLE khbm");
    EXPECT_EQ(run({""}).code, Code::succeeded);
    EXPECT_THAT(sink.texts(), ElementsAre("没有成功匹配购方信息。"));
}

TEST_F(Organize, WarnsOfTheFirstTenSuspiciousTaxNumbers)
{
    // The first three have lengths that the message itself calls reasonable, so they are suspected
    // for their content. With the nine short ones there are twelve, two more than the warning
    // shows.
    QStringList suspicious{"110101199003070000", "91350100M000100Y44", "123456789012345"};
    for (int i = 0; i < 9; ++i)
        suspicious << QString::number(i);
    QStringList list{"", "gfsh=91350100M000100Y43", "gfsh=11010519491231002X"};
    // Each number occurs on two lines but may be named only once.
    for (const QString& gfsh : suspicious)
        list << "gfsh=" + gfsh << "gfsh=" + gfsh;

    EXPECT_EQ(run(list).code, Code::succeeded);
    EXPECT_THAT(
        sink.texts(),
        ElementsAre("税号长度不正确，或填写错误。\n合理的长度范围为：(0, 15, 17, 18, 20)。\n\n部分错误的税号如下：\n" +
                    suspicious.mid(0, 10).join('\n') + "\n如果税号检查正确，可忽略此提示。"));
}

TEST_F(Organize, HandsTheGoodsWithoutACodeToTheUser)
{
    config.is_match_spbm = true;
    // The names cover each way to lack a code: 墨 is in the library without one, 新 and the numbered
    // goods are not in it, and 错 brings a code that spbmall does not know. 纸 is found and must not
    // be reported.
    db.run("INSERT INTO spbm (spmc,spbm) VALUES ('纸',?),('墨','')", pens);
    QStringList list{"spmc=纸 spbm=", "spmc=墨 spbm=", "spmc=新 spbm=", "spmc=新 spbm=", "spmc=错 spbm=999"};
    for (int i = 0; i < 9; ++i)
        list << fill("spmc=货{} spbm=", i);

    const WorkerMessage outcome = run(list);
    EXPECT_EQ(outcome.code, Code::ended);
    // The message stops after ten names, while the clipboard and the file hold all twelve. The
    // code 999 is quoted as filled up with zeros to 19 digits.
    EXPECT_EQ(outcome.text.section("如下：\n", -1),
              "墨,\n新\n错,9990000000000000000\n货0\n货1\n货2\n货3\n货4\n货5\n货6");
    EXPECT_EQ(clipboard, "墨\n新\n错\n货0\n货1\n货2\n货3\n货4\n货5\n货6\n货7\n货8");
    EXPECT_EQ(read_bytes(folder.path("新商品名称.txt")), encode_gbk(clipboard + '\n').replace("\n", "\r\n"));
    // New names are entered in the library so that the user can code them there. 错 is not entered.
    EXPECT_THAT(folder.rows("SELECT spmc FROM spbm WHERE spmc NOT LIKE '货%' ORDER BY id"),
                ElementsAre("纸", "墨", "新"));
}

TEST_F(Organize, AsksSmartCodingOnlyForTheNamesWithoutACode)
{
    config.is_match_spbm = true;
    std::vector<QStringList> questions;
    smart_coder = [&](const QStringList& names) {
        questions.push_back(names);
        // The fake clock moves on by 3.7 seconds during the question, and the closing message
        // counts whole seconds, hence 3.
        clock.pause(std::chrono::milliseconds(3700));
        return SmartCodes{"98", {{"1070101010100000000", "汽油"}}};
    };
    const QStringList list{"", "spmc=汽油 spbm="};

    EXPECT_EQ(run(list).text, "organize_data is over,time use:3");
    EXPECT_THAT(sink.messages, ElementsAre(WorkerMessage{Code::quota, "98"}));
    // The answer 1070101010100000000 is not stored as it came. Both the list and the library get
    // 1070101990000000000, which spbmall holds.
    EXPECT_THAT(stored("spbm"), ElementsAre(pens, "1070101990000000000"));
    EXPECT_THAT(folder.rows("SELECT spmc,spbm FROM spbm"), ElementsAre("汽油|1070101990000000000"));

    // The second run finds the code in the library, so the coder is not asked again and the log
    // still holds one question.
    EXPECT_EQ(run(list).code, Code::succeeded);
    EXPECT_THAT(questions, ElementsAre(QStringList{"汽油"}));
}

TEST_F(Organize, GivesASmartCodeOnlyToGoodsThatStillHaveNone)
{
    config.is_match_spbm = true;
    // The update can only take effect if the new names are already in the library when the
    // question is asked. The code set by the user then wins over the answer for the same goods, in
    // the library and in the stored list.
    smart_coder = [&](const QStringList&) {
        // Meanwhile the user codes one of them on the goods-code tab.
        folder.open().run("UPDATE spbm SET spbm = '1060401' WHERE spmc = '笔记本'");
        return SmartCodes{"98", {{"1070101990000000000", "笔记本"}, {"1060401", "墨盒"}}};
    };
    EXPECT_EQ(run({"spmc=笔记本 spbm=", "spmc=墨盒 spbm="}).code, Code::succeeded);
    EXPECT_THAT(stored("spbm"), ElementsAre(pens, pens));
    EXPECT_THAT(folder.rows("SELECT spmc,spbm,spbmjc FROM spbm ORDER BY id"),
                ElementsAre(fill("笔记本|{}|文具", pens), fill("墨盒|{}|文具", pens)));
}

TEST_F(Organize, TakesRatesFromTheLibrary)
{
    config.is_match_slv = true;
    // The library holds two usable forms, a number and 免税, and two wrong ones: 13% is read as
    // 13.0, and 0.17 is no valid rate.
    db.run("INSERT INTO spbm (spmc,slv) VALUES ('笔','0.09'),('菜','免税'),('饭','0.01'),('错','13%'),('误','0.17')");
    const QStringList list{"slv=", "spmc=菜", "spmc=饭 lslbz=3"};
    const QString rate = "slv,syyhzcbz,lslbz,yhzcsm";

    run(list);
    // 免税 becomes rate 0 with its marks. The 0.01 of 饭 is also stored as 0 with syyhzcbz 1 here,
    // but keeps its rate and its lslbz of 3 on the platform.
    EXPECT_THAT(stored(rate), ElementsAre("0.09|||", "0|1|1|免税", "0|1||"));
    config.kplx = InvoiceType::platform_ordinary;
    run(list);
    EXPECT_EQ(stored(rate).last(), "0.01||3|");

    // Each wrong rate is named once, though 错 stands in the list twice. 新 is entered in the
    // library with a blank rate, and the next run is refused for it.
    EXPECT_EQ(run({"spmc=错", "spmc=新", "spmc=误", "spmc=错"}).text,
              "商品编码界面，存在错误的税率，请修改。\n13.0,0.17");
    EXPECT_THAT(folder.rows("SELECT slv FROM spbm WHERE spmc='新'"), ElementsAre(""));
    EXPECT_THAT(run({"spmc=新"}).text, Holds("部分税率为空"));
}

TEST_F(Organize, TakesNoUnreadableLibraryRateForZero)
{
    config.is_match_slv = true;
    // Both spellings of zero are accepted. The other three must not slip through as 0 and are
    // quoted as typed, so the comma inside 0,13 belongs to the value.
    db.run("INSERT INTO spbm (spmc,slv) VALUES ('a','0'),('b','0.00%'),('c','十三'),('d','0,13'),('e','０.１３')");
    EXPECT_EQ(run({"spmc=a", "spmc=b", "spmc=c", "spmc=d", "spmc=e"}).text,
              "商品编码界面，存在错误的税率，请修改。\n十三,0,13,０.１３");
}

TEST_F(Organize, MarksMineralsAndOnThePlatformRatesThatDoNotFit)
{
    // Short codes find their goods too: 1070199 and 10701 both lead to 石油制品. The mineral mark
    // depends on the goods alone.
    const QStringList list{"slv=0.09", "slv=0.03", "spbm=1070199 slv=0.09", "spbm=10701 slv=0.06", "spbm=102 slv=0.09",
                           "spbm=304", "spbm=305"};
    run(list);
    EXPECT_THAT(stored("spbmjc"),
                ElementsAre("文具", "文具", "石油制品", "石油制品", "【矿产】【稀土】稀土矿", "", "租赁"));
    EXPECT_THAT(sink.texts(), ElementsAre(Holds("【矿产/稀土】")));

    // On the platform a rate must be among those of its goods. 0.09 fits "9%、13%" and 0.06 does
    // not. 0.03 passes for goods at 13%, and goods without a known rate are not marked.
    config.kplx = InvoiceType::platform_special;
    run(list);
    EXPECT_THAT(stored("spbmjc"),
                ElementsAre("【税率和编码不匹配】文具", "文具", "石油制品", "【税率和编码不匹配】石油制品",
                            "【矿产】【稀土】【税率和编码不匹配】稀土矿", "", "【税率和编码不匹配】租赁"));
    EXPECT_THAT(sink.texts(), ElementsAre(Holds("商品编码和税率不一致"), Holds("【矿产/稀土】")));
}

/// A few documents of mixed lines. Some hold a long run of one line, whose cent of tax difference adds up.
std::vector<MainRow> random_list(std::mt19937& random)
{
    const Decimal rates[] = {0, 0.01_d, 0.03_d, 0.06_d, 0.09_d, 0.13_d};
    std::vector<MainRow> lines;
    for (int document = 1; document <= 3; ++document) {
        const QString common = fill("{} djh={}", plain_line, document);
        if (random() % 2)
            lines.insert(lines.end(), 110 + random() % 100, line_of(common + " hsdj=100 dj=88.50"));
        for (auto n = 1 + random() % 25; n > 0; --n) {
            MainRow line = line_of(common);
            // One quantity in four or so is counted in eighths, such as 0.375, to bring in amounts
            // that do not end on whole cents.
            line.sl = Decimal(1 + random() % 400) / (random() % 4 ? 1 : 8);
            // Both prices are set to the same figure, so the list can be used with either price
            // type.
            line.dj = line.hsdj = Decimal(10 + random() % (random() % 4 ? 500 : 90000)) / 100;
            line.slv = rates[random() % std::size(rates)];
            // A line is made negative only if it has no discount, since a discount on a negative
            // line would be refused.
            if (random() % 6 == 0)
                line.zklv = Decimal(1 + random() % 50) / 100;
            else if (random() % 20 == 0)
                line.sl = -1;
            lines.push_back(line);
        }
    }
    return lines;
}

std::vector<Decimal> document_totals(std::span<const MainRow> lines)
{
    std::vector<Decimal> totals;
    for (const auto document : documents_of(lines)) {
        totals.emplace_back();
        for (const MainRow& line : document)
            totals.back() += line.hsje;
    }
    return totals;
}

// Follows the same path as organize_data but without merging and tax repair. Figures are brought
// to their stored form before splitting, so that the totals can be compared with those read from
// the table.
std::vector<MainRow> unrepaired(std::vector<MainRow> lines, const Settings& settings)
{
    calculate(lines, settings);
    for (MainRow& line : lines)
        line = as_stored(line);
    return settings.is_cflj ? chaifen(lines, SplitRules(settings)) : lines;
}

class OrganizeRandomLists : public Organize, public testing::WithParamInterface<std::tuple<Software, PriceType>> {};

TEST_P(OrganizeRandomLists, EndInSoundDocuments)
{
    std::tie(config.kprj, config.djlx) = GetParam();
    for (unsigned seed = 0; seed < 24; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        config.is_cflj = seed % 2;
        // Merging happens for seeds 1, 7, 13 and 19. These are odd, so it is always combined with
        // splitting.
        config.is_djhb = seed % 6 == 1;
        config.djsf = static_cast<PriceMethod>(random() % 3);
        const std::vector<MainRow> list = random_list(random);

        const WorkerMessage outcome = organize(list);
        ASSERT_EQ(outcome.code, Code::succeeded) << outcome.text;
        // The final message is returned, so none may also arrive through the sink.
        EXPECT_TRUE(std::ranges::none_of(sink.messages, &WorkerMessage::is_final));
        EXPECT_EQ(folder.rows("SELECT * FROM shadow"), stored("*"));

        const std::vector<MainRow> lines = read_main(db);
        // Holds exactly for each stored line, with no cent of tolerance.
        for (const MainRow& line : lines)
            ASSERT_EQ(my_round(line.je) + line.se, line.hsje) << line.id;
        for (const auto document : documents_of(lines))
            EXPECT_LE(tax_difference(document).abs(), config.kprj == Software::hangxin ? 1.27_d : 1.12_d);
        // Tax repair may move cents between amount and tax but must leave each document's total
        // alone. Merged lists are left out because unrepaired does not merge.
        if (!config.is_djhb && sink.messages.empty()) {
            EXPECT_EQ(document_totals(lines), document_totals(unrepaired(list, Settings(config))));
        }
    }
}

// Three kinds of software and two price types give six runs of 24 seeds each.
INSTANTIATE_TEST_SUITE_P(EverySetting, OrganizeRandomLists,
                         testing::Combine(testing::Values(Software::hangxin, Software::baiwang, Software::ukey),
                                          testing::Values(PriceType::tax_inclusive, PriceType::tax_exclusive)));

} // namespace
} // namespace teskar::test
