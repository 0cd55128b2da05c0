#include <algorithm>

#include "model/ascii.h"
#include "model/charsets.h"
#include "model/vcard.h"
#include "model/vcard_card.h"

namespace kinroll::model::vcard {
namespace {

// A card may carry another (an AGENT of version 2.1); deeper nesting is refused.
constexpr int kDepthLimit = 4;
// A line with this many NUL bytes is no text: an image, an archive, a
// database, or UTF-16 without its byte-order mark.
constexpr std::size_t kNulLimit = 4;

constexpr std::string_view kBinary = "binary data, not text";

bool is_control_byte(char byte) {
  auto code = static_cast<unsigned char>(byte);
  return (code < 0x20 && byte != '\t') || code == 0x7F;
}

// CR, LF and NUL end a run of a line's bytes; one comparison passes over
// every printable byte, as all of them come after CR.
bool ends_run(char byte) {
  auto code = static_cast<unsigned char>(byte);
  return code <= '\r' && (code == '\r' || code == '\n' || code == '\0');
}

// A byte-order mark and the set of the text it begins.
struct Mark {
  std::string_view bytes;
  std::string_view charset;  // empty for UTF-8
  std::size_t unit;
};

// The longer marks first: UTF-32LE begins as UTF-16LE does.
constexpr Mark kMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE", 4},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE", 4},
    {"\xEF\xBB\xBF", "", 1},
    {"\xFF\xFE", "UTF-16LE", 2},
    {"\xFE\xFF", "UTF-16BE", 2},
};

}  // namespace

struct Reader::State {
  const CodePage* code_page;
  const CharsetDecoder* charsets;
  std::vector<Card> cards;
  std::string error;

  long long line_number = 0;  // lines ended so far
  std::string physical;       // the line being read
  std::size_t nuls = 0;       // NUL bytes in it
  // CRs met since the last byte of text: one or two of them and an LF end
  // one line (some phones end every line with CR CR LF), a lone CR ends one.
  int pending_crs = 0;
  bool at_start = true;  // nothing read yet: a byte-order mark may come
  std::string logical;   // the unfolded line, waiting for its continuation
  long long logical_line = 0;
  bool logical_open = false;

  // A UTF-16 or UTF-32 text is read as UTF-8, a whole number of units at a time.
  std::string_view wide_charset;
  std::size_t wide_unit = 0;  // 0 for a text of bytes
  std::string wide_pending;   // the bytes of a unit, or of a surrogate pair, not yet whole

  int depth = 0;  // 0 between cards
  CardText card;
  long long card_line = 0;

  bool fail(long long line, std::string_view message) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + std::string(message);
    return false;
  }

  bool too_long(long long line) { return fail(line, "a line longer than 8 MiB"); }

  bool quoted_printable_goes_on() const {
    if (logical.empty() || logical.back() != '=') return false;
    std::size_t colon = logical.find(':');
    return colon != std::string::npos &&
           ascii_uppercase(logical.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
  }

  bool end_of_physical_line() {
    ++line_number;
    nuls = 0;
    // The line's buffer is kept for the next: no allocation a line.
    bool taken = take_line(physical);
    physical.clear();
    return taken;
  }

  bool take_line(const std::string& line) {
    bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
    if (logical_open && (folded || quoted_printable_goes_on())) {
      if (quoted_printable_goes_on()) {
        logical.pop_back();
        logical += line;
      } else {
        logical.append(line, 1);
      }
      if (logical.size() > kLineLimit) return too_long(logical_line);
      return true;
    }
    if (logical_open && !logical_done()) return false;
    logical.assign(line);
    logical_line = line_number;
    logical_open = true;
    return true;
  }

  // One whole line, unfolded.
  bool logical_done() {
    logical_open = false;
    std::string_view line = logical;
    if (trimmed(line).empty()) return true;
    std::size_t colon = name_end(line);
    Property property;
    std::string_view value;
    if (colon != std::string_view::npos) {
      property = parse_name_and_parameters(line.substr(0, colon));
      value = line.substr(colon + 1);
    }
    bool begin = property.name == "BEGIN" && same_ignoring_case(trimmed(value), "VCARD");
    bool end = property.name == "END" && same_ignoring_case(trimmed(value), "VCARD");
    if (depth == 0) {
      if (!begin) return outside_card(line);
      if (cards.size() >= kCardLimit) return fail(logical_line, "more than 100000 cards");
      depth = 1;
      clear_card();
      card.unicode_file = wide_unit != 0;
      card_line = logical_line;
      return true;
    }
    if (colon == std::string_view::npos) {
      return fail(logical_line, "not a vCard line (NAME:value expected)");
    }
    if (begin) {
      if (++depth > kDepthLimit) return fail(logical_line, "cards nested too deep");
      return true;
    }
    if (end) {
      if (--depth == 0) finish_card();
      return true;
    }
    if (depth > 1) return true;
    if (const std::string* charset = property.parameter("CHARSET");
        charset && card.named_charset.charset.empty()) {
      card.named_charset = {*charset, property.name};
    }
    if (!kept_name(property.name)) return true;
    if (property.name == "VERSION") {
      card.version = std::string(trimmed(value));
      return true;
    }
    std::size_t same = std::count_if(card.properties.begin(), card.properties.end(),
                                     [&](const Property& p) { return p.name == property.name; });
    if (same >= kKeptPerName) return true;
    property.value = std::string(value);
    property.line = logical_line;
    card.properties.push_back(std::move(property));
    return true;
  }

  // The first colon outside double quotes ends the name and parameters;
  // most lines have no quote before their first colon.
  static std::size_t name_end(std::string_view line) {
    std::size_t colon = line.find(':');
    if (line.substr(0, colon).find('"') == std::string_view::npos) return colon;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
  }

  // A line where a card must begin: a Ctrl-Z or other padding that old
  // programs leave at the end is passed over.
  bool outside_card(std::string_view line) {
    bool padding = std::all_of(line.begin(), line.end(),
                               [](char byte) { return byte == ' ' || is_control_byte(byte); });
    if (padding) return true;
    bool controls = std::any_of(line.begin(), line.end(), is_control_byte);
    if (controls || line.starts_with("\x89PNG")) return fail(logical_line, kBinary);
    if (cards.empty()) return fail(logical_line, "not a vCard file (BEGIN:VCARD expected)");
    return fail(logical_line, "text after a card (BEGIN:VCARD expected)");
  }

  void finish_card() {
    Card& made = cards.emplace_back();
    made.line = card_line;
    make_card(card, *code_page, *charsets, made);
    clear_card();
  }

  // The card's buffers are kept for the next: no allocation of its list a card.
  void clear_card() {
    card.version.clear();
    card.named_charset = {};
    card.properties.clear();
    card.unicode_file = false;
  }

  bool feed(std::string_view bytes) {
    if (!error.empty()) return false;
    if (!at_start) return wide_unit ? feed_wide(bytes, false) : feed_bytes(bytes);
    // A byte-order mark may be split over feeds; it is short enough to wait for.
    physical.append(bytes);
    auto may_become = [&](const Mark& mark) { return mark.bytes.starts_with(physical); };
    if (physical.size() < 4 && std::any_of(std::begin(kMarks), std::end(kMarks), may_become)) {
      return true;
    }
    return start(false);
  }

  // The first bytes, which tell the text's set by its byte-order mark.
  bool start(bool final) {
    at_start = false;
    std::string first;
    first.swap(physical);
    std::string_view rest = first;
    for (const Mark& mark : kMarks) {
      if (!rest.starts_with(mark.bytes)) continue;
      rest.remove_prefix(mark.bytes.size());
      if (mark.unit > 1) {
        wide_charset = mark.charset;
        wide_unit = mark.unit;
        return feed_wide(rest, final);
      }
      break;
    }
    return feed_bytes(rest);
  }

  bool feed_wide(std::string_view bytes, bool final) {
    wide_pending.append(bytes);
    std::size_t whole = final ? wide_pending.size() : wide_pending.size() / wide_unit * wide_unit;
    if (!final && wide_unit == 2 && whole >= 2) {
      bool little = wide_charset == "UTF-16LE";
      auto last = static_cast<unsigned char>(wide_pending[whole - (little ? 1 : 2)]);
      // The first half of a surrogate pair waits for its second.
      if (last >= 0xD8 && last <= 0xDB) whole -= 2;
    }
    std::optional<std::u32string> text =
        charsets->decode(std::string_view(wide_pending).substr(0, whole), wide_charset);
    if (!text)
      return fail(line_number + 1,
                  "the text is " + std::string(wide_charset) + ", which cannot be read here");
    wide_pending.erase(0, whole);
    return feed_bytes(encode_utf8(*text));
  }

  bool feed_bytes(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      char byte = bytes[at];
      if (byte == '\r') {
        ++at;
        if (pending_crs < 2) {
          ++pending_crs;
        } else if (!end_of_physical_line()) {
          return false;
        }
        continue;
      }
      if (byte == '\n') {
        ++at;
        pending_crs = 0;
        if (!end_of_physical_line()) return false;
        continue;
      }
      if (pending_crs > 0 && !end_lone_crs()) return false;
      // The bytes up to the next line end or NUL go in at once.
      std::size_t end = at + 1;
      if (byte != '\0') {
        while (end < bytes.size() && !ends_run(bytes[end])) ++end;
      }
      if (byte == '\0' && ++nuls >= kNulLimit) return fail(line_number + 1, kBinary);
      if (physical.size() + (end - at) > kLineLimit) return too_long(line_number + 1);
      physical.append(bytes.substr(at, end - at));
      at = end;
    }
    return true;
  }

  // CRs that no LF followed: each ends a line.
  bool end_lone_crs() {
    for (; pending_crs > 0; --pending_crs) {
      if (!end_of_physical_line()) return false;
    }
    return true;
  }

  bool finish() {
    if (!error.empty()) return false;
    if (at_start && !start(true)) return false;
    if (wide_unit && !wide_pending.empty() && !feed_wide("", true)) return false;
    if (!end_lone_crs()) return false;
    if (!physical.empty() && !end_of_physical_line()) return false;
    if (logical_open && !logical_done()) return false;
    if (depth > 0) return fail(card_line, "the card that begins here has no END:VCARD");
    if (cards.empty()) return fail(line_number == 0 ? 1 : line_number, "no card in the file");
    return true;
  }
};

Reader::Reader(const CodePage& code_page, const CharsetDecoder& charsets)
    : state_(std::make_unique<State>()) {
  state_->code_page = &code_page;
  state_->charsets = &charsets;
}
Reader::~Reader() = default;

bool Reader::feed(std::string_view bytes) { return state_->feed(bytes); }
bool Reader::finish() { return state_->finish(); }
const std::vector<Card>& Reader::cards() const { return state_->cards; }
std::vector<Card> Reader::take_cards() { return std::move(state_->cards); }
const std::string& Reader::error() const { return state_->error; }

}  // namespace kinroll::model::vcard
