/*
 * Builds the GBK import XML of one document. `gen_single_xml` opens the nested elements, has the
 * head written and then adds an item for each line, followed at once by a second item if the line
 * has a discount. `goods_texts` and `discount_texts` prepare what differs between those two items,
 * and `write_item` takes the rest from the same line. The helpers share one writer, so the order
 * of the calls is the order of the elements.
 */
#include "output/paper_xml.h"

#include "base/product.h"
#include "invoice/discount_line.h"
#include "output/xml_writer.h"

namespace teskar {

namespace {

/// The texts in which a goods line and its discount line differ.
struct ItemTexts {
    QString ggxh, jldw, sl, dj, je, se, kce;
};

QString amount_text(const Decimal& amount, Software kprj)
{
    // 航信 recomputes the tax from the unrounded amount, so it must not be cut to cents here.
    return kprj == Software::hangxin ? amount.plain_text() : cents_text(amount);
}

ItemTexts goods_texts(const MainRow& line, const Settings& settings)
{
    ItemTexts texts{
        .ggxh = line.ggxh, .jldw = line.jldw, .je = amount_text(line.je, settings.kprj), .se = cents_text(line.se)};
    // Quantity and price are given together or not at all. Without `keep_djsl`, or with a quantity
    // that is not above zero, both elements are empty.
    if (settings.keep_djsl && line.sl > 0) {
        texts.sl = quantity_text(line.sl);
        texts.dj = line.dj.plain_text();
    }
    // Without this test a line that has no `kce` would show a zero amount instead of an empty
    // element.
    if (line.kce > 0)
        texts.kce = cents_text(line.kce);
    return texts;
}

// Texts not set here stay empty, so the discount item has no specification, unit, quantity, price
// or `Kce`.
ItemTexts discount_texts(const MainRow& line, const Settings& settings)
{
    // The sign turns a stored discount of 5 into -5. The tax is worked out from this same value,
    // so for software other than 航信 the rounding comes before the tax, not after it.
    const Decimal amount = settings.kprj == Software::hangxin ? -line.zk : -my_round(line.zk);
    return {.je = amount_text(amount, settings.kprj), .se = cents_text(file_discount_tax(line, amount, settings.djlx))};
}

// Opens and closes its own `Sph`, so the writer is back at the level of the list when the next
// item begins.
void write_item(XmlWriter& xml, int xh, const MainRow& line, const ItemTexts& texts)
{
    xml.open("Sph");
    xml.add_item("Xh", QString::number(xh));
    xml.add_item("Qyspbm");
    xml.add_item("Spmc", line.spmc);
    xml.add_item("Ggxh", texts.ggxh);
    xml.add_item("Jldw", texts.jldw);
    xml.add_item("Spbm", line.spbm);
    xml.add_item("Syyhzcbz", line.syyhzcbz);
    xml.add_item("Lslbz", line.lslbz);
    xml.add_item("Yhzcsm", line.yhzcsm);
    xml.add_item("Sl", texts.sl);
    xml.add_item("Dj", texts.dj);
    xml.add_item("Je", texts.je);
    xml.add_item("Slv", line.slv.plain_text());
    xml.add_item("Se", texts.se);
    xml.add_item("Kce", texts.kce);
    xml.close();
}

// Buyer and remark come from the first line, but both flags are worked out from the whole
// document.
void write_head(XmlWriter& xml, const QString& serial, DocumentLines document, const XmlRun& run)
{
    const MainRow& head = document.front();
    xml.add_item("Djh", serial);
    xml.add_item("Gfmc", head.gfmc);
    xml.add_item("Gfsh", head.gfsh);
    xml.add_item("Gfdzdh", head.gfdzdh);
    xml.add_item("Gfyhzh", head.gfyhzh);
    xml.add_item("Bz", head.bz);
    xml.add_item("Fhr", run.settings.fhr);
    xml.add_item("Skr", run.payee(head));
    xml.add_item("Spbmbbh", run.settings.spbm_bbh);
    xml.add_item("Hsbz", levy_flag(document));
    xml.add_item("Slsm_3", three_percent_flag(document));
    if (run.settings.kprj != Software::hangxin)
        xml.add_item("Sgbz", run.settings.sgbz);
}

} // namespace

ImportFile gen_single_xml(DocumentLines document, const XmlRun& run)
{
    const QString serial = document_serial(run.djh_time, document.front().djh);

    XmlWriter xml("GBK");
    xml.open("Kp");
    xml.add_item("Version", xml_ver);
    xml.open("Fpxx");
    xml.add_item("Zsl", "1");
    xml.open("Fpsj");
    xml.open("Fp");
    write_head(xml, serial, document, run);
    xml.open("Spxx");
    // Counts items, not lines: if the first line has a discount, it takes 1 and 2, and the second
    // line starts at 3.
    int xh = 0;
    for (const MainRow& line : document) {
        write_item(xml, ++xh, line, goods_texts(line, run.settings));
        if (!line.zk.is_zero())
            write_item(xml, ++xh, line, discount_texts(line, run.settings));
    }
    // The same serial stands in the file name and in `Djh`, which ties the file to its content.
    return {import_file_name(serial, document.front().gfmc), xml.finish(run.settings.soft_qq)};
}

} // namespace teskar
