#pragma once

#include "codes/rate_matching.h"

class QWidget;

namespace teskar {

/// Asks the questions of the automatic rates. Nothing on a cancel; throws Refusal for a fixed rate that is not legal.
std::optional<RateOptions> ask_rate_options(QWidget* parent);

} // namespace teskar
