#pragma once

// The words of a PDF and where they stand, as pdftotext -bbox finds them:
// what lets a test say which label a word was printed on.

#include <string>
#include <vector>

namespace testing_support {

struct PdfWord {
  int page = 0;  // from 1
  // In points from the page's top left corner.
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

struct PdfWords {
  std::string why_not;  // empty when the tools could read the document
  std::vector<PdfWord> words;
};

PdfWords words_of(const std::string& pdf);

// One page of a PDF as a grey PNG picture; empty if it cannot be drawn.
std::string png_of_page(const std::string& pdf, int page, int dots_per_inch);

}  // namespace testing_support
