#pragma once

// What a PDF job shows, read back with the poppler tools (pdfinfo, pdftotext,
// pdftoppm): its page size and its text laid out at 10 characters per inch.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"

namespace testing_support {

struct PrintedPage {
  std::string why_not;  // empty when the tools could read the document
  int pages = 0;
  double width = 0, height = 0;  // of the first page, in points
  int rotation = 0;
  // The text a tenth of an inch a column, the page's margin taken off the
  // left and the blanks off the right of each line.
  std::vector<std::string> lines;
};

// A word as pdftotext -bbox places it: in points from its page's top left corner.
struct TextBox {
  std::string word;
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int page = 1;
};

// The words of every page; empty with the reason in why_not where the tools fail.
std::vector<TextBox> text_boxes(const std::string& pdf, std::string& why_not);

// The first page drawn in grey (pdftoppm), one byte a dot, 0 black.
struct GreyPage {
  int width = 0, height = 0;
  std::string dots;  // by rows, from the top left
};

// Empty where pdftoppm cannot draw it.
std::optional<GreyPage> grey_page(const std::string& pdf, int dots_per_inch);

// The share of the dark dots of a that have a dark dot of b at most one dot
// away: near 1 where both show the same thing the same way round.
double ink_shared(const GreyPage& a, const GreyPage& b);

// A PostScript job as a PDF (Ghostscript's ps2pdf); empty if it cannot be converted.
std::string pdf_of_postscript(std::string_view job);

// The PDF in a captured job: a driver may put printer commands around it.
std::string pdf_in(std::string_view job);

PrintedPage read_printed_page(const std::string& pdf);

// A page (the first unless told) as a grey PNG picture, dots_per_inch fine,
// turned clockwise by quarter_turns quarters first (qpdf); empty if it cannot be drawn.
std::string png_of(const std::string& pdf, int dots_per_inch, int quarter_turns = 0, int page = 1);

// The printer bytes' lines (CR LF ends) as UTF-8 glyphs, blanks taken off
// the right: what the page must show.
std::vector<std::string> expected_lines(
    std::string_view printer_bytes,
    const kinroll::model::CodePage& page = kinroll::model::code_page_437());

}  // namespace testing_support
