#pragma once

#include "support/scratch_folder.h"

namespace teskar::test {

/// A small electronic invoice of 100.00 and 13.00 tax, as generating leaves it.
struct InvoiceRequest {
    QString djh = "1";
    QString buyer = "远山商贸";
    QString email;

    QString serial() const { return "240102030405" + djh.rightJustified(7, '0'); }
    QString file_name() const { return serial() + '-' + buyer + ".xml"; }
    QString result_name() const { return serial() + '-' + buyer + "_开票结果.xml"; }
    QString xml() const;

    /// Writes the request into 导入文件 and its row into the invoice log.
    void generate(const ScratchFolder& folder) const;
    /// Writes the row of an invoice issued on 2 January 2024 under `number`, and its PDF, whose content is its name.
    /// Returns that name.
    QString log_as_downloaded(const ScratchFolder& folder, const QString& number) const;
    void add_row(Database& db) const;
};

} // namespace teskar::test
