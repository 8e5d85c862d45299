/*
 * Turns the lines of one document into the request for an electronic invoice and the record that
 * the log keeps of it. The lines first become items, a discounted line giving two; the totals are
 * summed from these items, so the file's head agrees with its lines. The record is filled before
 * any XML is written, because the head takes its serial, parties and totals from there and the
 * hash covers the totals. Items point into the document's lines, which must outlive them.
 */
#include "output/electronic_xml.h"

#include "base/cipher.h"
#include "base/error.h"
#include "base/text.h"
#include "invoice/discount_line.h"
#include "output/xml_writer.h"

namespace teskar {

namespace {

/// 发票行性质, by its number in the file.
enum class ItemKind { plain = 0, discount = 1, discounted = 2 };

/// One line of the invoice: a goods line, or the discount of one.
struct Item {
    const MainRow* line;
    ItemKind kind;
    Decimal amount;
    Decimal tax;
    QString ggxh, dw, xmsl, xmdj, kce;
};

Item goods_item(const MainRow& line, const Settings& settings)
{
    Item item{.line = &line,
              .kind = line.zk.is_zero() ? ItemKind::plain : ItemKind::discounted,
              .amount = my_round(line.je),
              .tax = line.se,
              .ggxh = line.ggxh,
              .dw = line.jldw};
    // The quantity is tested after rounding to six decimals: 0.0000004 becomes 0, and then both
    // quantity and unit price stay empty. They are filled together or not at all.
    if (const Decimal quantity = my_round(line.sl, 6); settings.keep_djsl && quantity > 0) {
        item.xmsl = quantity_text(quantity);
        item.xmdj = line.dj.plain_text();
    }
    // A negative deduction is written too, although has_positive_deduction does not count it.
    if (!line.kce.is_zero())
        item.kce = cents_text(line.kce);
    return item;
}

std::vector<Item> items_of(DocumentLines document, const Settings& settings)
{
    std::vector<Item> items;
    for (const MainRow& line : document) {
        items.push_back(goods_item(line, settings));
        // The discount follows its goods line directly, as a negative amount: 100 with a discount
        // of 10 gives the items 100 and -10. Its tax is worked out from the rounded amount, and
        // specification, unit, quantity, price and deduction stay empty.
        if (!line.zk.is_zero()) {
            const Decimal amount = -my_round(line.zk);
            items.push_back({&line, ItemKind::discount, amount, file_discount_tax(line, amount, settings.djlx)});
        }
    }
    return items;
}

void fill_totals(RequestRecord& record, const std::vector<Item>& items)
{
    Decimal amount;
    Decimal tax;
    for (const Item& item : items) {
        amount += item.amount;
        tax += item.tax;
    }
    const Decimal fp_je = my_round(amount);
    const Decimal fp_se = my_round(tax);
    const Decimal fp_hsje = my_round(amount + tax);
    // Each total is rounded on its own, so a cent of difference can come from rounding alone and
    // is let through: 100.00 + 13.00 passes against 113.01 but is refused against 113.02.
    if ((fp_je + fp_se - fp_hsje).abs() > 0.01_d)
        throw Refusal(
            fill("生成失败，原因：\n校验错误：发票金额 {}+ 发票税额{} != 发票价税合计{}", fp_je, fp_se, fp_hsje));
    record.hjje = cents_text(fp_je);
    record.hjse = cents_text(fp_se);
    record.jshj = cents_text(fp_hsje);
}

// Needs the record with its totals filled in. Buyer texts and remark come from the first line,
// while the two flags look at all lines of the document.
void write_head(XmlWriter& xml, const RequestRecord& record, DocumentLines document, const XmlRun& run)
{
    const Settings& settings = run.settings;
    const MainRow& head = document.front();
    xml.open("COMMON_FPKJ_FPT", R"(class="COMMON_FPKJ_FPT")");
    xml.add_item("FPQQLSH", record.fpqqlsh);
    xml.add_item("KPLX", "0");
    xml.add_item("BMB_BBH", settings.spbm_bbh);
    xml.add_item("XSF_NSRSBH", record.seller_tax_number);
    xml.add_item("XSF_MC", record.seller_name);
    xml.add_item("XSF_DZDH", settings.seller.xfdzdh);
    xml.add_item("XSF_YHZH", settings.seller.xfyhzh);
    xml.add_item("GMF_NSRSBH", record.buyer_tax_number);
    xml.add_item("GMF_MC", record.buyer_name);
    xml.add_item("GMF_DZDH", head.gfdzdh);
    xml.add_item("GMF_YHZH", head.gfyhzh);
    xml.add_item("KPR", settings.kpr);
    xml.add_item("SKR", run.payee(head));
    xml.add_item("FHR", settings.fhr);
    xml.add_item("YFP_DM");
    xml.add_item("YFP_HM");
    if (settings.is_purchase())
        xml.add_item("SGBZ", settings.sgbz);
    xml.add_item("JSHJ", record.jshj);
    xml.add_item("HJJE", record.hjje);
    xml.add_item("HJSE", record.hjse);
    xml.add_item("HSBZ", levy_flag(document));
    xml.add_item("SLSM_3", three_percent_flag(document));
    xml.add_item("BZ", head.bz);
    xml.close();
}

// Name, code and rate come from the source line, so a discount repeats those of its goods line;
// whatever can differ between the two is taken from the item.
void write_item(XmlWriter& xml, const Item& item)
{
    const MainRow& line = *item.line;
    xml.open("COMMON_FPKJ_XMXX");
    xml.add_item("FPHXZ", QString::number(static_cast<int>(item.kind)));
    xml.add_item("SPBM", line.spbm);
    xml.add_item("ZXBM");
    xml.add_item("YHZCBS", line.syyhzcbz);
    xml.add_item("LSLBS", line.lslbz);
    xml.add_item("ZZSTSGL", line.yhzcsm);
    xml.add_item("XMMC", line.spmc);
    xml.add_item("GGXH", item.ggxh);
    xml.add_item("DW", item.dw);
    xml.add_item("XMSL", item.xmsl);
    xml.add_item("XMDJ", item.xmdj);
    xml.add_item("XMJE", cents_text(item.amount));
    xml.add_item("SL", line.slv.plain_text());
    xml.add_item("SE", cents_text(item.tax));
    xml.add_item("KCE", item.kce);
    xml.close();
}

} // namespace

ElectronicRequest gen_single_dz_xml(DocumentLines document, const XmlRun& run, const QString& fingerprint_text)
{
    const MainRow& head = document.front();
    const std::vector<Item> items = items_of(document, run.settings);
    // The tax numbers are put in capitals here, once, so that the file, the log and the hash all
    // carry the same form.
    RequestRecord record{.fpqqlsh = document_serial(run.djh_time, head.djh),
                         .email = head.email,
                         .buyer_name = head.gfmc,
                         .buyer_tax_number = head.gfsh.toUpper(),
                         .seller_name = run.settings.seller.xfmc,
                         .seller_tax_number = run.settings.seller.xfsh.toUpper()};
    fill_totals(record, items);
    // Must come after fill_totals: the hash covers hjje and hjse, which are empty until then.
    record.hash = hash_xml(record, fingerprint_text);

    XmlWriter xml("gbk");
    const QString version = run.settings.kprj == Software::ukey ? R"( version="2.0")" : "";
    xml.open("business", R"(comment="发票开具" id="FPKJ")" + version);
    xml.open("REQUEST_COMMON_FPKJ", R"(class="REQUEST_COMMON_FPKJ")");
    write_head(xml, record, document, run);
    // The size counts items, not source lines: two goods lines of which one is discounted make 3.
    xml.open("COMMON_FPKJ_XMXXS", fill(R"(class="COMMON_FPKJ_XMXX" size="{}")", items.size()));
    for (const Item& item : items)
        write_item(xml, item);
    return {{import_file_name(record.fpqqlsh, head.gfmc), xml.finish(run.settings.soft_qq)}, record};
}

QString hash_xml(const RequestRecord& request, const QString& fingerprint_text)
{
    // The order of the fields is part of the fingerprint. The e-mail address and the total with
    // tax are not in it.
    const QStringList fields{request.fpqqlsh,     request.buyer_name,        request.buyer_tax_number,
                             request.seller_name, request.seller_tax_number, request.hjje,
                             request.hjse,        fingerprint_text};
    return cal_md5(fields.join(','));
}

} // namespace teskar
