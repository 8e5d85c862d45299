/*
 * Checks how result and request files are read and compared, without running a job. Most tests are
 * tables: a good text is changed in one place or encoded in another way, written to a scratch
 * folder and parsed, and the outcome is condensed into a short string, with "refused" where the
 * parser returns nothing. The readers of the batch and of the download are also run over the same
 * bytes, because the two must agree on whether an invoice was issued.
 */
#include "base/gbk.h"
#include "base/text.h"
#include "batch/kp_res.h"
#include "issuing/request_checks.h"
#include "support/encodings.h"
#include "support/invoice_request.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

/// One change to a good file.
struct Edit {
    QString from;
    QString to;
    // Its meaning depends on the table: a few parsed values or "refused" for a parser, or the text
    // of the objection for the check of a request, where empty means that there is none.
    const char* expected;
};

// Holds the three states of a text that must be told apart: JQBH is one blank, FP_MW is empty, and
// JYM is missing. It declares utf-8, yet edited() writes it as GBK, so those tests also rely on a
// wrong declaration being tolerated.
const QString good_result =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><business><RESPONSE_COMMON_FPKJ>"
    "<RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG><FPQQLSH>2401020304050000001</FPQQLSH>"
    "<FP_DM>044001900111</FP_DM><FP_HM>00000001</FP_HM><KPRQ>20240102</KPRQ>"
    "<JQBH> </JQBH><FP_MW/><BZ>订单1\r\n代开</BZ></RESPONSE_COMMON_FPKJ></business>";

class ExchangeFiles : public testing::Test {
protected:
    // The expectation guards the table: an entry whose text no longer occurs would otherwise test
    // the unchanged file. The replacement covers each occurrence, so renaming "business" changes
    // both tags.
    QString edited(QString text, const Edit& edit)
    {
        EXPECT_THAT(text, Holds(edit.from));
        return folder.put("file.xml", encode_gbk(text.replace(edit.from, edit.to)));
    }

    ScratchFolder folder;
};

TEST_F(ExchangeFiles, ResultKeepsTextsAsTheyStandAndTellsAbsentFromEmpty)
{
    // The stray byte is no valid GBK. It has to vanish without costing the document or the comment
    // around it. The line break comes out as \n, as XML normalises \r\n.
    const auto result = parse_res_file(folder.put("r.xml", encode_gbk(good_result).replace("<BZ>", "<BZ>\xff")));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->machine_number, " ");
    EXPECT_EQ(result->cipher_text, "");
    EXPECT_EQ(result->check_code, std::nullopt);
    EXPECT_EQ(result->comment, "订单1\n代开");
    EXPECT_FALSE(parse_res_file(folder.path("missing.xml")));
}

TEST_F(ExchangeFiles, ResultIsReadInTheEncodingThatItNames)
{
    // The declaration is not binding: UTF-8 declared as gbk, and the reverse, are both read. The
    // odd cuts leave half a UTF-16 unit at the end, and 41 bytes also take away the whole closing
    // tag of the root, so neither may pass as a complete file.
    const struct {
        const char* encoding;
        const char* declared;
        int cut = 0; ///< bytes not yet written
    } writings[] = {
        {"UTF-8", "utf-8"},
        {"UTF-8 BOM", "utf-8"},
        {"UTF-16LE BOM", "UTF-16"},
        {"UTF-16BE BOM", "UTF-16"},
        {"UTF-8", "gbk"},
        {"GBK", "gbk"},
        {"GBK", "utf-8"},
        {"UTF-16LE BOM", "UTF-16", 1},
        {"UTF-16LE BOM", "UTF-16", 41},
    };
    for (const auto& [encoding, declared, cut] : writings) {
        const QByteArray bytes = encoded(QString(good_result).replace("utf-8", declared), encoding);
        const auto result = parse_res_file(folder.put("r.xml", bytes.chopped(cut)));
        EXPECT_EQ(result ? *result->comment + ' ' + result->invoice_number : "refused",
                  cut ? "refused" : "订单1\n代开 00000001")
            << encoding << ' ' << declared << ' ' << cut;
    }
}

TEST_F(ExchangeFiles, ResultIsReadOrRefused)
{
    const char* read = "2401020304050000001 20240102";
    // Dates are reduced to eight digits, but 2024-01-02 is not accepted. An empty serial is
    // replaced by invoice code and number, 044001900111 and 00000001 joined, while one of 18
    // digits is refused. An earlier response gives way to the later one, and what follows the
    // closed root is ignored. The return code must match exactly, so a trailing blank refuses the
    // result.
    const Edit cases[] = {
        {">20240102<", ">2024年01月02日<", read},
        {">20240102<", ">20240102235959<", read},
        {"<business>", "<business><RESPONSE_COMMON_FPKJ><RETURNCODE>9</RETURNCODE></RESPONSE_COMMON_FPKJ>", read},
        {"2401020304050000001", "", "04400190011100000001 20240102"},
        {"2401020304050000001", "240102030405000001", "refused"},
        {">20240102<", ">2024-01-02<", "refused"},
        {">0000<", ">0000 <", "refused"},
        {"<FP_DM>044001900111</FP_DM>", "", "refused"},
        {"<business>", "<business><other/>", read},
        {"<business>", "<business><RESPONSE_COMMON_FPKJ/>", read},
        {"business", "order", "refused"},
        {"</business>", "", "refused"},
        {"</business>", "</business><business/>", read},
        {"代开", "A&B", "refused"},
    };
    for (const Edit& edit : cases) {
        const auto result = parse_res_file(edited(good_result, edit));
        EXPECT_EQ(result ? result->fpqqlsh + ' ' + result->open_date : "refused", edit.expected) << edit.to;
    }
}

TEST_F(ExchangeFiles, TheBatchAndTheDownloadReadAResultAlike)
{
    const auto document = [](const char* fields) {
        return fill("<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<business id=\"FPKJ\">\r\n<RESPONSE_COMMON_FPKJ>{}"
                    "</RESPONSE_COMMON_FPKJ>\r\n</business>\r\n",
                    fields);
    };
    const QByteArray issued =
        encode_gbk(document("<FPQQLSH>2401020304050000001</FPQQLSH><FP_DM>044001900111</FP_DM><FP_HM>00000001</FP_HM>"
                            "<KPRQ>20240102030405</KPRQ><RETURNCODE>0000</RETURNCODE><RETURNMSG>成功</RETURNMSG>"));
    const QByteArray refused = encode_gbk(document(
        "<FPQQLSH>2401020304050000001</FPQQLSH><RETURNCODE>9999</RETURNCODE><RETURNMSG>离线开票时间超限，请连接税务"
        "服务器上传离线发票后再开具，请连接税务服务器上传离线发票后再开具</RETURNMSG>"));
    // Has a failing code, but its message says that the document was issued already. The batch
    // counts that as success, and the download as issued with nothing to record, since no invoice
    // number comes with it.
    const QByteArray repeated =
        encode_gbk(document("<RETURNCODE>9999</RETURNCODE><RETURNMSG>当前单据已开具</RETURNMSG>"));
    // The case of an issued result written over a refusal needs a tail to be left over, which
    // exists only if the refusal is the longer one.
    ASSERT_GT(refused.size(), issued.size());
    const char* offline =
        "0 离线开票时间超限，请连接税务服务器上传离线发票后再开具，请连接税务服务器上传离线发票后再开具";
    const char* unreadable = "0 获取开票结果文件：{}的开票结果失败！";
    const struct {
        const char* case_name;
        QByteArray bytes;
        const char* batch;    ///< flag and text; {} for the path
        const char* download; ///< what 自动下载 makes of it while it is new, and a minute later
        // Null means that a minute changes nothing. Only results that are not whole have a second
        // outcome, as waiting can't complete them any more.
        const char* later = nullptr;
    } cases[] = {
        {"issued", issued, "1 成功", "issued 00000001"},
        {"refused", refused, offline, "refused"},
        {"issued, replacing a refusal", issued, "1 成功", "issued 00000001"},
        {"issued, added below a refusal", refused + issued, "1 成功", "issued 00000001"},
        {"a refusal added below the issued one", issued + refused, "1 成功", "issued 00000001"},
        {"refused twice", refused + QByteArray(repeated).replace(encode_gbk("当前单据已开具"), encode_gbk("税号有误")),
         "0 税号有误", "refused"},
        {"issued, written over a longer refusal", issued + refused.mid(issued.size()), "1 成功", "issued 00000001"},
        {"issued, below a code without its message", encode_gbk(document("<RETURNCODE>9999</RETURNCODE>")) + issued,
         "1 成功", "issued 00000001"},
        {"issued, and a second root", issued + "<business/>", "1 成功", "issued 00000001"},
        {"issued, and a damaged tail", issued + "\xff\xfe<&<", "1 成功", "issued 00000001"},
        {"cut", issued.chopped(40), unreadable, "not whole", "unreadable"},
        {"issued, and a second document cut", refused + issued.chopped(40), unreadable, "not whole", "unreadable"},
        {"damaged", QByteArray(issued).replace(encode_gbk("成功"), "A&B"), unreadable, "not whole", "unreadable"},
        {"empty", "", unreadable, "not whole", "unreadable"},
        {"issued before", encode_gbk(document("<RETURNCODE>9999</RETURNCODE><RETURNMSG>当前单据已开具</RETURNMSG>")),
         "1 当前单据已开具", "issued, not recorded"},
        {"issued in text", encode_gbk("a,开具结果:1,对应发票信息:普通发票,044001900111,00000001\r\n"),
         "1 044001900111,00000001", "issued, not recorded"},
        {"refused in text", encode_gbk("a,开具结果:0,开具失败原因:税号有误\r\n"), "0 税号有误", "refused"},
    };
    for (const auto& [case_name, bytes, batch, download, later] : cases) {
        const QString path = folder.put("a_开票结果.xml", bytes);
        const KpRes kp_res = get_kp_res(path);
        EXPECT_EQ(fill("{} {}", kp_res.flag, kp_res.text), fill(batch, path)) << case_name;
        // Time is passed in, so the file's age is chosen exactly, as 0 and 60 seconds, without
        // waiting.
        const QDateTime written = QFileInfo(path).lastModified();
        for (const auto& [now, expected] : {std::pair(written, download), std::pair(written.addSecs(60), later)}) {
            const ResultFile result = read_res_file(path, now);
            // The index is the enumerator's value, so these names must follow the order of
            // ResultFile::Says.
            const QString concluded = std::array{"issued", "refused", "not whole", "unreadable"}[int(result.says)];
            EXPECT_EQ(result.says != ResultFile::Says::issued ? concluded
                      : result.res_data                       ? "issued " + result.res_data->invoice_number
                                                              : "issued, not recorded",
                      expected ? expected : download)
                << case_name << (now == written ? "" : " a minute later");
        }
    }
}

TEST_F(ExchangeFiles, RequestIsReadOrRefused)
{
    const QString line = "<LINE><FPHXZ>0</FPHXZ><XMMC>*文具*钢笔</XMMC><XMJE>100.00</XMJE></LINE>";
    // A request holds 1 to 100 lines. The *category* prefix is cut only when the name begins with
    // it, after leading blanks: " **2*3 " becomes "2*3 " with its trailing blank, and 螺丝*4*8 stays
    // whole. Unlike a result, a request with an unknown element beside the expected one is
    // refused.
    const Edit cases[] = {
        {line, line.repeated(100), "100 钢笔"},
        {"*文具*钢笔", " **2*3 ", "1 2*3 "},
        {"*文具*钢笔", "螺丝*4*8", "1 螺丝*4*8"},
        {"*文具*钢笔", "＊文具＊钢笔", "1 ＊文具＊钢笔"},
        {line, line.repeated(101), "refused"},
        {line, "", "refused"},
        {"<XMMC>*文具*钢笔</XMMC>", "", "refused"},
        {"<GMF_NSRSBH/>", "", "refused"},
        {"</business>", "<more/></business>", "refused"},
        {"COMMON_FPKJ_FPT", "HEAD", "refused"},
    };
    for (const Edit& edit : cases) {
        const auto request = parse_invoice_xml_file(edited(InvoiceRequest().xml(), edit));
        // Index 6 is the goods name within a row, the one place where the prefix handling shows.
        EXPECT_EQ(request
                      ? fill("{} {}", request->invoice_goods_row_list.size(), *request->invoice_goods_row_list[0][6])
                      : "refused",
                  edit.expected)
            << edit.to.left(60);
    }
}

TEST_F(ExchangeFiles, RequestIsCheckedAgainstItsResult)
{
    // Amounts are compared as numbers, so 113 equals 113.00. An empty net amount is an error even
    // though 13.00 would then match the tax alone. The request's comment has to occur in the
    // result's with line breaks disregarded: 单1代开 is found in 订单1代开, but a blank in between counts
    // as a difference.
    const Edit cases[] = {
        {"113.00", "113", ""},
        {"订单1", "单1代\n开", ""},
        {"<BZ>订单1</BZ>", "", ""},
        {"<XSF_MC>青禾文具</XSF_MC>", "", ""},
        {"0000001<", "0000002<", "发票请求流水号不同，跳过。"},
        {"<KPLX>0", "<KPLX>1", "shown 仅支持蓝字发票，跳过。"},
        {"青禾文具", "地球科技", "shown 无效的销方名称和税号，跳过。"},
        {"91110108ma01abcd2x", "", "shown 无效的销方名称和税号，跳过。"},
        {">13.00", ">12.99", "金额核对错误:"},
        {">113.00</JSHJ><HJJE>100.00", ">13.00</JSHJ><HJJE>", "金额核对错误:"},
        {"订单1", "订单1 代开", "备注检查错误，请检查:"},
    };
    const ResData result = parse_res_file(folder.put("r.xml", encode_gbk(good_result))).value();
    for (const Edit& edit : cases) {
        const IssuedRequest request = parse_invoice_xml_file(edited(InvoiceRequest().xml(), edit)).value();
        // No objection becomes an empty one, so passing cases compare with "". The prefix "shown"
        // marks those meant for the user. A wrong sum lacks it, which agrees with the run that
        // writes it to the log only.
        const Objection objection = check_issued_request(request, result).value_or(Objection());
        EXPECT_EQ((objection.shown ? "shown " : "") + objection.text, edit.expected) << edit.to;
    }
}

} // namespace
} // namespace teskar::test
