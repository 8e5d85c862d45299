/*
 * Builds the request file of a small invoice and its row in the invoice table, either as just
 * generated or as issued with a PDF. Both ways go through add_row, so file names and rows share
 * the same serial and buyer.
 */
#include "support/invoice_request.h"

#include "base/gbk.h"
#include "base/text.h"

namespace teskar::test {

QString InvoiceRequest::xml() const
{
    return fill(R"(<?xml version="1.0" encoding="gbk"?>
<business id="FPKJ"><REQUEST_COMMON_FPKJ>
<COMMON_FPKJ_FPT><FPQQLSH>{}</FPQQLSH><KPLX>0</KPLX><XSF_NSRSBH>91110108ma01abcd2x</XSF_NSRSBH><XSF_MC>青禾文具</XSF_MC>
<GMF_NSRSBH/><GMF_MC>{}</GMF_MC><JSHJ>113.00</JSHJ><HJJE>100.00</HJJE><HJSE>13.00</HJSE><BZ>订单1</BZ></COMMON_FPKJ_FPT>
<COMMON_FPKJ_XMXXS><LINE><FPHXZ>0</FPHXZ><XMMC>*文具*钢笔</XMMC><XMJE>100.00</XMJE></LINE></COMMON_FPKJ_XMXXS>
</REQUEST_COMMON_FPKJ></business><!-- end -->)",
                serial(), buyer);
}

void InvoiceRequest::generate(const ScratchFolder& folder) const
{
    // Encoded as GBK because the XML declares that encoding.
    folder.put("导入文件/" + file_name(), encode_gbk(xml()));
    Database db = folder.open();
    add_row(db);
}

QString InvoiceRequest::log_as_downloaded(const ScratchFolder& folder, const QString& number) const
{
    Database db = folder.open();
    add_row(db);
    // The id is that of the row add_row has just inserted through this same connection, so no
    // other insert may come between.
    db.run("UPDATE invoice SET invoice_code='044001900111',invoice_number=?,open_date='20240102' WHERE id=?", number,
           db.last_insert_id());
    // Number 12345678 with the default buyer gives 044001900111_12345678_远山商贸.pdf.
    const QString name = fill("044001900111_{}_{}.pdf", number, buyer);
    folder.put("电子发票文件/" + name, name.toUtf8());
    return name;
}

void InvoiceRequest::add_row(Database& db) const
{
    db.run("INSERT INTO invoice(fpqqlsh,hash,buyer_name,seller_name,hjje,hjse,jshj,email) "
           "VALUES(?,'f1ng3r',?,'青禾文具',100,13,113,?)",
           serial(), buyer, email);
}

} // namespace teskar::test
