#pragma once

#include <string>

#include "model/label_layout.h"
#include "model/label_sheet.h"
#include "model/true_type.h"

namespace kinroll::model {

// The figures of the font that the layout needs.
TypeMetrics type_metrics(const TrueTypeFont& font);

// A PDF of the laid out labels, a page for each sheet, upright on the
// sheet's paper, in the font the layout was made for. A layout without a
// page gives one empty sheet.
std::string label_pdf(const LabelSheet& sheet, const LabelLayout& layout, const TrueTypeFont& font);

}  // namespace kinroll::model
