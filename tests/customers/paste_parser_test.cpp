#include "customers/paste_parser.h"
#include "printed_customer.h"
#include "support/testing.h"

namespace teskar::test {
namespace {

struct Case {
    QString pasted;
    QString fields;
};

/// Writes the long values out: N name, T tax number, A address, P telephone, B bank, C account.
QString spelt(QString text)
{
    return text.replace("<N>", "北京甲乙科技有限公司")
        .replace("<T>", "91110108MA01ABCD2X")
        .replace("<A>", "北京市海淀区中关村大街1号")
        .replace("<P>", "010-62345678")
        .replace("<B>", "中国工商银行北京海淀支行")
        .replace("<C>", "0200049609200123456");
}

void expect_fields(std::initializer_list<Case> cases)
{
    for (const auto& [pasted, fields] : cases) {
        const Customer found = parse_pasted_customer(spelt(pasted));
        EXPECT_EQ(QStringList({found.gfmc, found.gfsh, found.gfdzdh, found.gfyhzh}).join('|'), spelt(fields)) << pasted;
    }
}

/// The fields as pasted whole, and as joined from their halves with one blank between.
const QString complete = "<N>|<T>|<A><P>|<B><C>";
const QString separate = "<N>|<T>|<A> <P>|<B> <C>";

TEST(PasteParser, ReadsLabelledLinesInAnyUsualOrderAndWording)
{
    expect_fields({
        {"名称：<N>\n税号：<T>\n地址：<A>\n电话：<P>\n开户行：<B>\n账号：<C>", separate},
        {"单位名称:<N>\n纳税人识别号:<T>\n账号:<C>\n开户银行:<B>\n联系电话:<P>\n地址:<A>", separate},
        {"抬头：<N>\n统一社会信用代码：<T>\n地址、电话：<A> <P>\n开户行及账号：<B> <C>", complete},
        {"名称：\n<N>\n税号：\n<T>\n开户行及账号：\n<B><C>\n地址电话：\n<A><P>", complete},
        {"名称：\t<N>\n税号：\t<T>\n地址电话：\t<A><P>\n开户行及账号：\t<B><C>", complete},
        {"【名称】<N>【税号】<T>【地址电话】<A><P>【开户行及账号】<B><C>", complete},
        {"[名称]<N>[税号]<T>[地址电话]<A><P>[开户行及账号]<B><C>", complete},
        {"您好\n开票资料：\n名 称：<N>\n税 号：<T>\n地址：<A>\n电话：<P>\n开户行：<B>\n开户行号：102100004960\n账号：<C>",
         separate},
        {"名称：<N>\n税号：<T>\n地址电话：<A><P>", "<N>|<T>|<A><P>|"},
        {"名称：<N>\n税号：<T>\n开户行：<B>", "<N>|<T>||<B>"},
        {"名称：某公司 税号：<T> 地址：<A>", "某公司|<T>|<A>|"},
    });
}

TEST(PasteParser, EndsEachValueBeforeTheNextLabelAndPartsBareValuesAtWhiteSpace)
{
    // ⇥ stands for a tab.
    const auto tabbed = [](const char* pasted) { return QString(pasted).replace("⇥", "\t"); };
    expect_fields({
        // The block as it comes from a buyer, and the same on one line parted in every usual way.
        {"单位名称：<N>\n纳税人识别号：<T>\n地址：<A> 电话：<P>\n开户银行：<B> 银行账号：<C>", separate},
        {"单位名称：<N> 纳税人识别号：<T> 地址：<A> 电话：<P> 开户银行：<B> 银行账号：<C>", separate},
        {tabbed("名称：<N>⇥税号：<T>⇥地址：<A>⇥电话：<P>⇥开户行：<B>⇥账号：<C>"), separate},
        {"名称：<N>　税号：<T>　地址：<A>　电话：<P>　开户行：<B>　账号：<C>", separate},
        {"名称：<N>，纳税人识别号：<T>，地址：<A>，电话：<P>，开户银行：<B>，银行账号：<C>", separate},
        {"名称：<N>；税号：<T>；地址：<A>；电话：<P>；开户行：<B>；账号：<C>", separate},
        {"名称：<N>|税号：<T>|地址、电话：<A> <P>|开户行及账号：<B> <C>", complete},
        {"名称：<N>/税号：<T>/地址和电话：<A><P>/开户行和账号：<B><C>", complete},
        {"公司名称：<N> 统一社会信用代码：<T> 联系地址：<A> 联系电话：<P> 开户行：<B> 银行账号：<C>", separate},
        {"购方名称：<N> 购方税号：<T> 购方地址电话：<A> <P> 购方银行账号：<B> <C>", complete},
        {"名称：<N> 税号：<T> 地址：<A> 手机：13800138000 开户行：中国银行 帐号：<C>",
         "<N>|<T>|<A> 13800138000|中国银行 <C>"},
        {"名称:<N> 纳税人识别号:<T> 地址:<A>", "<N>|<T>|<A>|"},
        // Address and telephone, bank and account, on one line of a block.
        {"名称：<N>\n税号：<T>\n地址电话：<A> <P>，开户行及账号：<B> <C>", complete},
        {tabbed("名称：<N>\n税号：<T>\n地址：<A>⇥电话：<P>⇥开户行：<B>⇥账号：<C>"), separate},
        // A telephone of its own label before the joined bank and account.
        {"名称：<N>\n税号：<T>\n地址：<A> 电话：<P>\n开户行及账号：<B> <C>", "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N>\n税号：<T>\n地址：<A>\n电话：<P>\n开户行及账号：<B> <C>", "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N>；税号：<T>；地址：<A>；电话：<P>；开户行及账号：<B> <C>", "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N>\n税号：<T>\n地址：<A>\n电话：<P>\n开户银行：中国银行 账号：<C>", "<N>|<T>|<A> <P>|中国银行 <C>"},
        {"名称：<N>\n税号：<T>\n地址：<A>\n电话：<P>\n开户银行：中国银行北京分行 银行账号：<C>",
         "<N>|<T>|<A> <P>|中国银行北京分行 <C>"},
        // A label's own punctuation keeps it whole, so that its front does not join the name.
        {"名称：<N>　地址,电话：<A><P>　税号：<T>　开户行及账号：<B><C>", "<N>|<T>||<B><C>"},
        {tabbed("名称：<N>⇥税号，信用代码：<T>⇥地址：<A>"), "<N>|<T>|<A>|"},
        {tabbed("名称：<N>⇥地址,电话：<A><P>\n税号：<T>\n开户行及账号：<B><C>"), "<N>|<T>||<B><C>"},
        // A sheet row and chat lines: digits after white space are a value of their own.
        {tabbed("<N>⇥<T>⇥<A>⇥<P>⇥<B>⇥<C>"), separate},
        {tabbed("甲贸易有限公司⇥13800138000⇥<A>⇥<T>⇥中国银行北京分行⇥<C>"), "甲贸易有限公司|<T>|中国银行北京分行|<C>"},
        {"甲贸易有限公司　13800138000　张三\n<T>\n<A>\n<B><C>", "甲贸易有限公司|<T>|<A>|<B><C>"},
        {"<N>　<T>　<A><P>　<B><C>", complete},
        // Names with white space inside stay whole.
        {"北京　798　艺术有限公司\n<T>\n<A>", "北京798艺术有限公司|<T>|<A>|"},
        {"名称：上海　浦东发展有限公司，税号：<T>，地址电话：<A><P>，开户行及账号：<B><C>",
         "上海浦东发展有限公司|<T>|<A><P>|<B><C>"},
        {"名称：上海　浦东发展有限公司/税号：<T>/地址：<A>", "上海浦东发展有限公司|<T>|<A>|"},
        {"名称：上海　浦东发展有限公司 统一社会信用代码：<T> 地址：<A>", "上海浦东发展有限公司|<T>|<A>|"},
        // A label of words that are not all usual ones, after white space, is a label too; and a blank before a
        // label parts it from the name, though the label begins as a name may end.
        {tabbed("名称：<N>⇥企业税号：<T>⇥地址：<A>"), "<N>|<T>|<A>|"},
        {tabbed("名称：<N>⇥公司税号：<T>⇥地址：<A>"), "<N>|<T>|<A>|"},
        {tabbed("名称：<N>⇥单位税号：<T>⇥地址：<A>"), "<N>|<T>|<A>|"},
        {tabbed("名称：<N>⇥纳税识别号：<T>⇥地址：<A>"), "<N>|<T>|<A>|"},
        {"名称：上海　浦东发展有限公司　公司税号：<T>　地址：<A>", "上海浦东发展有限公司|<T>|<A>|"},
        {"名称：<N> 税号：<T> 地址 电话：<A> <P> 开户行 及 账号：<B> <C>", complete},
        // Only the name is the point here: an address before the tax number is lost.
        {"名称：<N> 地址：<A> 税号：<T> 开户行：<B> 账号：<C>", "<N>|<T>||<B> <C>"},
        // The telephone's labels with 码 and 联系方式, and one of four words.
        {"名称：<N>\n税号：<T>\n地址：<A> 电话号码：<P>\n开户行：<B>\n账号：<C>", separate},
        {"名称：<N>\n税号：<T>\n地址：<A>\n手机号码：13800138000\n开户行：<B>\n账号：<C>",
         "<N>|<T>|<A> 13800138000|<B> <C>"},
        {"名称：<N>\n税号：<T>\n地址：<A> 联系方式：<P>\n开户行及账号：<B><C>", "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N>\n税号：<T>\n地址：<A> 联系电话、手机号码、固定电话、联系方式：<P>\n开户行及账号：<B><C>",
         "<N>|<T>|<A> <P>|<B><C>"},
        // A label may begin with a word that says whose the field is; after a separator that word is the label's.
        {"名称：<N> 企业税号：<T> 地址：<A> 公司电话：<P> 开户行：<B> 公司账号：<C>", separate},
        {"名称：<N> 单位税号：<T> 地址：<A> 财务电话：<P> 开户行：<B> 账号：<C>", separate},
        {"名称：<N> 纳税识别号：<T> 地址：<A> 单位电话：<P>", "<N>|<T>|<A> <P>|"},
        {"名称：<N>，公司税号：<T>，地址：<A>，开票电话：<P>", "<N>|<T>|<A> <P>|"},
        // The fields that a customer does not keep end the value in front of them and give none.
        {"名称：<N>\n税号：<T>\n地址：<A> 电话：<P> 联系人：张三\n开户行：<B> 账号：<C> 邮箱：abc@qq.com", separate},
        {"名称：<N>\n税号：<T>\n地址：<A> 电话：<P> 传真：010-62345679\n开户行及账号：<B><C>",
         "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N> 税号：<T> 地址电话：<A><P> E-mail:abc@qq.com 微信：abc123 开户行及账号：<B><C>", complete},
        {"联系人：张三\nQQ：12345678\n名称：<N>\n税号：<T>\n地址电话：<A><P>\n开户行及账号：<B><C>\n备注：请开专票",
         complete},
        // 户名 names the account's holder, not the bank.
        {"名称：<N>\n税号：<T>\n地址：<A>\n电话：<P>\n户名：<N>\n开户行：<B>\n账号：<C>", separate},
        {"名称：<N> 税号：<T> 地址电话：<A><P> 开户名：<N> 开户行：<B> 账号：<C>", "<N>|<T>|<A><P>|<B> <C>"},
        // 。／｜丨 and ". " part the fields of one line.
        {"名称：<N>。税号：<T>。地址：<A>。电话：<P>。开户行：<B>。账号：<C>", separate},
        {"名称：<N>／税号：<T>／地址：<A>／电话：<P>／开户行及账号：<B><C>", "<N>|<T>|<A> <P>|<B><C>"},
        {"名称：<N>｜税号：<T>｜地址电话：<A><P>｜开户行及账号：<B><C>", complete},
        {"名称：<N>丨税号：<T>丨地址：<A>丨电话：<P>丨开户行：<B>丨账号：<C>", separate},
        {"名称：<N>. 税号：<T>. 地址：<A>. 电话：<P>. 开户行：<B>. 账号：<C>", separate},
        // A field of two halves keeps both where the other field is missing, and a blank parts them.
        {"名称：<N>\n税号：<T>\n地址：深圳市南山区科技园8栋501\n电话：0755-26660001",
         "<N>|<T>|深圳市南山区科技园8栋501 0755-26660001|"},
        {"名称：<N>\n税号：<T>\n开户行：<B>\n账号：<C>", "<N>|<T>||<B> <C>"},
        {"名称：<N>/税号：<T>/电话：<P>/开户行及账号：<B><C>/地址：<A>", "<N>|<T>|<A> <P>|<B><C>"},
        // Digits beside white space: six stand inside a name, seven are a telephone number.
        {"北京　123456　科技有限公司\n<T>\n<A>", "北京123456科技有限公司|<T>|<A>|"},
        {"甲贸易有限公司　6234567　张三\n<T>\n<A>\n<B><C>", "甲贸易有限公司|<T>|<A>|<B><C>"},
    });
}

TEST(PasteParser, GoesByOrderWhereLabelsAreUnknownOrAbsent)
{
    expect_fields({
        {"a:<N>\nb:<T>\nc:<A>\nd:<P>\ne:<B>\nf:<C>", separate},
        {"a:<N>\nb:<T>\nc:<A><P>\nd:<B><C>", complete},
        {"a:<N>\nb:<T>\nc:<A>\nd:<P>\ne:中国银行账号:<C>", "<N>|<T>|<A> <P>|中国银行 <C>"},
        {"<N>\n<T>\n<A>\n<P>\n<B>\n<C>", separate},
        {"<N>\n<T>\n62345678\n<A>\n<C>\n<B>", "<N>|<T>|<A> 62345678|<B> <C>"},
        {"<N>\t<T>\t<A><P>\t<B><C>", complete},
        {"<N>\n<T>\n<A>", "<N>|<T>|<A>|"},
        {"ABC<N> <T> <A>", "<N>|<T>||"},
    });
}

TEST(PasteParser, FallsBackOnKeywords)
{
    expect_fields({
        {"名称：<N>\n税号：<T>", "<N>|<T>||"},
        {"名称：甲公司\n客户：乙公司", "甲公司|||"},
        {"税号：11010819800101123x", "|11010819800101123X||"},
        {"客户名称：ABC公司\n电话：62345678\n地址：<A>\n账号：<C>\n开户行：<B>", "ABC公司||<A> 62345678|<B> <C>"},
        {"名称：甲\n地址：<A>\n电话：<P>\n开户银行：<B>\n地址：a：b", "甲||<A> <P>|"},
        {"：甲\n：乙\n：丙", "甲|乙|丙|"},
    });
}

TEST(PasteParser, MovesAnAddressOrBankOnlyWhereNothingIsLost)
{
    const auto paste = [](const QString& address, const QString& bank) {
        return "名称：<N>\n税号：<T>\n地址电话：" + address + "\n开户行及账号：" + bank;
    };
    expect_fields({
        {paste("<B><C>", "<A><P>"), complete},
        {paste("<B><C>", ""), "<N>|<T>||<B><C>"},
        {"名称：甲\n开户行：<A><P>", "甲||<A><P>|<A><P>"},
        {paste("<A><P>", "海淀区农村信用合作联社<C>"), "<N>|<T>|<A><P>|海淀区农村信用合作联社<C>"},
        {paste("金融街招商银行大厦<P>", "<B><C>"), "<N>|<T>|金融街招商银行大厦<P>|<B><C>"},
        // Four address words weigh as much as "银行"; a telephone number tips the scales.
        {"名称：甲\n开户行：某市某区某路1号银行", "甲|||某市某区某路1号银行"},
        {"名称：甲\n开户行：某市某区某路1号银行<P>", "甲||某市某区某路1号银行<P>|某市某区某路1号银行<P>"},
    });
}

TEST(PasteParser, RefusesWhatIsTooLongOrHoldsNoCustomer)
{
    const auto refusal = [](const QString& pasted) {
        return error_of<Refusal>([&] { parse_pasted_customer(pasted); });
    };
    EXPECT_EQ(refusal(QString("𠮷").repeated(301)), "内容长度过长，请手动添加。");
    // A tax number of 15 or 20 characters is not found, and no piece of it or of the account stands in for it.
    const QString short_tax_number = "迪摩科技有限公司\n521808102939197\n云南省昆明市五华区人民路498号\n15850109387\n"
                                     "宁德农村商业银行闵行支行\n769308980936369636981";
    const QString long_tax_number = spelt("<N>\n91110108MA01ABCD2X12\n<A>");
    for (const QString& pasted : {QString("甲").repeated(300), QString("𠮷").repeated(300), QString(" \n"),
                                  spelt("地址：<A>\n电话：<P>"), short_tax_number, long_tax_number})
        EXPECT_EQ(refusal(pasted), "未匹配到数据，请手动添加。") << pasted;
}

TEST(PasteParser, DropsInvisibleCharactersAndRefusesThoseThatGbkLacks)
{
    const QString nul(QChar(0));
    expect_fields({
        {"上海甲乙\u200b贸易有限公司\n<T>", "上海甲乙贸易有限公司|<T>||"},
        {"名称：上海甲乙" + nul + "贸易有限公司\n税号：<T>\n地址电话：<A><P>", "上海甲乙贸易有限公司|<T>|<A><P>|"},
        {"名称：上海\x7f甲乙贸易有限公司\u00a0\n税号：<T>\n开户行：<B>\u00a0<C>", "上海甲乙贸易有限公司|<T>||<B> <C>"},
    });
    for (const char* format : {"\ufeff", "\u200c", "\u200d", "\u2060", "\u00ad", "\u200e", "\u200f", "\u202a", "\u202b",
                               "\u202c", "\u202d", "\u202e"})
        expect_fields({{QString("%1名称：上海%1甲乙贸易有限公司\n税号：<T>%1\n地址：<A>%1<P>").arg(format),
                        "上海甲乙贸易有限公司|<T>|<A><P>|"}});

    const auto refusal = [](const QString& pasted) {
        return error_of<Refusal>([&] { parse_pasted_customer(spelt(pasted)); });
    };
    EXPECT_EQ(refusal("名称：上海😀𠀀贸易有限公司\n税号：<T>"),
              "添加失败：客户名称“上海😀𠀀贸易有限公司”中有GBK编码没有的字符“😀”（U+1F600）、“𠀀”（U+20000）。"
              "开票软件使用GBK编码，写不进这样的字符，发票上会缺字。\n请删去这样的字符或换成GBK中有的字，再添加。"
              "生僻字无法替换的，这位客户的发票请在开票软件中手工开具。");
    EXPECT_THAT(refusal("𠀀鑫贸易有限公司\n<T>"), Holds("客户名称“𠀀鑫贸易有限公司”中有GBK编码没有的字符“𠀀”"));
    EXPECT_THAT(refusal("名称：鑫𠀀\n税号：<T>"), Holds("客户名称“鑫𠀀”中有"));
    EXPECT_THAT(refusal("<N>\n<T>\n地址：上海市㐀路1号"),
                Holds("添加失败：地址电话“上海市㐀路1号”中有GBK编码没有的字符“㐀”（U+3400）。"));
    EXPECT_THAT(refusal("名称：<N>\n税号：<T>\n开户行：<B>✅\n账号：<C>"), Holds(spelt("银行账号“<B>✅ <C>”中有")));
}

TEST(PasteParser, PassesOverCharactersThatGbkLacksOnLinesThatGiveNoValue)
{
    // As without those characters; the line of a contact person gives no field.
    expect_fields({
        {"名称：<N>\n税号：<T>\n联系人：张三😀\n地址：<A>\n电话：<P>", "<N>|<T>|<A> <P>|"},
        {"• 名称：<N>\n• 税号：<T>\n• 开户行及账号：<B><C>", "<N>|<T>||<B><C>"},
        {"• <N>\n• <T>\n• <A>", "<N>|<T>|<A>|"},
        {"✅名称：<N>\n税号：<T>\n地址：<A>", "<N>|<T>|<A>|"},
    });
}

TEST(PasteParser, TakesWhiteSpaceInANameAsABlankAndStoresNoneThatGbkLacks)
{
    for (const char* space : {"\u3000", "\t", "\u2006", "\u2009", "\u202f", "\u0085", "\u00a0"}) {
        const QString name = QString("上海%1浦东发展有限公司").arg(space);
        const QString spaced = QString("名称：<N>\n税号：<T>\n地址电话：<A>%1<P>\n开户行及账号：<B>%1<C>").arg(space);
        expect_fields({
            {"名称：" + name + "\n税号：<T>\n地址：<A>", "上海浦东发展有限公司|<T>|<A>|"},
            {"名称：" + name + space + "税号：<T>" + space + "地址：<A>", "上海浦东发展有限公司|<T>|<A>|"},
            {name + "\n<T>\n<A>", "上海浦东发展有限公司|<T>|<A>|"},
            {QString("名称：<N>%1税号：<T>%1地址：<A>").arg(space), "<N>|<T>|<A>|"},
            {spaced, QString(space) == "\t" ? "<N>|<T>|<A><P>|<B><C>" : "<N>|<T>|<A> <P>|<B> <C>"},
        });
    }
}

TEST(PasteParser, KeepsANameWholeAcrossWhiteSpaceBesidePunctuationOrDigits)
{
    // "_" stands for the white space inside the name.
    const QString names[] = {"上海_浦东发展有限公司", "北京_798_艺术有限公司", "北京798_艺术有限公司"};
    QStringList layouts = {"名称：{}\n税号：<T>\n地址：<A>", "{}\n<T>\n<A>"};
    for (const char* separator : {"，", "；", ",", ";", "。", "、", "／", "｜", "丨"})
        layouts << QString("名称：{}%1税号：<T>%1地址电话：<A><P>%1开户行及账号：<B><C>").arg(separator);
    for (const QString& name : names) {
        for (const QString& layout : layouts) {
            // A paste is read as it is with a blank in place of the white space, which the blank's removal joins.
            const QString with_blank = spelt(QString(layout).replace("{}", QString(name).replace('_', ' ')));
            const Customer expected = parse_pasted_customer(with_blank);
            EXPECT_EQ(expected.gfmc, QString(name).remove('_')) << with_blank;
            for (const char* space : {"\u3000", "\t", "\u2006", "\u2009", "\u202f", "\u0085", "\u00a0"}) {
                const QString pasted = spelt(QString(layout).replace("{}", QString(name).replace("_", space)));
                EXPECT_EQ(parse_pasted_customer(pasted), expected) << pasted;
            }
        }
    }
}

TEST(PasteParser, PassesOverAPatternThatWouldBacktrackWithoutEnd)
{
    const QString name = QString("甲").repeated(120);
    const QString address = QString("乙").repeated(150);
    expect_fields({{name + "\n<T>\n" + address, name + "|<T>|" + address + "|"}});
}

} // namespace
} // namespace teskar::test
