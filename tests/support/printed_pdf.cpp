/*
 * Turns captured print jobs into things a test can compare: lines of text, word boxes, grey dots
 * or PNG pictures. Each reader writes the job into a scratch directory of its own, runs an outside
 * tool on it and parses the file the tool leaves. A missing tool or a failed run comes back as a
 * reason or an empty result, not as an exception. The lines expected from raw printer bytes lose
 * their trailing blanks and empty last lines just as the lines read from a PDF do, so that the two
 * can be compared.
 */
#include "tests/support/printed_pdf.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "model/code_page.h"
#include "model/line_printer_page.h"
#include "model/utf8.h"
#include "tests/support/private_scheduler.h"
#include "tests/support/privileges.h"
#include "tests/support/scratch_files.h"

namespace testing_support {
namespace {

std::string without_trailing_blanks(std::string line) {
  // For a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
  // goes.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// pdfinfo's "Name:   value" lines.
std::string info_field(const std::string& info, const std::string& name) {
  std::istringstream lines(info);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + ":")) {
      // The search starts behind the colon: "Pages:   2" gives "2".
      return line.substr(line.find_first_not_of(' ', name.size() + 1));
    }
  }
  return "";
}

double number_in(std::string_view element, std::string_view name) {
  // The leading blank and the closing =" make the key match a whole attribute name. In <word
  // xMin="56.8" ...> the number starts right behind the key, and strtod stops at the quote after
  // 56.8.
  std::string key = " " + std::string(name) + "=\"";
  std::size_t at = element.find(key);
  if (at == std::string_view::npos) return 0;
  return std::strtod(std::string(element.substr(at + key.size())).c_str(), nullptr);
}

// The text of a word as pdftotext escapes it for HTML.
std::string unescaped(std::string_view text) {
  constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // Each entity is decoded once, and the scan goes on behind it: "&amp;lt;" becomes "&lt;" and
    // not "<".
    auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                               [&](const auto& e) { return text.substr(at).starts_with(e.first); });
    if (entity == std::end(kEntities)) {
      out += text[at++];
    } else {
      out += entity->second;
      at += entity->first.size();
    }
  }
  return out;
}

}  // namespace

std::string pdf_in(std::string_view job) {
  std::size_t start = job.find("%PDF-");
  // The last marker counts, since a PDF that was updated in place holds several; the 5 below is
  // the marker's length.
  std::size_t end = job.rfind("%%EOF");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return "";
  return std::string(job.substr(start, end + 5 - start)) + "\n";
}

PrintedPage read_printed_page(const std::string& pdf) {
  PrintedPage page;
  auto pdfinfo = find_program("pdfinfo");
  auto pdftotext = find_program("pdftotext");
  if (!pdfinfo || !pdftotext) {
    page.why_not = needs_package("pdfinfo and pdftotext (Debian poppler-utils)");
    return page;
  }
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  if (run({pdfinfo->string(), (scratch / "job.pdf").string()}, scratch / "info") != 0) {
    page.why_not = "pdfinfo cannot read the job:\n" + contents(scratch / "info");
    return page;
  }
  std::string info = contents(scratch / "info");
  // The "0" in front lets a missing field read as 0 instead of making stoi throw; "2" becomes
  // "02", still 2.
  page.pages = std::stoi("0" + info_field(info, "Pages"));
  // A value such as "612 x 792 pts (letter)" is read as number, word, number; the rest is left
  // unread.
  std::istringstream size(info_field(info, "Page size"));
  std::string times;
  size >> page.width >> times >> page.height;
  page.rotation = std::stoi("0" + info_field(info, "Page rot"));

  // -fixed: physical layout, one column per tenth of an inch.
  if (run({pdftotext->string(), "-fixed", "7.2", "-f", "1", "-l", "1",
           (scratch / "job.pdf").string(), (scratch / "job.txt").string()},
          scratch / "log") != 0) {
    page.why_not = "pdftotext cannot read the job:\n" + contents(scratch / "log");
    return page;
  }
  std::istringstream text(contents(scratch / "job.txt"));
  for (std::string line; std::getline(text, line, '\n');) {
    // pdftotext ends a page with a form feed, which would otherwise count as text in a last line.
    std::erase(line, '\f');
    page.lines.push_back(without_trailing_blanks(line));
  }
  while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
  // The margin is the smallest indent of the lines that have text. Lines indented by 4 and 6
  // blanks lose 4 each, so their offset of 2 stays. An empty line has no indent to count, and the
  // min() in the erase below keeps its size in bounds.
  std::size_t margin = std::string::npos;
  for (const std::string& line : page.lines) {
    if (!line.empty()) margin = std::min(margin, line.find_first_not_of(' '));
  }
  for (std::string& line : page.lines) line.erase(0, std::min(margin, line.size()));
  return page;
}

std::vector<TextBox> text_boxes(const std::string& pdf, std::string& why_not) {
  auto pdftotext = find_program("pdftotext");
  if (!pdftotext) {
    why_not = needs_package("pdftotext (Debian poppler-utils)");
    return {};
  }
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  if (run({pdftotext->string(), "-bbox", (scratch / "job.pdf").string(),
           (scratch / "job.html").string()},
          scratch / "log") != 0) {
    why_not = "pdftotext cannot read the job:\n" + contents(scratch / "log");
    return {};
  }
  std::string html = contents(scratch / "job.html");
  std::vector<TextBox> boxes;
  // Words carry no page number of their own; they belong to the last <page> tag passed, so the
  // first page is 1.
  int page = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    std::string_view rest = std::string_view(html).substr(at);
    if (rest.starts_with("<page ")) ++page;
    if (!rest.starts_with("<word ")) continue;
    std::size_t head_end = rest.find('>');
    std::string_view head = rest.substr(0, head_end);
    std::string_view word = rest.substr(head_end + 1, rest.find("</word>") - head_end - 1);
    boxes.push_back({unescaped(word), number_in(head, "xMin"), number_in(head, "yMin"),
                     number_in(head, "xMax"), number_in(head, "yMax"), page});
  }
  return boxes;
}

std::optional<GreyPage> grey_page(const std::string& pdf, int dots_per_inch) {
  auto pdftoppm = find_program("pdftoppm");
  if (!pdftoppm) return std::nullopt;
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  if (run({pdftoppm->string(), "-gray", "-singlefile", "-r", std::to_string(dots_per_inch),
           (scratch / "job.pdf").string(), (scratch / "page").string()},
          scratch / "log") != 0) {
    return std::nullopt;
  }
  // A binary PGM: "P5", width, height, maximum, one blank, then the dots.
  std::istringstream file(contents(scratch / "page.pgm"));
  std::string magic;
  int maximum = 0;
  GreyPage page;
  file >> magic >> page.width >> page.height >> maximum;
  // Exactly one byte is skipped here, because the dots are raw bytes and the first of them may
  // look like a blank.
  file.get();
  // A maximum of 255 means one byte a dot, as the size computed below requires.
  if (magic != "P5" || maximum != 255) return std::nullopt;
  page.dots.resize(static_cast<std::size_t>(page.width) * page.height);
  file.read(page.dots.data(), static_cast<std::streamsize>(page.dots.size()));
  if (!file) return std::nullopt;
  return page;
}

double ink_shared(const GreyPage& a, const GreyPage& b) {
  auto dark = [](const GreyPage& page, int x, int y) {
    // Places outside the page count as light, so the search around a dot at the edge needs no
    // check of its own. The cast matters where char is signed: a light dot of 200 would read as
    // -56 and pass for dark.
    return x >= 0 && y >= 0 && x < page.width && y < page.height &&
           static_cast<unsigned char>(page.dots[static_cast<std::size_t>(y) * page.width + x]) <
               128;
  };
  int inked = 0, shared = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!dark(a, x, y)) continue;
      ++inked;
      // The dot itself and its eight neighbours are tried, which forgives a shift of one dot from
      // rounding; the search stops at the first dark one.
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) near = dark(b, x + dx, y + dy);
      }
      if (near) ++shared;
    }
  }
  // The share is of a's dots alone, so swapping the pages can change it: 190 of 200 dots found
  // again give 0.95, however much more ink b holds. A page without ink gives 0 instead of dividing
  // by zero.
  return inked == 0 ? 0 : static_cast<double>(shared) / inked;
}

std::string pdf_of_postscript(std::string_view job) {
  auto ps2pdf = find_program("ps2pdf");
  // Whatever a driver puts before the PostScript header is cut off.
  std::size_t start = job.find("%!PS");
  if (!ps2pdf || start == std::string_view::npos) return "";
  ScratchDirectory scratch;
  write_file(scratch / "job.ps", job.substr(start));
  if (run({ps2pdf->string(), (scratch / "job.ps").string(), (scratch / "job.pdf").string()},
          scratch / "log") != 0) {
    return "";
  }
  return contents(scratch / "job.pdf");
}

std::string png_of(const std::string& pdf, int dots_per_inch, int quarter_turns, int page) {
  auto pdftoppm = find_program("pdftoppm");
  auto qpdf = find_program("qpdf");
  if (!pdftoppm || (quarter_turns != 0 && !qpdf)) return "";
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  // The plus sign adds the turn to the rotation the pages already have; one quarter is +90. qpdf
  // rewrites the scratch copy, which pdftoppm then draws.
  if (quarter_turns != 0 && run({qpdf->string(), "--rotate=+" + std::to_string(90 * quarter_turns),
                                 (scratch / "job.pdf").string(), "--replace-input"},
                                scratch / "log") != 0) {
    return "";
  }
  std::string number = std::to_string(page);
  if (run({pdftoppm->string(), "-png", "-gray", "-singlefile", "-f", number, "-l", number, "-r",
           std::to_string(dots_per_inch), (scratch / "job.pdf").string(),
           (scratch / "page").string()},
          scratch / "log") != 0) {
    return "";
  }
  return contents(scratch / "page.png");
}

std::vector<std::string> expected_lines(std::string_view printer_bytes,
                                        const kinroll::model::CodePage& page) {
  std::vector<std::string> lines;
  // Glyphs are gathered as code points and written as UTF-8, the form in which the tools' text is
  // read. Nothing is taken off the left here.
  for (const std::u32string& glyphs : kinroll::model::printed_lines(printer_bytes, page)) {
    std::string line;
    for (char32_t glyph : glyphs) kinroll::model::append_utf8(line, glyph);
    lines.push_back(without_trailing_blanks(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace testing_support
