/*
 * Turns text meant for a line printer into PDF pages of envelope size, one at a time or as a
 * batch. The envelope's size and turn come from environment variables and paper-size files, the
 * font from the first monospaced TrueType file found that suits the characters printed. The single
 * job lays out its lines in memory and returns the PDF with the queue's name for the medium. The
 * batch settles size, turn and font when constructed, then writes its pages into a sink when fed.
 * Settings, files or fonts that cannot be used end in a Failure with a line saying why.
 */
#include "system/page_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "model/failure.h"
#include "model/line_printer_page.h"
#include "model/media_size.h"
#include "model/page_orientation.h"
#include "model/true_type.h"
#include "system/child_process.h"
#include "system/posix.h"

namespace kinroll::system {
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

// An unset variable and one set to nothing both give "", so the callers need only one test.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

constexpr std::size_t kMaximumFont = 32 << 20;
constexpr std::size_t kMaximumPaperFile = 64 << 10;

[[noreturn]] void refuse_file(const std::string& path, const std::string& why,
                              std::source_location location) {
  throw model::Failure{"Device I/O error", location, path + ": " + why};
}

// The limit is shown in whole KiB: 32 << 20 bytes reads as "larger than 32768 KiB".
std::string larger_than(std::size_t limit) {
  return "larger than " + std::to_string(limit >> 10) + " KiB";
}

// A file of another program's, read whole if it is a regular file of at most
// limit bytes; none when it does not exist. Anything else (a device, a FIFO,
// a file too large or unreadable) fails, since it cannot be what was meant.
std::optional<std::string> outside_file(const std::string& path, std::size_t limit,
                                        std::source_location location) {
  // Non-blocking, so that a FIFO cannot hold the open.
  posix::FileDescriptor fd(posix::retry_interrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
  if (!fd.valid()) {
    // Only these two errors mean that the file is absent, which callers pass over; any other, such
    // as EACCES, ends the job.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    refuse_file(path, std::strerror(errno), location);
  }
  struct stat status;
  // Asked of the open descriptor, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  if (::fstat(fd.get(), &status) != 0) refuse_file(path, std::strerror(errno), location);
  if (!S_ISREG(status.st_mode)) refuse_file(path, "not a regular file", location);
  if (static_cast<std::size_t>(status.st_size) > limit) {
    refuse_file(path, larger_than(limit), location);
  }
  std::string bytes;
  // The size is only a hint for the allocation: the loop reads to the end of the file, whatever
  // its length was at the fstat.
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = posix::retry_interrupted([&] { return ::read(fd.get(), buffer, sizeof buffer); });
    if (got < 0) refuse_file(path, std::strerror(errno), location);
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // A file that grows while it is read.
    if (bytes.size() > limit) refuse_file(path, larger_than(limit), location);
  }
}

// The first word of a paper-size file, past its comment lines.
std::string paper_named_in(const std::string& path, std::source_location location) {
  std::optional<std::string> text = outside_file(path, kMaximumPaperFile, location);
  if (!text) return "";
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    // A last line without a newline runs to the end of the text, and the next step then puts the
    // position there to end the loop.
    std::string line = text->substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text->size() : end + 1;
    // The carriage return counts as a blank, so a file with CR LF line ends gives "a4" and not
    // "a4\r".
    std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    return line.substr(start, line.find_first_of(" \t\r", start) - start);
  }
  return "";
}

model::PaperSettings paper_settings(std::source_location location) {
  model::PaperSettings settings;
  settings.envelope = variable("KINROLL_ENVELOPE");
  settings.paper = variable("PAPERSIZE");
  // A file named by PAPERCONF is opened only when PAPERSIZE gives nothing; if it does not exist,
  // the paper stays empty.
  if (settings.paper.empty() && !variable("PAPERCONF").empty()) {
    settings.paper = paper_named_in(variable("PAPERCONF"), location);
  }
  // The first variable that is not empty wins, in the order POSIX gives for a locale category:
  // LC_ALL over LC_PAPER over LANG.
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    settings.locale = variable(name);
    if (!settings.locale.empty()) break;
  }
  settings.system = paper_named_in("/etc/papersize", location);
  return settings;
}

// The system's own choice comes first, when fc-match is installed and succeeds; the fixed paths
// follow in any case. The format asks for the path without a newline, so the output is used as it
// stands.
std::vector<std::string> font_candidates() {
  std::vector<std::string> paths;
  if (auto fc_match = find_on_path("fc-match")) {
    ChildResult found = run_child(*fc_match, {"fc-match", "--format=%{file}", "monospace"});
    if (found.succeeded() && !found.output.empty()) paths.push_back(found.output);
  }
  paths.insert(paths.end(), std::begin(kWellKnownFonts), std::end(kWellKnownFonts));
  return paths;
}

bool shows_all(const model::TrueTypeFont& font, const std::vector<std::u32string>& lines) {
  for (const std::u32string& line : lines) {
    for (char32_t character : line) {
      // Glyph 0 is TrueType's "missing glyph", the box drawn for a character the font lacks.
      if (font.glyph(character) == 0) return false;
    }
  }
  return true;
}

// The first monospaced font that has a glyph for every character printed;
// failing that, the first monospaced font at all.
std::optional<model::TrueTypeFont> monospaced_font(const std::vector<std::u32string>& lines,
                                                   std::source_location location) {
  std::optional<model::TrueTypeFont> fallback;
  for (const std::string& path : font_candidates()) {
    // A missing candidate is skipped, but one that exists and is unreadable, too large or no
    // regular file ends the search with a failure.
    std::optional<std::string> bytes = outside_file(path, kMaximumFont, location);
    if (!bytes) continue;
    std::optional<model::TrueTypeFont> font = model::TrueTypeFont::read(std::move(*bytes));
    if (!font || !font->fixed_pitch()) continue;
    if (shows_all(*font, lines)) return font;
    if (!fallback) fallback = std::move(font);
  }
  return fallback;
}

// The queue's name for the envelope's medium.
std::string medium_for(const PageQueue& queue, const std::string& medium, model::MediumSize size,
                       std::source_location location) {
  // With no media listed there is nothing to match, so the medium keeps its own name. The batch
  // relies on this by passing an empty queue.
  if (queue.media.empty()) return medium;
  if (std::optional<std::string> name = model::medium_among(queue.media, size)) return *name;
  std::string taken;
  for (const std::string& envelope : model::envelope_media(queue.media)) {
    taken += (taken.empty() ? "" : ", ") + envelope;
  }
  throw model::Failure{"Device I/O error", location,
                       "The queue " + queue.name + " takes no " + medium + " envelope (" +
                           model::millimetres(size) + "); " +
                           (taken.empty() ? "it takes no envelope size at all"
                                          : "the envelope sizes it takes: " + taken)};
}

int envelope_turn_setting(std::source_location location) {
  std::string setting = variable("KINROLL_ENVELOPE_ROTATE");
  if (std::optional<int> turn = model::envelope_turn(setting)) return *turn;
  throw model::Failure{
      "Device I/O error", location,
      "KINROLL_ENVELOPE_ROTATE must be 0, 90, 180 or 270, not \"" + setting + "\""};
}

// The envelope's medium and turn from the settings, the medium by the queue's name for it.
struct Setting {
  std::string medium;
  model::MediumSize size;
  std::string queue_medium;
  int turn = 0;
};

Setting envelope_setting(const PageQueue& queue, std::source_location location) {
  std::string medium = model::envelope_medium(paper_settings(location));
  std::optional<model::MediumSize> size = model::medium_size(medium);
  // A known size that is no envelope, such as a sheet of paper, gets its own message here; an
  // unknown name falls through to the next check. Past both, the size is there to be dereferenced.
  if (size && !model::envelope_or_custom(medium)) {
    throw model::Failure{
        "Device I/O error", location,
        "KINROLL_ENVELOPE names " + medium +
            ", which is no envelope; the envelope sizes: " + model::envelope_size_names()};
  }
  if (!size) {
    throw model::Failure{"Device I/O error", location,
                         "KINROLL_ENVELOPE names no envelope size known here: \"" + medium + "\""};
  }
  std::string queue_medium = medium_for(queue, medium, *size, location);
  return {medium, *size, queue_medium, envelope_turn_setting(location)};
}

[[noreturn]] void too_narrow(const Setting& setting, std::source_location location) {
  throw model::Failure{
      "Device I/O error", location,
      "The envelope " + setting.medium + " (" + model::millimetres(setting.size) +
          ") is too narrow for the envelope's lines even at 17 characters per inch"};
}

}  // namespace

PageJob page_job(std::string_view printer_bytes, const model::CodePage& page,
                 const PageQueue& queue, std::source_location location) {
  Setting setting = envelope_setting(queue, location);
  std::vector<std::u32string> lines = model::printed_lines(printer_bytes, page);
  model::TrueTypeFont font = page_font(lines, "the envelope", location);
  std::optional<model::LinePrinterPage> set =
      model::line_printer_pdf(lines, font, setting.size, setting.turn);
  if (!set) too_narrow(setting, location);
  return PageJob{setting.queue_medium, std::move(set->pdf)};
}

// The document function is called for every index here and again in each feed, so it must give the
// same bytes each time: the font is chosen from the characters seen now. One document's text is
// held at a time, not the whole batch.
PageBatch::PageBatch(std::size_t count, Document document, const model::CodePage& page,
                     std::source_location location)
    : count_(count), document_(std::move(document)), page_(page), location_(location) {
  Setting setting = envelope_setting({}, location);
  size_ = setting.size;
  turn_ = setting.turn;
  medium_ = setting.medium;
  // Every character printed, once: the font is the one that shows them all.
  std::bitset<256> used;
  for (std::size_t index = 0; index < count_; ++index) {
    // Where char is signed, byte 0xE9 is -23 and would become a huge index, on which set throws;
    // the cast makes it 233.
    for (char code : document_(index)) used.set(static_cast<unsigned char>(code));
  }
  std::u32string characters;
  used.reset('\r').reset('\n');  // the line ends
  for (std::size_t code = 0; code < used.size(); ++code) {
    if (used.test(code)) characters += page_.to_unicode(static_cast<unsigned char>(code));
  }
  // All the characters go in as one line, since the search for a font looks at which characters
  // occur and not at their layout.
  font_.emplace(page_font({characters}, "the envelopes", location));
}

void PageBatch::feed(model::ByteSink& sink) const {
  model::LinePrinterPdf pdf(*font_, size_, turn_, sink);
  for (std::size_t index = 0; index < count_; ++index) {
    // A page whose lines do not fit stops the batch before finish, so the PDF is never completed
    // without it.
    if (!pdf.add_page(model::printed_lines(document_(index), page_))) {
      too_narrow({medium_, size_, "", turn_}, location_);
    }
  }
  pdf.finish();
}

bool letter_paper_here(std::source_location location) {
  return model::letter_paper(paper_settings(location));
}

model::TrueTypeFont page_font(const std::vector<std::u32string>& lines, std::string_view printed,
                              std::source_location location) {
  // The font may lack some of the characters: a failure comes only when no candidate is monospaced
  // at all.
  std::optional<model::TrueTypeFont> font = monospaced_font(lines, location);
  if (!font) {
    throw model::Failure{"Device I/O error", location,
                         "No monospaced TrueType font to print " + std::string(printed) +
                             " with (Debian: apt-get install fonts-dejavu-core)"};
  }
  return std::move(*font);
}

}  // namespace kinroll::system
