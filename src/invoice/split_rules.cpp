#include "invoice/split_rules.h"

namespace teskar {

// The limits are formed in doubles: their digits go into the quantities of the pieces.
SplitRules::SplitRules(const Settings& settings)
    : fpxx(Decimal::from_double(settings.fp_bb * settings.fp_low_per * 100)),
      fpsx(Decimal::from_double(settings.fp_bb * settings.fp_up_per * 100 - (settings.fp_up_per == 100 ? 0.01 : 0))),
      cflj_mode(settings.cflj_mode), cflj_max_row(settings.cflj_max_row),
      is_small_no_chaifen(settings.is_small_no_chaifen), kprj(settings.kprj), djlx(settings.djlx), djsf(settings.djsf)
{
    if (cflj_mode == SplitMode::quantity_1_place)
        decimal_point = 1;
    else if (cflj_mode == SplitMode::quantity_2_places)
        decimal_point = 2;
    else if (cflj_mode == SplitMode::quantity_3_places)
        decimal_point = 3;
    if (decimal_point > 0)
        cflj_mode = SplitMode::whole_quantity;
}

} // namespace teskar
