#include "model/keys.h"

#include <map>
#include <optional>

#include "model/code_page.h"
#include "model/composition.h"
#include "model/utf8.h"

namespace kinroll::model {
namespace {

constexpr char kEsc = '\x1b';
// A code for keys the terminal reports but the PC keyboard has no code for:
// their sequence is consumed and nothing is queued.
constexpr unsigned char kNone = 0;
// Longer than any key sequence; a longer unfinished one is garbage.
constexpr std::size_t kLongestSequence = 64;

// Keys whose xterm forms carry a modifier parameter (CSI 1;m X, CSI n;m ~,
// SS3 m X; m is 2 Shift, 3 Alt, 5 Ctrl) and whose rxvt forms end in $ for
// Shift and ^ for Ctrl. Shift leaves the cursor block's codes as they are.
struct ModifiedKey {
  std::string_view final;  // "A" for CSI A and SS3 A; "15~" for CSI 15~
  unsigned char plain, shift, alt, ctrl;
};

// clang-format off
constexpr ModifiedKey kModifiedKeys[] = {
    {"A", scan::up, scan::up, kNone, kNone},
    {"B", scan::down, scan::down, kNone, kNone},
    {"C", scan::right, scan::right, kNone, scan::ctrl_right},
    {"D", scan::left, scan::left, kNone, scan::ctrl_left},
    {"H", scan::home, scan::home, kNone, scan::ctrl_home},
    {"F", scan::end, scan::end, kNone, scan::ctrl_end},
    {"P", scan::f1, scan::shift_f1, scan::alt_f1, scan::ctrl_f1},
    {"Q", scan::f1 + 1, scan::shift_f1 + 1, scan::alt_f1 + 1, scan::ctrl_f1 + 1},
    {"R", scan::f1 + 2, scan::shift_f1 + 2, scan::alt_f1 + 2, scan::ctrl_f1 + 2},
    {"S", scan::f1 + 3, scan::shift_f1 + 3, scan::alt_f1 + 3, scan::ctrl_f1 + 3},
    {"1~", scan::home, scan::home, kNone, scan::ctrl_home},
    {"7~", scan::home, scan::home, kNone, scan::ctrl_home},
    {"4~", scan::end, scan::end, kNone, scan::ctrl_end},
    {"8~", scan::end, scan::end, kNone, scan::ctrl_end},
    {"2~", scan::insert, scan::insert, kNone, kNone},
    {"3~", scan::del, scan::del, kNone, kNone},
    {"5~", scan::page_up, scan::page_up, kNone, scan::ctrl_page_up},
    {"6~", scan::page_down, scan::page_down, kNone, scan::ctrl_page_down},
    {"11~", scan::f1, scan::shift_f1, scan::alt_f1, scan::ctrl_f1},
    {"12~", scan::f1 + 1, scan::shift_f1 + 1, scan::alt_f1 + 1, scan::ctrl_f1 + 1},
    {"13~", scan::f1 + 2, scan::shift_f1 + 2, scan::alt_f1 + 2, scan::ctrl_f1 + 2},
    {"14~", scan::f1 + 3, scan::shift_f1 + 3, scan::alt_f1 + 3, scan::ctrl_f1 + 3},
    {"15~", scan::f1 + 4, scan::shift_f1 + 4, scan::alt_f1 + 4, scan::ctrl_f1 + 4},
    {"17~", scan::f1 + 5, scan::shift_f1 + 5, scan::alt_f1 + 5, scan::ctrl_f1 + 5},
    {"18~", scan::f1 + 6, scan::shift_f1 + 6, scan::alt_f1 + 6, scan::ctrl_f1 + 6},
    {"19~", scan::f1 + 7, scan::shift_f1 + 7, scan::alt_f1 + 7, scan::ctrl_f1 + 7},
    {"20~", scan::f1 + 8, scan::shift_f1 + 8, scan::alt_f1 + 8, scan::ctrl_f1 + 8},
    {"21~", scan::f10, scan::shift_f1 + 9, scan::alt_f1 + 9, scan::ctrl_f1 + 9},
    {"23~", scan::f11, scan::shift_f11, scan::alt_f11, scan::ctrl_f11},
    {"24~", scan::f12, scan::shift_f12, scan::alt_f12, scan::ctrl_f12},
};

// Sequences of one terminal family only.
constexpr std::pair<std::string_view, unsigned char> kOtherSequences[] = {
    {"\x1b[Z", scan::shift_tab},
    // Linux console F1-F5.
    {"\x1b[[A", scan::f1}, {"\x1b[[B", scan::f1 + 1}, {"\x1b[[C", scan::f1 + 2},
    {"\x1b[[D", scan::f1 + 3}, {"\x1b[[E", scan::f1 + 4},
    // rxvt: Shift with the arrows, Ctrl with Left and Right.
    {"\x1b[a", scan::up}, {"\x1b[b", scan::down}, {"\x1b[c", scan::right}, {"\x1b[d", scan::left},
    {"\x1bOc", scan::ctrl_right}, {"\x1bOd", scan::ctrl_left},
    // rxvt sends Shift-F1 to Shift-F10 as F11 to F20; the first two stay F11 and F12 here.
    {"\x1b[25~", scan::shift_f1 + 2}, {"\x1b[26~", scan::shift_f1 + 3},
    {"\x1b[28~", scan::shift_f1 + 4}, {"\x1b[29~", scan::shift_f1 + 5},
    {"\x1b[31~", scan::shift_f1 + 6}, {"\x1b[32~", scan::shift_f1 + 7},
    {"\x1b[33~", scan::shift_f1 + 8}, {"\x1b[34~", scan::shift_f1 + 9},
};
// clang-format on

using SequenceTable = std::map<std::string, unsigned char, std::less<>>;

void add_modified_forms(SequenceTable& table, const ModifiedKey& key) {
  const std::pair<char, unsigned char> modifiers[] = {
      {'2', key.shift}, {'3', key.alt}, {'5', key.ctrl}};
  std::string final(key.final);
  if (final.back() == '~') {
    std::string number = final.substr(0, final.size() - 1);
    table.emplace("\x1b[" + final, key.plain);
    table.emplace("\x1b[" + number + "$", key.shift);
    table.emplace("\x1b[" + number + "^", key.ctrl);
    for (auto [digit, code] : modifiers) table.emplace("\x1b[" + number + ";" + digit + "~", code);
    return;
  }
  table.emplace("\x1b[" + final, key.plain);
  table.emplace("\x1bO" + final, key.plain);
  for (auto [digit, code] : modifiers) {
    table.emplace("\x1b[1;" + std::string(1, digit) + final, code);
    table.emplace("\x1bO" + std::string(1, digit) + final, code);
  }
}

const SequenceTable& sequence_table() {
  static const SequenceTable table = [] {
    SequenceTable built;
    for (const auto& [bytes, code] : kOtherSequences) built.emplace(bytes, code);
    for (const ModifiedKey& key : kModifiedKeys) add_modified_forms(built, key);
    return built;
  }();
  return table;
}

// The scan codes of the letter keys, a to z.
constexpr unsigned char kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

std::optional<unsigned char> alt_code(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return kLetterScanCodes[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return kLetterScanCodes[byte - 'A'];
  if (byte >= '1' && byte <= '9') return scan::alt_1 + (byte - '1');
  if (byte == '0') return scan::alt_1 + 9;
  if (byte == '-') return scan::alt_1 + 10;
  if (byte == '=') return scan::alt_1 + 11;
  return std::nullopt;
}

std::optional<unsigned char> alt_function_key(unsigned char code) {
  if (code >= scan::f1 && code <= scan::f10) return scan::alt_f1 + (code - scan::f1);
  if (code == scan::f11) return scan::alt_f11;
  if (code == scan::f12) return scan::alt_f12;
  return std::nullopt;
}

bool is_final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }
bool is_parameter_byte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3f; }

// The extent of one decoded unit: its length in bytes (0: more bytes are
// needed) and the event it gives, if any.
struct Unit {
  std::size_t length = 0;
  std::optional<KeyEvent> event;
  // Nonzero when the unit is the start of a sequence too long to finish: the
  // lowest of the parameter bytes that may still follow before its final byte.
  unsigned char runaway = 0;
  // A character the code page lacks, refused unless it is a mark that makes
  // one letter with the letter before it.
  char32_t lacked = 0;
};

Unit extended_unit(std::size_t length, unsigned char code) {
  if (code == kNone) return {length, std::nullopt};
  return {length, KeyEvent{KeyEvent::Kind::key, extended_key(code)}};
}

class Decoder {
 public:
  Decoder(std::string_view bytes, bool final, const CodePage& page)
      : bytes_(bytes), final_(final), page_(page) {}

  Unit next(std::size_t at) const;

 private:
  Unit escape(std::size_t at) const;
  Unit control_sequence(std::size_t at) const;
  Unit shift_three(std::size_t at) const;
  Unit utf8(std::size_t at) const;
  Unit table_or_dropped(std::size_t at, std::size_t length) const;
  // More bytes are needed: wait for them, or, at a flush or when too long, drop what there is.
  Unit unfinished(std::size_t at) const {
    std::size_t kept = bytes_.size() - at;
    if (final_) return {kept, std::nullopt};
    if (kept > kLongestSequence) return {kept, std::nullopt, runaway_parameters(at)};
    return {};
  }
  // CSI takes parameter bytes from 0x20, SS3 from 0x30 (also after an Alt ESC).
  unsigned char runaway_parameters(std::size_t at) const {
    std::size_t introducer = byte(at + 1) == kEsc ? at + 2 : at + 1;
    return byte(introducer) == 'O' ? 0x30 : 0x20;
  }
  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }

  std::string_view bytes_;
  bool final_;
  const CodePage& page_;
};

Unit Decoder::next(std::size_t at) const {
  unsigned char first = byte(at);
  if (first == kEsc) return escape(at);
  if (first >= 0x80) return utf8(at);
  if (first == 0) return extended_unit(1, scan::ctrl_2);
  if (first == 127) return {1, KeyEvent{KeyEvent::Kind::key, character_key(8)}};
  return {1, KeyEvent{KeyEvent::Kind::key, character_key(first)}};
}

Unit Decoder::escape(std::size_t at) const {
  if (at + 1 == bytes_.size()) {
    if (!final_) return {};
    return {1, KeyEvent{KeyEvent::Kind::key, character_key(27)}};
  }
  unsigned char second = byte(at + 1);
  if (second == '[') return control_sequence(at);
  if (second == 'O') return shift_three(at);
  if (second == kEsc) {
    // ESC before a key's own sequence is Alt with that key (rxvt); Alt-Esc otherwise.
    if (at + 2 == bytes_.size()) return unfinished(at);
    unsigned char third = byte(at + 2);
    if (third != '[' && third != 'O') return {2, std::nullopt};
    Unit inner = escape(at + 1);
    if (inner.length == 0) return inner;
    std::optional<unsigned char> alt;
    if (inner.event && is_extended(inner.event->key)) {
      alt = alt_function_key(static_cast<unsigned char>(inner.event->key[1]));
    }
    Unit unit = extended_unit(inner.length + 1, alt.value_or(kNone));
    unit.runaway = inner.runaway;
    return unit;
  }
  if (second >= 0x80) {
    Unit character = utf8(at + 1);
    if (character.length == 0) return character;
    return {character.length + 1, std::nullopt};
  }
  return extended_unit(2, alt_code(second).value_or(kNone));
}

// CSI: parameter and intermediate bytes, then a final byte. A known sequence
// may end early (rxvt's $ after the parameters).
Unit Decoder::control_sequence(std::size_t at) const {
  std::size_t end = at + 2;
  if (end < bytes_.size() && bytes_[end] == '[') {  // Linux console: CSI [ and one letter
    if (end + 1 == bytes_.size()) return unfinished(at);
    if (!is_final_byte(byte(end + 1))) return {3, std::nullopt};
    return table_or_dropped(at, 4);
  }
  for (; end < bytes_.size(); ++end) {
    std::size_t length = end - at + 1;
    if (sequence_table().contains(bytes_.substr(at, length))) return table_or_dropped(at, length);
    unsigned char current = byte(end);
    if (is_final_byte(current)) {
      // An X10 mouse report: CSI M and three raw bytes.
      if (current == 'M' && length == 3) {
        if (bytes_.size() - at < 6) return unfinished(at);
        return {6, std::nullopt};
      }
      return {length, std::nullopt};
    }
    // Not a control sequence after all: drop what was read of it.
    if (!is_parameter_byte(current)) return {length - 1, std::nullopt};
  }
  return unfinished(at);
}

// SS3: optional parameter bytes (old modifier forms), then the key's letter.
// ESC O alone is Alt-O.
Unit Decoder::shift_three(std::size_t at) const {
  std::size_t end = at + 2;
  if (end == bytes_.size() && final_) return extended_unit(2, *alt_code('O'));
  while (end < bytes_.size() && byte(end) >= 0x30 && byte(end) <= 0x3f) ++end;
  if (end == bytes_.size()) return unfinished(at);
  if (!is_final_byte(byte(end))) return {end - at, std::nullopt};
  return table_or_dropped(at, end - at + 1);
}

Unit Decoder::table_or_dropped(std::size_t at, std::size_t length) const {
  const SequenceTable& table = sequence_table();
  auto found = table.find(bytes_.substr(at, length));
  return extended_unit(length, found == table.end() ? kNone : found->second);
}

// One UTF-8 character as its code in the code page; a character the page
// lacks, or bytes that are not UTF-8 (a Latin-1 letter), are refused.
Unit Decoder::utf8(std::size_t at) const {
  Utf8Step step = read_utf8(bytes_, at);
  if (step.status == Utf8Step::Status::incomplete) {
    // A Latin-1 letter alone looks like the start of a character until the timeout.
    if (!final_) return {};
    step.length = bytes_.size() - at;
  }
  std::optional<unsigned char> code;
  if (step.status == Utf8Step::Status::character) code = page_.from_unicode(step.character);
  if (!code || !is_text_code(*code)) {
    char32_t lacked = step.status == Utf8Step::Status::character && !code ? step.character : 0;
    return {step.length, KeyEvent{KeyEvent::Kind::refused, {}}, 0, lacked};
  }
  if (*code < 32) return {step.length, KeyEvent{KeyEvent::Kind::key, typed_glyph_key(*code)}};
  return {step.length, KeyEvent{KeyEvent::Kind::key, character_key(*code)}};
}

}  // namespace

void KeyDecoder::take(const KeyEvent& event, char32_t lacked, std::vector<KeyEvent>& out) {
  if (lacked != 0 && last_letter_ != 0) {
    char32_t together = composition_of(last_letter_, lacked);
    std::optional<unsigned char> code;
    if (together != 0) code = page_->from_unicode(together);
    if (code && *code >= 32 && is_text_code(*code)) {
      // A letter still on its way is replaced; one already taken is
      // replaced by the line editor.
      if (!out.empty() && out.back().key == character_key(last_code_)) {
        out.back().key = character_key(*code);
      } else {
        out.push_back({KeyEvent::Kind::key, composed_key(last_code_, *code)});
      }
      last_letter_ = together;
      last_code_ = *code;
      return;
    }
  }
  out.push_back(event);
  bool letter = event.kind == KeyEvent::Kind::key && event.key.size() == 1 &&
                static_cast<unsigned char>(event.key[0]) >= 32;
  last_code_ = letter ? static_cast<unsigned char>(event.key[0]) : 0;
  last_letter_ = letter ? page_->to_unicode(last_code_) : 0;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
  // The rest of a runaway sequence goes as its start did, up to its final byte.
  while (runaway_ != 0 && !bytes.empty()) {
    auto next = static_cast<unsigned char>(bytes.front());
    if (next >= runaway_ && next <= 0x3f) {
      bytes.remove_prefix(1);
      continue;
    }
    if (is_final_byte(next)) bytes.remove_prefix(1);
    runaway_ = 0;
  }
  pending_.append(bytes);
  Decoder decoder(pending_, false, *page_);
  std::size_t at = 0;
  while (at < pending_.size()) {
    Unit unit = decoder.next(at);
    if (unit.length == 0) break;
    if (unit.event) take(*unit.event, unit.lacked, out);
    if (unit.runaway != 0) runaway_ = unit.runaway;
    at += unit.length;
  }
  pending_.erase(0, at);
}

void KeyDecoder::flush(std::vector<KeyEvent>& out) {
  Decoder decoder(pending_, true, *page_);
  for (std::size_t at = 0; at < pending_.size();) {
    Unit unit = decoder.next(at);
    if (unit.event) take(*unit.event, unit.lacked, out);
    at += unit.length;
  }
  pending_.clear();
  runaway_ = 0;
}

}  // namespace kinroll::model
