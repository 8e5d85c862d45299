/*
 * Gives rows of titles to match_titles and compares the result as name=title pairs in the order of
 * main_fields.
 */
#include "support/testing.h"
#include "templates/title_matching.h"

namespace teskar::test {
namespace {

QString matched(const QString& titles, PriceType price_type)
{
    const PerField<QString> matches = match_titles(titles.split('|'), price_type);
    QStringList found;
    // Only filled fields are listed, so an expected string also proves that no other field got a
    // title.
    for (size_t field = 0; field < matches.size(); ++field)
        if (!matches[field].isEmpty())
            found << QString(main_fields[field].name) + '=' + matches[field];
    return found.join(',');
}

TEST(TitleMatching, GivesEachFieldItsBestTitle)
{
    // The price type decides whether 单价 goes to hsdj or dj. 金额 becomes hsje in the first case but
    // gets no field when 价税合计 is there. Address and phone are joined with "&", yet the phone is
    // left out once 购方名称 takes the place of *发票抬头.
    const struct {
        const char* titles;
        const char* matches;
        PriceType price_type = PriceType::tax_inclusive;
    } cases[] = {
        {"单据号|客户名称|商品名称|规格型号|单位|数量|单价|金额|税率",
         "djh=单据号,gfmc=客户名称,spmc=商品名称,ggxh=规格型号,jldw=单位,sl=数量,hsdj=单价,slv=税率,hsje=金额"},
        {"序号|单价||金额", "dj=单价,je=金额", PriceType::tax_exclusive},
        {"金额|税额|价税合计", "se=税额,hsje=价税合计"},
        {"商品|商品名称|货物名称", "spmc=商品名称"},
        {"单价|单 价|数　量", "dj=单 价", PriceType::tax_exclusive},
        {"货物或应税劳务名称|客户税号", "gfsh=客户税号,spmc=货物或应税劳务名称"},
        {"商品编码|规格", "ggxh=规格,spbm=商品编码"},
        {"期末存货", "spmc=期末存货"},
        {"*发票抬头|企业地址|企业电话|开户行|开户账号",
         "gfmc=*发票抬头,gfdzdh=企业地址&企业电话,gfyhzh=开户行&开户账号"},
        {"*发票抬头|企业地址|开户行|开户账号", "gfmc=*发票抬头,gfdzdh=企业地址,gfyhzh=开户行&开户账号"},
        {"*发票抬头|购方名称|企业地址|企业电话", "gfmc=购方名称,gfdzdh=企业地址"},
    };
    for (const auto& [titles, matches, price_type] : cases)
        EXPECT_EQ(matched(titles, price_type), matches) << titles;
}

TEST(TitleMatching, RefusesARowThatNamesNoField)
{
    // Neither 名称 nor 日期 is enough to identify a field.
    EXPECT_EQ(error_of<Refusal>([] { matched("名称|日期|", PriceType::tax_inclusive); }),
              "未匹配到任何数据，请确认表页和行号选择是否正确。");
}

} // namespace
} // namespace teskar::test
