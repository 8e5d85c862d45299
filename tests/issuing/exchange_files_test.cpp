#include "base/gbk.h"
#include "base/text.h"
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
    const char* expected;
};

const QString good_result = "<?xml version=\"1.0\" encoding=\"utf-8\"?><business><RESPONSE_COMMON_FPKJ>"
                            "<RETURNCODE>0000</RETURNCODE><FPQQLSH>2401020304050000001</FPQQLSH>"
                            "<FP_DM>044001900111</FP_DM><FP_HM>00000001</FP_HM><KPRQ>20240102</KPRQ>"
                            "<JQBH> </JQBH><FP_MW/><BZ>订单1\r\n代开</BZ></RESPONSE_COMMON_FPKJ></business>";

class ExchangeFiles : public testing::Test {
protected:
    QString edited(QString text, const Edit& edit)
    {
        EXPECT_THAT(text, Holds(edit.from));
        return folder.put("file.xml", encode_gbk(text.replace(edit.from, edit.to)));
    }

    ScratchFolder folder;
};

TEST_F(ExchangeFiles, ResultKeepsTextsAsTheyStandAndTellsAbsentFromEmpty)
{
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
    const Edit cases[] = {
        {">20240102<", ">2024年01月02日<", read},
        {">20240102<", ">20240102235959<", read},
        {"<business>", "<business><RESPONSE_COMMON_FPKJ><RETURNCODE>9</RETURNCODE></RESPONSE_COMMON_FPKJ>", read},
        {"2401020304050000001", "", "04400190011100000001 20240102"},
        {"2401020304050000001", "240102030405000001", "refused"},
        {">20240102<", ">2024-01-02<", "refused"},
        {">0000<", ">0000 <", "refused"},
        {"<FP_DM>044001900111</FP_DM>", "", "refused"},
        {"<business>", "<business><other/>", "refused"},
        {"<business>", "<business><RESPONSE_COMMON_FPKJ/>", "refused"},
        {"business", "order", "refused"},
        {"</business>", "", "refused"},
        {"</business>", "</business><business/>", "refused"},
        {"代开", "A&B", "refused"},
    };
    for (const Edit& edit : cases) {
        const auto result = parse_res_file(edited(good_result, edit));
        EXPECT_EQ(result ? result->fpqqlsh + ' ' + result->open_date : "refused", edit.expected) << edit.to;
    }
}

TEST_F(ExchangeFiles, RequestIsReadOrRefused)
{
    const QString line = "<LINE><FPHXZ>0</FPHXZ><XMMC>*文具*钢笔</XMMC><XMJE>100.00</XMJE></LINE>";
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
        EXPECT_EQ(request
                      ? fill("{} {}", request->invoice_goods_row_list.size(), *request->invoice_goods_row_list[0][6])
                      : "refused",
                  edit.expected)
            << edit.to.left(60);
    }
}

TEST_F(ExchangeFiles, RequestIsCheckedAgainstItsResult)
{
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
        const Objection objection = check_issued_request(request, result).value_or(Objection());
        EXPECT_EQ((objection.shown ? "shown " : "") + objection.text, edit.expected) << edit.to;
    }
}

} // namespace
} // namespace teskar::test
