#pragma once

#include "widgets/TextLimitFormatter.h"

namespace vesk {

// The setup panes' name for the widget kit's length limit: refuses any edit that would make a field
// longer than formatterWithMaxLength()'s number of characters.
using MaxLengthFormatter = TextLimitFormatter;

}  // namespace vesk
