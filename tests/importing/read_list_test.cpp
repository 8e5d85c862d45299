/*
 * Drives the readers of the full and the simple sales list from a workbook on disk to the rows
 * they return or the Refusal they throw. A test gives its table as text with bars between the
 * cells; the fixture writes it into the template in a scratch folder and reads it under the
 * current config, and fields() turns chosen members into one string to compare. Warnings that do
 * not stop a read gather in the sink. Where a workbook must come from another program, Python or
 * LibreOffice writes it.
 */
#include "base/text.h"
#include "importing/read_list.h"
#include "support/recording_sink.h"
#include "support/sales_lists.h"
#include "support/scratch_folder.h"
#include "support/testing.h"

#include <algorithm>

namespace teskar::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::IsEmpty;

/// The named fields of each line, joined by "|"; the lines joined by ";".
QString fields(const std::vector<MainRow>& lines, const QString& names)
{
    QStringList texts;
    for (const MainRow& line : lines) {
        QStringList values;
        for (const QString& name : names.split(',')) {
            // The names must match main_fields exactly, with no blank after a comma, as the result
            // of the search is used untested.
            const MainField& field = *std::ranges::find(main_fields, name, &MainField::name);
            // A field points to either a text or a figure. A blank figure gives an empty text,
            // which keeps it apart from a figure of 0.
            values << (field.text                        ? line.*field.text
                       : (line.*field.figure).is_blank() ? ""
                                                         : (line.*field.figure).text());
        }
        texts << values.join('|');
    }
    return texts.join(';');
}

// Settings are built from config at each read, so a test can change config and read the same
// workbook again. The sink is never emptied and holds the messages of all reads in a test.
class ReadList : public testing::Test {
protected:
    std::vector<MainRow> read_full() { return read_full_list(folder, Settings(config), sink); }
    std::vector<MainRow> read_simple() { return read_simple_list(folder, Settings(config), sink); }

    std::vector<MainRow> full(const QString& table)
    {
        put_full_list(folder, table);
        return read_full();
    }
    std::vector<MainRow> simple(const QString& table)
    {
        put_simple_list(folder, table);
        return read_simple();
    }
    QString full_refusal(const QString& table)
    {
        return error_of<Refusal>([&] { full(table); });
    }

    ScratchFolder folder;
    Config config;
    RecordingSink sink;
};

TEST_F(ReadList, TakesEveryColumnOfAListThatAnotherProgramWrote)
{
    // The cover sheet in front shows that the list is found by its sheet name, and the blank
    // before each caption that captions are trimmed. A 28th column is ignored. The raw string
    // hands Python a backslash and an n inside the remark, followed by a real line break at its
    // end.
    run_python(R"(
import sys, xlwt
book = xlwt.Workbook()
book.add_sheet('封面')
sheet = book.add_sheet('完整模板')
line = [7, ' 甲\u3000公司 ', 'A1', 13800138000, '银行', '一\\n二\r\n', 9, 'a@b.cn', '简称', '*水果* 苹果', 1.5, '箱', '101',
        0, 3, '说明', '1,200', 11.3, '13%', '  ', 1 / 3, 12000, 1560, 13560.5, 1, 1.13, 0.1, 'ignored']
for row, cells in enumerate([[' ' + caption for caption in sys.argv[2].split(',')] + ['more'], line]):
    for column, cell in enumerate(cells):
        sheet.write(row, column, cell)
book.save(sys.argv[1])
)",
               {ListTemplate::full().path(folder), ListTemplate::full().head.join(',')});
    const auto lines = read_full();
    // The typed \n has become a line break and the real one at the end is gone. The telephone, a
    // number in the sheet, comes without a decimal part.
    EXPECT_EQ(fields(lines, "djh,gfmc,gfsh,gfdzdh,gfyhzh,bz,email,spbmjc"),
              "7|甲 公司|A1|13800138000|银行|一\n二|a@b.cn|简称");
    EXPECT_EQ(fields(lines, "spmc,ggxh,jldw,spbm,syyhzcbz,lslbz,yhzcsm"), "苹果|1.5|箱|101|0|3|说明");
    // The thousands comma and the percent sign are understood, a cell of blanks is a blank figure,
    // and 1/3 is kept to 12 decimal places.
    EXPECT_EQ(fields(lines, "sl,hsdj,slv,kce,dj,je,se,hsje,zk,hszk,zklv"),
              "1200|11.3|0.13||0.333333333333|12000|1560|13560.5|1|1.13|0.1");
    EXPECT_THAT(sink.messages, IsEmpty());
}

TEST_F(ReadList, RefusesAFileThatIsNotTheTemplate)
{
    const auto refusals = [&] {
        return QStringList{error_of<Refusal>([&] { read_full(); }), error_of<Refusal>([&] { read_simple(); })};
    };
    EXPECT_THAT(refusals(), testing::Each(Holds("excel文件不存在，请选择有效的excel文件。" + folder.root())));

    // One file is no workbook at all, the other a workbook whose sheet has no heading row.
    folder.put(ListTemplate::full().file_name, "no workbook");
    write_workbook(ListTemplate::simple().path(folder), {{"简易模板"}});
    EXPECT_THAT(
        refusals(),
        ElementsAre("模板格式不正确，请使用原始模板。",
                    "导入简易模板失败，请检查模板标题是否正确：\n商品名称,规格型号,计量单位,数量,单价,税率,金额："));

    auto short_of_a_column = blank_full_template();
    short_of_a_column[0].rows[0].pop_back();
    write_workbook(ListTemplate::full().path(folder), short_of_a_column);
    auto renamed = blank_simple_template();
    // A blank inside a caption is not forgiven, unlike one in front of it.
    renamed[0].rows[0][4] = "单 价";
    write_workbook(ListTemplate::simple().path(folder), renamed);
    EXPECT_THAT(
        refusals(),
        ElementsAre(
            AllOf(Holds("导入完整模板失败，请检查模板标题是否正确：\n单据号,购方名称,"), Holds(",折扣率\n-----\n")),
            "导入简易模板失败，请检查模板标题是否正确：\n商品名称,规格型号,计量单位,数量,单价,税率,金额\n"
            "-----\n可以从模板的“说明”页，复制第一行的标题。"));
}

TEST_F(ReadList, RefusesABadLineWithItsMessage)
{
    const std::pair<QString, QString> cases[] = {
        {"商品名称", "没有导入任何有效数据。请检查。"},
        {"商品名称|数量\n笔|12a", "完整/自定义模板的\"数量\"列，数字类型错误：“12a”\n请修改后，重新导入。"},
        {"商品名称|税率\n笔|免 税", "完整/自定义模板的\"税率\"列，数字类型错误：“免 税”\n请修改后，重新导入。"},
        {"商品名称|备注\n笔|" + QString("字").repeated(115) + "\\n",
         "导入失败。\n原因：备注超过限定的长度230字节，请删减后再导入。\n备注内容：\n" + QString("字").repeated(115) +
             "\n"},
        {"商品名称|扣除额|折扣率\n笔|100|0.1", "【导入失败】如果填了扣除额，则折扣必须为0。"},
        {"商品名称|购方税号\n笔|91-1", "税号91-1的内容不正确，税号必须是字母或数字。"},
        {"商品名称|优惠政策标识\n笔|2", "优惠政策标识2内容不正确，可选范围【空，0,1】"},
        {"商品名称|税率|零税率标识\n笔|7|3\n笔|13|4", "零税率标识4内容不正确，可选范围（空,0,1,2,3）"},
        {"商品名称|税率\n笔|", "税率“”填写不正确，或未填写，请检查。"},
        {"商品名称|税率\n笔|1", "导入失败。原因：模板中第1行税率:1.0不合法。"},
        {"商品名称|税率\n笔|13\n|13\n笔|7", "导入失败。原因：模板中第2行税率:0.07不合法。"},
    };
    for (const auto& [table, message] : cases)
        EXPECT_EQ(full_refusal(table), message);
}

TEST_F(ReadList, TestsDeductionsAndTheReducedLevyAgainstTheSettings)
{
    const QString deduction = "商品名称|税率|扣除额|折扣\n房|0.05|100|0\n";
    const QString reduced_levy = "商品名称|税率\n房|1.5";
    // 1.5 is read as 1.5%, which the default settings refuse because they split and add up
    // invoices; turning is_cflj off lets it through.
    EXPECT_EQ(full_refusal(reduced_levy),
              "1.5%税率的减按征收，则自动拆分累加，必须设置为：不勾选。\n如果是税率填写错误，请修改模板中的税率。");

    config.is_cflj = false;
    EXPECT_EQ(fields(full(reduced_levy), "slv"), "0.015");
    EXPECT_EQ(fields(full(deduction), "kce"), "100");

    config.djlx = PriceType::tax_exclusive;
    // The deduction is on the first line, the rate and the discount that clash with it on the
    // second: the test looks at the list as a whole and gathers every clash into one message.
    EXPECT_EQ(full_refusal(deduction + "笔|1.5%|0|-5"), "模板中包含扣除额，则单价类型必须设置为：含税。\n"
                                                        "模板中包含扣除额，则税率不能是0.015。\n"
                                                        "模板中包含扣除额，则折扣必须为0。\n"
                                                        "如果是误填到“扣除额”列，请先清空“扣除额”列的内容。");
}

TEST_F(ReadList, DropsCategoriesAndWarnsOnceOfNamelessRows)
{
    // A category is what stands between a leading star and the next one. "*a*b*c" keeps "b*c", a
    // lone leading star just goes, and stars further in stay. "*水果*" has nothing left and is
    // dropped like the empty row.
    const QString table = "商品名称|税率\n*苹果|0\n*水果*|0\n|\n*a*b*c|0\n梨*2*|0";
    const auto lines = full(table);
    EXPECT_EQ(fields(lines, "spmc"), "苹果;b*c;梨*2*");
    // Numbers count the rows kept, not the rows of the sheet.
    EXPECT_EQ(lines.back().id, 3);
    EXPECT_EQ(fields(simple(table), "spmc"), "苹果;b*c;梨*2*");
    // Two rows were dropped and the table was read twice, yet the sink holds a single warning.
    EXPECT_THAT(sink.texts(), ElementsAre("已删除商品名称为空的行，注意检查数据是否完整。"));
}

TEST_F(ReadList, CutsTextsToWhatTheInvoicingSoftwareTakes)
{
    const struct {
        InvoiceType kplx;
        Software kprj;
        std::vector<int> bytes;
    } cases[] = {{InvoiceType::paper, Software::hangxin, {100, 92, 40, 32}},
                 {InvoiceType::paper_purchase, Software::ukey, {100, 92, 36, 32}},
                 {InvoiceType::electronic, Software::hangxin, {100, 90, 40, 20}},
                 {InvoiceType::electronic_purchase, Software::baiwang, {100, 90, 36, 20}},
                 {InvoiceType::platform_purchase, Software::baiwang, {200, 100, 40, 22}}};
    // Each text is 120 characters or 240 bytes, beyond the largest limit of 200, so every limit
    // shows. One workbook serves all the settings.
    put_full_list(folder,
                  fill("购方银行账号|商品名称|规格型号|计量单位|优惠政策标识|零税率标识|税率\n{0}|{0}|{0}|{0}|10|无|0",
                       QString("字").repeated(120)));
    // The bytes are those of the bank account, goods name, specification and unit, in this order.
    for (const auto& [kplx, kprj, bytes] : cases) {
        config.kplx = kplx;
        config.kprj = kprj;
        const MainRow line = read_full().front();
        EXPECT_EQ((std::vector{my_len(line.gfyhzh), my_len(line.spmc), my_len(line.ggxh), my_len(line.jldw)}), bytes);
        // The flag "10" is cut to its first character, and "无" for the zero rate becomes blank.
        EXPECT_EQ(fields({line}, "syyhzcbz,lslbz"), "1|");
    }

    // 114 characters and two line breaks make 228 + 2 = 230 bytes, just within the limit. Typed
    // breaks at the end survive, as trimming comes before they are turned into real ones.
    const QString words = QString("字").repeated(114);
    EXPECT_EQ(full("商品名称|税率|备注\n笔|0|" + words + "\\n\\n").front().bz, words + "\n\n");
}

TEST_F(ReadList, GivesRatesTheirStoredFormAndFlags)
{
    const QString table = "商品名称|税率|优惠政策标识|零税率标识|优惠政策说明\n笔|13\n笔|免税|0|3|旧\n笔|0.01|0|3|旧";
    const QString simple_table = "商品名称|税率\n笔|13\n笔|\u200b免税\n笔|0.01";
    const QString names = "slv,syyhzcbz,lslbz,yhzcsm";
    // An exempt line gets its flags from the rate, over whatever the columns say. At 0.01 the
    // first flag is set and the other two fields are emptied.
    EXPECT_EQ(fields(full(table), names), "0.13|||;0|1|1|免税;0.01|1||");
    EXPECT_EQ(fields(simple(simple_table), names), "0.13|||;0|1|1|免税;0.01|1||");

    // With this software the full list keeps the columns' own flags at 0.01, while exempt lines
    // are still overruled.
    config.kprj = Software::baiwang;
    EXPECT_EQ(fields(full(table), names), "0.13|||;0|1|1|免税;0.01|0|3|旧");

    // Rates are now to be matched later, so each becomes 0 and none is refused, neither the 7 nor
    // the unreadable "七". The full list still marks exempt lines; the simple one sets no flags.
    config.is_match_slv = true;
    EXPECT_EQ(fields(full(table + "\n笔|7"), names), "0|||;0|1|1|免税;0|0|3|旧;0|||");
    EXPECT_EQ(fields(simple(simple_table + "\n笔|七"), names), "0|||;0|||;0|||;0|||");
}

TEST_F(ReadList, FillsTheBuyerDownButNeitherMailNorRemark)
{
    const auto lines = full("商品名称|税率|单据号|购方名称|购方税号|购方地址电话|购方银行账号|邮箱|备注\n"
                            "笔|0\n笔|0|1|甲|A|路|行|a@b.cn|注\n笔|0|||B\n笔|0");
    // The first line has no buyer above it and stays blank. A line without a buyer's name takes
    // all four buyer fields from above, even over its own tax number B. The document number is not
    // filled down either.
    EXPECT_EQ(fields(lines, "djh,gfmc,gfsh,gfdzdh,gfyhzh,email,bz"),
              "||||||;1|甲|A|路|行|a@b.cn|注;|甲|A|路|行||;|甲|A|路|行||");
}

TEST_F(ReadList, PutsTheSimpleTemplatesPricesWhereThePriceTypeSays)
{
    const QString table = "商品名称|规格型号|计量单位|数量|单价|税率|金额\n笔|红|支|3|10.5|0.015|31.5";
    const QString names = "djh,spmc,ggxh,jldw,sl,slv,hsdj,hsje,dj,je";
    // The document number is 1 although the template has no such column. The rate 0.015 passes
    // under the default settings, which refuse it in a full list.
    EXPECT_EQ(fields(simple(table), names), "1|笔|红|支|3|0.015|10.5|31.5||");
    config.djlx = PriceType::tax_exclusive;
    EXPECT_EQ(fields(simple(table), names), "1|笔|红|支|3|0.015|||10.5|31.5");

    EXPECT_EQ(error_of<Refusal>([&] { simple("商品名称|金额\n笔|abc"); }),
              "简易模板的\"金额\"列，数字类型错误：“abc”。\n请修改后，重新导入。");
}

TEST_F(ReadList, ReadsASimpleTemplatesRateTextAsAPlainNumber)
{
    const auto with_rate = [&](const QString& text) {
        auto sheets = blank_simple_template();
        // The rate goes in as a text cell, the sixth of the row, since a number cell would not
        // reach the parsing of text.
        sheets[0].rows.push_back({"笔", {}, {}, {}, {}, text});
        write_workbook(ListTemplate::simple().path(folder), sheets);
        return read_simple();
    };
    // Full-width digits, single underscores between digits and exponents are accepted; 1.3e1 is 13
    // and so becomes 0.13.
    for (const char* text : {" 13 ", "0.130", "１３", "1_3", "+1.3e1"})
        EXPECT_EQ(fields(with_rate(text), "slv"), "0.13") << text;
    // A percent sign is refused here, though the full list takes "13%".
    for (const char* text : {"13%", "1,3", "1__3", "_13"})
        EXPECT_EQ(error_of<Refusal>([&] { with_rate(text); }), fill("税率“{}”填写不正确，或未填写，请检查。", text));
    // These do parse as numbers, 1e999 by overflowing to infinity, and so fail the later test for
    // legal rates with its other message.
    const std::pair<QString, QString> illegal[] = {{"NaN", "nan"}, {"-Infinity", "-inf"}, {"1e999", "inf"}};
    for (const auto& one : illegal)
        EXPECT_EQ(error_of<Refusal>([&] { with_rate(one.first); }),
                  fill("导入失败。原因：模板中第1行税率:{}不合法。", one.second));
}

TEST_F(ReadList, TakesTheResultsOfFormulasThatLibreOfficeSaved)
{
    // The same figures typed in serve as the measure. In doubles 3 times 1.1 is
    // 3.3000000000000003, and it must still read as the typed 3.3.
    const auto plain = full("商品名称|数量|含税单价|税率|含税金额\n笔|3|1.1|0.13|3.3\n纸|7|135.6|0.13|949.2");
    const QString path = ListTemplate::full().path(folder);
    const QString draft = folder.path("draft/" + ListTemplate::full().file_name + 'x');
    make_folder(folder.path("draft"));
    run_python(R"(
import sys, openpyxl, xlrd
source = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
book = openpyxl.Workbook()
book.active.title = source.name
for row in range(source.nrows):
    book.active.append([cell or None for cell in source.row_values(row)])
for row in (2, 3):
    book.active[f'X{row}'] = f'=Q{row}*R{row}'
book.save(sys.argv[2])
)",
               {path, draft});
    // Without this a failed conversion would leave the typed list in place and the test would pass
    // on it.
    remove_file(path);
    // A profile of its own keeps the conversion apart from any LibreOffice already running for the
    // user.
    run_program("soffice", {"-env:UserInstallation=file://" + folder.path("office"), "--headless", "--convert-to",
                            "xls", "--outdir", folder.root(), draft});

    const QString names = "spmc,sl,hsdj,slv,hsje";
    EXPECT_EQ(fields(read_full(), names), fields(plain, names));
}

TEST_F(ReadList, RefusesAFormulaWhoseResultTheFileDoesNotKeep)
{
    // openpyxl writes formulas without working them out.
    const auto with_formulas = [&](const ListTemplate& list, const QString& cells) {
        run_python(R"(
import sys, openpyxl, xlrd
source = xlrd.open_workbook(sys.argv[1]).sheet_by_name(sys.argv[2])
book = openpyxl.Workbook()
book.active.title = source.name
for row in range(source.nrows):
    book.active.append([cell if cell != '' else None for cell in source.row_values(row)])
for cell in sys.argv[3].split(','):
    book.active[cell] = '=1+1'
book.save(sys.argv[1])
)",
                   {list.path(folder), list.sheet_name, cells});
    };
    const QString table = "商品名称|数量|含税单价|税率|金额|折扣\n笔|3|1.1|0.13|3.3|\n纸|7|1.2|0.13|8.4|";
    // The row named is that of the sheet, with the heading as row 1. Of two formulas the upper one
    // is reported, so S2 comes before J3; AB2 lies past the last column, AA, and does not count.
    const struct {
        const char* cells;
        const char* column;
        int row;
    } cases[] = {{"Y3", "折扣", 3}, {"AB2,Q3", "数量", 3}, {"S2,J3", "税率", 2}, {"A2", "单据号", 2}};
    for (const auto& [cells, column, row] : cases) {
        // Put anew each time, so that no formula of the case before is left.
        put_full_list(folder, table);
        with_formulas(ListTemplate::full(), cells);
        EXPECT_EQ(error_of<Refusal>([&] { read_full(); }),
                  fill("“{}”列第{}行是公式，但文件中没有保存它的计算结果，无法读取。\n"
                       "请用Excel或WPS打开文件，保存后再导入。",
                       column, row))
            << cells;
    }

    put_full_list(folder, table);
    with_formulas(ListTemplate::full(), "AB2,AC3");
    EXPECT_EQ(fields(read_full(), "spmc,zk"), "笔|;纸|") << "beyond the list's columns";

    put_simple_list(folder, "商品名称|数量|单价|税率|金额\n笔|3|1.1|0.13|3.3");
    with_formulas(ListTemplate::simple(), "G2");
    EXPECT_THAT(error_of<Refusal>([&] { read_simple(); }), Holds("“金额”列第2行是公式"));
}

} // namespace
} // namespace teskar::test
