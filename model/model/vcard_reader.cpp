#include <algorithm>

#include "model/ascii.h"
#include "model/charsets.h"
#include "model/item_reader.h"
#include "model/nearest_letter.h"
#include "model/utf8.h"
#include "model/vcard.h"

namespace console::vcard {
namespace {

// Of each property the reader uses, a card keeps this many; more are ignored.
constexpr std::size_t kKeptPerName = 16;
// A card may carry another (an AGENT of version 2.1); deeper nesting is refused.
constexpr int kDepthLimit = 4;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct Parameter {
  std::string name;  // upper case
  std::string value;
};

struct Property {
  std::string name;  // upper case, group prefix removed
  std::vector<Parameter> parameters;
  std::string value;  // as written: still encoded and escaped
  long long line = 0;

  bool has(std::string_view parameter, std::string_view value_wanted) const {
    return std::any_of(parameters.begin(), parameters.end(), [&](const Parameter& p) {
      return p.name == parameter && same_ignoring_case(p.value, value_wanted);
    });
  }
  const std::string* parameter(std::string_view wanted) const {
    for (const Parameter& p : parameters) {
      if (p.name == wanted) return &p.value;
    }
    return nullptr;
  }
};

bool kept_name(std::string_view name) {
  static constexpr std::string_view kKept[] = {"FN",  "N",    "ORG",  "ADR",    "LABEL",
                                               "TEL", "BDAY", "NOTE", "VERSION"};
  return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept);
}

// Splits at the separator where it is outside double quotes.
std::vector<std::string_view> split_unquoted(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

// Parameter values escape a newline as ^n (and as \n in the wild), ^ as ^^, " as ^'.
std::string parameter_text(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char next = i + 1 < text.size() ? text[i + 1] : 0;
    if (text[i] == '^' && (next == 'n' || next == 'N')) {
      result += '\n', ++i;
    } else if (text[i] == '^' && next == '^') {
      result += '^', ++i;
    } else if (text[i] == '^' && next == '\'') {
      result += '"', ++i;
    } else if (text[i] == '\\' && (next == 'n' || next == 'N')) {
      result += '\n', ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// "item1.TEL;TYPE=home,cell;PREF=1" or version 2.1's "TEL;HOME;VOICE".
Property parse_name_and_parameters(std::string_view head) {
  std::vector<std::string_view> parts = split_unquoted(head, ';');
  Property property;
  std::string_view name = parts.front();
  if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = ascii_uppercase(name);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      std::string bare = ascii_uppercase(part);
      bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" ||
                      bare == "7BIT" || bare == "B";
      property.parameters.push_back({encoding ? "ENCODING" : "TYPE", bare});
      continue;
    }
    std::string parameter_name = ascii_uppercase(part.substr(0, equals));
    for (std::string_view value : split_unquoted(part.substr(equals + 1), ',')) {
      // TYPE="home,voice" lists its values inside the quotes.
      std::string text = unquoted(value);
      if (parameter_name == "TYPE") {
        for (std::string_view type : split_unquoted(text, ',')) {
          property.parameters.push_back({parameter_name, std::string(type)});
        }
      } else {
        property.parameters.push_back({parameter_name, parameter_text(text)});
      }
    }
  }
  return property;
}

std::string decode_quoted_printable(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

struct CardText {
  std::string version;
  std::vector<Property> properties;

  const Property* first(std::string_view name) const {
    for (const Property& p : properties) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }
  std::vector<const Property*> all(std::string_view name) const {
    std::vector<const Property*> found;
    for (const Property& p : properties) {
      if (p.name == name) found.push_back(&p);
    }
    return found;
  }
};

// What a card says, in Unicode, before it becomes a record.
class CardDecoder {
 public:
  explicit CardDecoder(const CardText& text)
      : old_escapes_(text.version == "2.1" || text.version.empty()) {}

  // The value as characters: transfer encoding and character set undone.
  std::u32string characters(const Property& property) {
    std::string bytes = property.value;
    if (property.has("ENCODING", "QUOTED-PRINTABLE")) bytes = decode_quoted_printable(bytes);
    std::optional<std::u32string> decoded;
    if (const std::string* charset = property.parameter("CHARSET")) {
      decoded = decode_charset(bytes, *charset);
    }
    if (!decoded) decoded = decode_utf8(bytes);
    // Programs that write no character set and no UTF-8 write Windows-1252.
    if (!decoded) decoded = decode_windows_1252(bytes);
    std::u32string result;
    for (std::size_t i = 0; i < decoded->size(); ++i) {
      char32_t c = (*decoded)[i];
      if (c == U'\r') {
        result += U'\n';
        if (i + 1 < decoded->size() && (*decoded)[i + 1] == U'\n') ++i;
      } else {
        result += c;
      }
    }
    return result;
  }

  // The components of a structured value (N, ADR), each unescaped.
  std::vector<std::u32string> components(const Property& property) {
    std::u32string value = characters(property);
    std::vector<std::u32string> parts(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == U'\\' && i + 1 < value.size()) {
        parts.back() += value[i];
        parts.back() += value[++i];
      } else if (value[i] == U';') {
        parts.emplace_back();
      } else {
        parts.back() += value[i];
      }
    }
    for (std::u32string& part : parts) part = unescaped(part);
    return parts;
  }

  std::u32string text(const Property& property) { return unescaped(characters(property)); }

 private:
  // Version 2.1 escapes only the separators; 3.0 and 4.0 also the backslash
  // and the newline, which 2.1 writes in quoted-printable.
  std::u32string unescaped(std::u32string_view value) const {
    std::u32string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
      char32_t next = i + 1 < value.size() ? value[i + 1] : 0;
      bool separator = next == U';' || next == U',' || next == U'\\';
      bool newline = !old_escapes_ && (next == U'n' || next == U'N');
      if (value[i] == U'\\' && (separator || (next == U':' && !old_escapes_))) {
        result += next, ++i;
      } else if (value[i] == U'\\' && newline) {
        result += U'\n', ++i;
      } else {
        result += value[i];
      }
    }
    return result;
  }

  bool old_escapes_;
};

std::u32string joined(const std::vector<std::u32string>& parts, std::u32string_view separator) {
  std::u32string result;
  for (const std::u32string& part : parts) {
    if (part.empty()) continue;
    if (!result.empty()) result += separator;
    result += part;
  }
  return result;
}

std::vector<std::u32string> lines_of(std::u32string_view text) {
  std::vector<std::u32string> lines(1);
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::u32string one_line(std::u32string text, std::u32string_view separator) {
  return joined(lines_of(text), separator);
}

std::u32string ascii(std::string_view text) { return {text.begin(), text.end()}; }

std::string to_ascii(std::u32string_view text) {
  std::string result;
  for (char32_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// True when the record file gives the field back as it is written.
bool reads_back(const std::string& field) {
  std::string line = field_line(field) + "\r\n";
  ItemReader reader(line);
  std::optional<std::string> item = reader.text_item();
  return item && *item == field;
}

// The field in the code page; each character replaced or left out is listed.
std::string to_code_page(std::u32string_view text, const CodePage& code_page, int field,
                         std::vector<std::string>& changes) {
  std::string bytes;
  std::vector<std::pair<char32_t, std::string>> replaced;
  auto note = [&](char32_t from, std::string to) {
    for (const auto& [c, letters] : replaced) {
      if (c == from) return;
    }
    replaced.emplace_back(from, std::move(to));
  };
  for (char32_t c : text) {
    if (c == U'\t') {
      bytes += ' ';
      note(c, " ");
      continue;
    }
    if (is_control_character(c)) {
      note(c, "");
      continue;
    }
    std::optional<unsigned char> code = code_page.from_unicode(c);
    // Code 26 ends a data file wherever it stands, so no field may hold it.
    if (code && *code != 26) {
      bytes += static_cast<char>(*code);
      continue;
    }
    if (is_combining_mark(c)) {
      note(c, "");
      continue;
    }
    std::string_view letters = nearest_letters(c);
    std::string written;
    for (char letter : letters) {
      std::optional<unsigned char> plain = code_page.from_unicode(static_cast<char32_t>(letter));
      written += plain && *plain != 26 ? static_cast<char>(*plain) : '?';
    }
    if (written.empty()) written = "?";
    bytes += written;
    note(c, std::string(letters.empty() ? "?" : letters));
  }
  std::string listing;
  for (const auto& [c, letters] : replaced) {
    if (!listing.empty()) listing += ", ";
    if (c == U'\t') {
      listing += "tab -> blank";
      continue;
    }
    if (is_control_character(c)) {
      listing += "a control character left out";
      continue;
    }
    append_utf8(listing, c);
    listing += letters.empty() ? " left out" : " -> " + letters;
  }
  if (bytes.size() > kFieldLimit) {
    if (!listing.empty()) listing += ", ";
    listing += "cut to " + std::to_string(kFieldLimit) + " characters from " +
               std::to_string(bytes.size());
    bytes.resize(kFieldLimit);
  }
  if (!reads_back(bytes)) {
    // A double quote cannot stand in a field that the file must quote.
    std::replace(bytes.begin(), bytes.end(), '"', '\'');
    if (!listing.empty()) listing += ", ";
    listing += "\" -> '";
  }
  if (!listing.empty()) changes.push_back(std::string(kFieldNames[field]) + ": " + listing);
  return bytes;
}

bool has_type(const Property& property, std::string_view type) {
  return property.has("TYPE", type);
}

const Property* preferred(const std::vector<const Property*>& candidates,
                          std::initializer_list<std::string_view> types) {
  for (std::string_view type : types) {
    for (const Property* p : candidates) {
      if (has_type(*p, type)) return p;
    }
  }
  return candidates.empty() ? nullptr : candidates.front();
}

// Builds the record of a card; the card's changes are listed in it.
void make_card(const CardText& text, const CodePage& code_page, Card& card) {
  CardDecoder decoder(text);
  std::array<std::u32string, kFieldCount> fields;

  std::u32string name;
  for (const Property* fn : text.all("FN")) {
    name = one_line(decoder.text(*fn), U" ");
    if (!name.empty()) break;
  }
  if (name.empty()) {
    if (const Property* n = text.first("N")) {
      std::vector<std::u32string> parts = decoder.components(*n);
      parts.resize(5);
      name = one_line(joined({parts[3], parts[1], parts[2], parts[0], parts[4]}, U" "), U" ");
    }
  }
  if (name.empty()) {
    if (const Property* org = text.first("ORG")) {
      name = one_line(decoder.components(*org).front(), U" ");
    }
  }
  // An FN that is empty still names the card: a record without a name goes out so.
  card.named = !name.empty() || text.first("FN") != nullptr;
  card.name = encode_utf8(name);
  fields[field::name] = name;

  if (const Property* adr = preferred(text.all("ADR"), {"HOME"})) {
    std::vector<std::u32string> parts = decoder.components(*adr);
    parts.resize(7);
    fields[field::street_address] = one_line(
        joined({one_line(parts[2], U", "), one_line(parts[1], U", "), one_line(parts[0], U", ")},
               U", "),
        U", ");
    fields[field::city_state_zip] = one_line(joined({parts[3], parts[4], parts[5]}, U" "), U" ");
    // A label of two lines that begins with the street gives the second line
    // as it was written ("City, ST 12345" keeps its comma).
    std::vector<std::u32string> labels;
    if (const std::string* label = adr->parameter("LABEL")) {
      labels.push_back(decode_utf8(*label).value_or(decode_windows_1252(*label)));
    }
    for (const Property* label : text.all("LABEL")) labels.push_back(decoder.text(*label));
    for (const std::u32string& label : labels) {
      std::vector<std::u32string> lines = lines_of(label);
      if (lines.size() == 2 && lines[0] == fields[field::street_address]) {
        fields[field::city_state_zip] = lines[1];
        break;
      }
    }
  }

  std::optional<Birthday> birthday;
  std::u32string bday_text;
  if (const Property* bday = text.first("BDAY")) {
    bday_text = one_line(decoder.text(*bday), U" ");
    if (!bday->has("VALUE", "text")) birthday = read_bday(to_ascii(bday_text));
    const std::string* omitted = bday->parameter("X-APPLE-OMIT-YEAR");
    if (birthday && birthday->year && omitted && *omitted == std::to_string(*birthday->year)) {
      birthday->year.reset();
    }
  }
  std::optional<std::u32string> noted;
  for (const Property* note : text.all("NOTE")) {
    for (const std::u32string& line : lines_of(decoder.text(*note))) {
      if (!noted && line.starts_with(ascii(kBirthDateNote))) {
        noted = line.substr(kBirthDateNote.size());
      }
    }
  }
  std::optional<BirthDate> noted_date;
  if (noted) noted_date = read_birth_date(to_ascii(*noted));
  if (noted && (!birthday || (noted_date && noted_date->month == birthday->month &&
                              noted_date->day == birthday->day))) {
    fields[field::birth_date] = *noted;
  } else if (birthday) {
    fields[field::birth_date] = ascii(birth_date_text(*birthday));
  } else if (!bday_text.empty()) {
    // "?" marks a birth date left open: the sorter puts it after the dates.
    fields[field::birth_date] = U"? " + bday_text;
    card.changes.push_back("birth date: " + encode_utf8(bday_text) + " is no date, kept as " +
                           encode_utf8(fields[field::birth_date]));
  }

  if (const Property* tel = preferred(text.all("TEL"), {"HOME", "CELL"})) {
    std::u32string phone = one_line(decoder.text(*tel), U" ");
    bool uri = tel->has("VALUE", "uri");
    if (uri && phone.size() >= 4 && ascii_uppercase(to_ascii(phone.substr(0, 4))) == "TEL:") {
      phone.erase(0, 4);
    }
    fields[field::phone_number] = phone;
  }

  for (int field = 0; field < kFieldCount; ++field) {
    card.fields[field] = to_code_page(fields[field], code_page, field, card.changes);
  }
}

}  // namespace

struct Reader::State {
  const CodePage* code_page;
  std::vector<Card> cards;
  std::string error;

  long long line_number = 0;  // lines ended so far
  std::string physical;       // the line being read
  bool after_cr = false;      // a CR ended the last line; an LF right after belongs to it
  bool at_start = true;       // nothing read yet: a byte-order mark may come
  std::string logical;        // the unfolded line, waiting for its continuation
  long long logical_line = 0;
  bool logical_open = false;

  int depth = 0;  // 0 between cards
  CardText card;
  long long card_line = 0;

  bool fail(long long line, const std::string& message) {
    if (error.empty()) error = "line " + std::to_string(line) + ": " + message;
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
    std::string line = std::move(physical);
    physical.clear();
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
    logical = std::move(line);
    logical_line = line_number;
    logical_open = true;
    return true;
  }

  // One whole line, unfolded.
  bool logical_done() {
    logical_open = false;
    std::string_view line = logical;
    if (trimmed(line).empty()) return true;
    std::size_t colon = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == ':' && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon == std::string_view::npos) {
      if (depth == 0) return outside_card();
      return fail(logical_line, "not a vCard line (NAME:value expected)");
    }
    Property property = parse_name_and_parameters(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    bool begin = property.name == "BEGIN" && same_ignoring_case(trimmed(value), "VCARD");
    bool end = property.name == "END" && same_ignoring_case(trimmed(value), "VCARD");
    if (depth == 0) {
      if (!begin) return outside_card();
      if (cards.size() >= kCardLimit) return fail(logical_line, "more than 100000 cards");
      depth = 1;
      card = CardText{};
      card_line = logical_line;
      return true;
    }
    if (begin) {
      if (++depth > kDepthLimit) return fail(logical_line, "cards nested too deep");
      return true;
    }
    if (end) {
      if (--depth == 0) finish_card();
      return true;
    }
    if (depth > 1 || !kept_name(property.name)) return true;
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

  bool outside_card() {
    if (cards.empty()) return fail(logical_line, "not a vCard file (BEGIN:VCARD expected)");
    return fail(logical_line, "text after a card (BEGIN:VCARD expected)");
  }

  void finish_card() {
    Card& made = cards.emplace_back();
    made.line = card_line;
    make_card(card, *code_page, made);
    card = CardText{};
  }

  bool feed(std::string_view bytes) {
    if (!error.empty()) return false;
    if (at_start && !bytes.empty()) {
      // A byte-order mark may be split over two feeds; it is short enough to wait for.
      physical.append(bytes);
      bool utf8_mark = std::string_view("\xEF\xBB\xBF").starts_with(physical);
      bool utf16_mark = physical == "\xFF" || physical == "\xFE";
      if (physical.size() < 3 && (utf8_mark || utf16_mark)) return true;
      at_start = false;
      std::string first = std::move(physical);
      physical.clear();
      std::string_view rest = first;
      if (rest.starts_with("\xFF\xFE") || rest.starts_with("\xFE\xFF")) {
        return fail(1, "the text is UTF-16; save it as UTF-8 and import it again");
      }
      if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
      return feed_bytes(rest);
    }
    return feed_bytes(bytes);
  }

  bool feed_bytes(std::string_view bytes) {
    for (char byte : bytes) {
      auto code = static_cast<unsigned char>(byte);
      if (byte == '\n' && after_cr) {
        after_cr = false;
        continue;
      }
      after_cr = false;
      if (byte == '\r' || byte == '\n') {
        after_cr = byte == '\r';
        if (!end_of_physical_line()) return false;
        continue;
      }
      if ((code < 0x20 && byte != '\t') || code == 0x7F) {
        return fail(line_number + 1, "binary data, not text");
      }
      if (physical.size() >= kLineLimit) return too_long(line_number + 1);
      physical += byte;
    }
    return true;
  }

  bool finish() {
    if (!error.empty()) return false;
    if (at_start) {
      at_start = false;
      std::string first = std::move(physical);
      physical.clear();
      if (!feed_bytes(first)) return false;
    }
    if (!physical.empty() && !end_of_physical_line()) return false;
    if (logical_open && !logical_done()) return false;
    if (depth > 0) return fail(card_line, "the card that begins here has no END:VCARD");
    if (cards.empty()) return fail(line_number == 0 ? 1 : line_number, "no card in the file");
    return true;
  }
};

Reader::Reader(const CodePage& code_page) : state_(std::make_unique<State>()) {
  state_->code_page = &code_page;
}
Reader::~Reader() = default;

bool Reader::feed(std::string_view bytes) { return state_->feed(bytes); }
bool Reader::finish() { return state_->finish(); }
const std::vector<Card>& Reader::cards() const { return state_->cards; }
const std::string& Reader::error() const { return state_->error; }

}  // namespace console::vcard
