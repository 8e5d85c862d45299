#pragma once

#include "widgets/full_table_model.h"

namespace teskar {

/// Table `preview`, aligned like the lines of an invoice, with amount and tax to two decimals.
class PreviewTableModel final : public FullTableModel {
public:
    enum Column { id, xmmc, ggxh, jldw, sl, dj, je, slv, se };

    PreviewTableModel();

    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace teskar
