#pragma once

#include <string>

#include "model/byte_stream.h"
#include "model/label_layout.h"
#include "model/label_sheet.h"
#include "model/pdf_document.h"
#include "model/true_type.h"

namespace kinroll::model {

// The figures of the font that the layout needs.
TypeMetrics type_metrics(const TrueTypeFont& font);

// A PDF of the laid out labels, a page for each sheet, upright on the
// sheet's paper, in the font the layout was made for. A layout without a
// page gives one empty sheet.
std::string label_pdf(const LabelSheet& sheet, const LabelLayout& layout, const TrueTypeFont& font);

// The same written to the sink as the labels are set: each sheet's page goes
// out once the first label of the next is added, or at the end.
class LabelPdf {
 public:
  LabelPdf(const LabelSheet& sheet, const TrueTypeFont& font, ByteSink& out);
  // Lines of a label on the sheet numbered `sheet_index`, counted from 0; the
  // sheets come in order.
  void add(std::size_t sheet_index, const std::vector<SetLine>& lines);
  // The last sheet's page (one empty sheet where no label was added), and the rest of the file.
  void finish();

 private:
  void end_page();

  const LabelSheet& sheet_;
  double advance_;
  PdfDocument pdf_;
  std::size_t sheet_index_ = 0;  // of the page being set
  std::string text_;             // the page's drawing so far
};

}  // namespace kinroll::model
