#include "system/page_job.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "model/failure.h"
#include "model/line_printer_page.h"
#include "model/media_size.h"
#include "model/true_type.h"
#include "system/child_process.h"

namespace console {
namespace {

// Where the common distributions keep the monospaced fonts that show every
// glyph of the PC character set.
constexpr const char* kWellKnownFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
    "/usr/share/fonts/liberation-mono/LiberationMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMono.ttf",
};

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::optional<std::string> file_contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

// The first word of a paper-size file, past its comment lines.
std::string paper_named_in(const std::string& path) {
  std::optional<std::string> text = file_contents(path);
  if (!text) return "";
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    std::string line = text->substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text->size() : end + 1;
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    return line.substr(start, line.find_first_of(" \t\r", start) - start);
  }
  return "";
}

PaperSettings paper_settings() {
  PaperSettings settings;
  settings.envelope = variable("KINROLL_ENVELOPE");
  settings.paper = variable("PAPERSIZE");
  if (settings.paper.empty() && !variable("PAPERCONF").empty()) {
    settings.paper = paper_named_in(variable("PAPERCONF"));
  }
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    settings.locale = variable(name);
    if (!settings.locale.empty()) break;
  }
  settings.system = paper_named_in("/etc/papersize");
  return settings;
}

std::vector<std::string> font_candidates() {
  std::vector<std::string> paths;
  if (auto fc_match = find_on_path("fc-match")) {
    ChildResult found = run_child(*fc_match, {"fc-match", "--format=%{file}", "monospace"});
    if (found.succeeded() && !found.output.empty()) paths.push_back(found.output);
  }
  paths.insert(paths.end(), std::begin(kWellKnownFonts), std::end(kWellKnownFonts));
  return paths;
}

bool shows_all(const TrueTypeFont& font, const std::vector<std::u32string>& lines) {
  for (const std::u32string& line : lines) {
    for (char32_t character : line) {
      if (font.glyph(character) == 0) return false;
    }
  }
  return true;
}

// The first monospaced font that has a glyph for every character printed;
// failing that, the first monospaced font at all.
std::optional<TrueTypeFont> monospaced_font(const std::vector<std::u32string>& lines) {
  std::optional<TrueTypeFont> fallback;
  for (const std::string& path : font_candidates()) {
    std::optional<std::string> bytes = file_contents(path);
    if (!bytes) continue;
    std::optional<TrueTypeFont> font = TrueTypeFont::read(std::move(*bytes));
    if (!font || !font->fixed_pitch()) continue;
    if (shows_all(*font, lines)) return font;
    if (!fallback) fallback = std::move(font);
  }
  return fallback;
}

}  // namespace

PageJob page_job(std::string_view printer_bytes, const CodePage& page,
                 std::source_location location) {
  return page_job(std::vector<std::string>{std::string(printer_bytes)}, page, location);
}

PageJob page_job(const std::vector<std::string>& printer_documents, const CodePage& page,
                 std::source_location location) {
  std::string medium = envelope_medium(paper_settings());
  std::optional<MediumSize> size = medium_size(medium);
  if (!size) {
    throw Failure{"Device I/O error", location,
                  "KINROLL_ENVELOPE names no envelope size known here: \"" + medium + "\""};
  }
  std::vector<std::vector<std::u32string>> documents;
  std::vector<std::u32string> every_line;
  for (const std::string& bytes : printer_documents) {
    documents.push_back(printed_lines(bytes, page));
    every_line.insert(every_line.end(), documents.back().begin(), documents.back().end());
  }
  TrueTypeFont font = page_font(every_line, location);
  return PageJob{medium, line_printer_batch_pdf(documents, font, *size)};
}

bool letter_paper_here() { return letter_paper(paper_settings()); }

TrueTypeFont page_font(const std::vector<std::u32string>& lines, std::source_location location) {
  std::optional<TrueTypeFont> font = monospaced_font(lines);
  if (!font) {
    throw Failure{"Device I/O error", location,
                  "No monospaced TrueType font to print the envelope with "
                  "(Debian: apt-get install fonts-dejavu-core)"};
  }
  return std::move(*font);
}

}  // namespace console
