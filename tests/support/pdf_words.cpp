/*
 * Turns PDF bytes into words with their positions, or into the picture of one page, by running the
 * poppler tools on a copy in a scratch directory and reading back what they wrote. words_of walks
 * the tags that pdftotext -bbox writes, counts the pages, takes the coordinates from each word tag
 * with number_in and undoes the escapes of its text. It gives the reason for a failure in why_not,
 * while png_of_page answers any failure with an empty string.
 */
#include "tests/support/pdf_words.h"

#include <cstdlib>
#include <string_view>

#include "tests/support/private_scheduler.h"
#include "tests/support/scratch_files.h"

namespace testing_support {
namespace {

double number_in(std::string_view element, std::string_view name) {
  // The blank in front and the =" behind make the key match a whole attribute name, not the tail
  // of a longer one.
  std::string key = " " + std::string(name) + "=\"";
  std::size_t at = element.find(key);
  if (at == std::string_view::npos) return 0;
  // strtod stops at the closing quote, so xMin="72.5" gives 72.5. The copy supplies the zero byte
  // at the end that a view lacks.
  return std::strtod(std::string(element.substr(at + key.size())).c_str(), nullptr);
}

// The text of a word as pdftotext escapes it for HTML.
std::string unescaped(std::string_view text) {
  constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  // The scan moves past each decoded entity and never reads its own output again, so &amp;lt;
  // becomes &lt; and not <.
  for (std::size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(at).starts_with(entity)) {
        out += character;
        at += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[at++];
  }
  return out;
}

}  // namespace

PdfWords words_of(const std::string& pdf) {
  PdfWords found;
  auto pdftotext = find_program("pdftotext");
  if (!pdftotext) {
    found.why_not = "pdftotext is not installed (Debian poppler-utils)";
    return found;
  }
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  if (run({pdftotext->string(), "-bbox", (scratch / "job.pdf").string(),
           (scratch / "words.html").string()},
          scratch / "log") != 0) {
    found.why_not = "pdftotext cannot read the document:\n" + contents(scratch / "log");
    return found;
  }
  std::string html = contents(scratch / "words.html");
  int page = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    std::string_view rest = std::string_view(html).substr(at);
    if (rest.starts_with("<page ")) {
      ++page;
    } else if (rest.starts_with("<word ")) {
      std::size_t head_end = rest.find('>');
      std::string_view head = rest.substr(0, head_end);
      std::size_t text_end = rest.find("</word>");
      // The text starts one past the > of the opening tag: with > at 60 and </word> at 66 it is 66
      // - 60 - 1 = 5 bytes long.
      found.words.push_back({page, number_in(head, "xMin"), number_in(head, "yMin"),
                             number_in(head, "xMax"), number_in(head, "yMax"),
                             unescaped(rest.substr(head_end + 1, text_end - head_end - 1))});
    }
  }
  return found;
}

std::string png_of_page(const std::string& pdf, int page, int dots_per_inch) {
  auto pdftoppm = find_program("pdftoppm");
  if (!pdftoppm) return "";
  ScratchDirectory scratch;
  write_file(scratch / "job.pdf", pdf);
  std::string number = std::to_string(page);
  if (run({pdftoppm->string(), "-png", "-gray", "-singlefile", "-f", number, "-l", number, "-r",
           std::to_string(dots_per_inch), (scratch / "job.pdf").string(),
           (scratch / "page").string()},
          scratch / "log") != 0) {
    return "";
  }
  return contents(scratch / "page.png");
}

}  // namespace testing_support
