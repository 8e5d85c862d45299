#pragma once

#include "storage/settings.h"

namespace teskar {

/// The settings as the split reads them.
struct SplitRules {
    explicit SplitRules(const Settings& settings);

    Decimal fpxx;          ///< 发票下限: the net amount, in yuan, that a full invoice should reach
    Decimal fpsx;          ///< 发票上限: the net amount that it must not pass
    SplitMode cflj_mode;   ///< `whole_quantity` also stands for the modes with places
    int decimal_point = 0; ///< the places of a cut quantity under `whole_quantity`
    int cflj_max_row;      ///< the most lines of an invoice, discount lines included
    bool is_small_no_chaifen;
    Software kprj;
    PriceType djlx;
    PriceMethod djsf;
};

} // namespace teskar
