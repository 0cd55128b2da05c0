#include "model/vcard_card.h"

#include <algorithm>
#include <utility>

#include "model/ascii.h"
#include "model/item_reader.h"
#include "model/nearest_letter.h"
#include "model/stable_uid.h"
#include "model/utf8.h"

namespace kinroll::model::vcard {
namespace {

// A field's text before it goes into the code page: its line breaks are still
// in it, and the notes of its decoding come along.
struct FieldText {
  std::u32string text;
  std::vector<std::string> notes;
};

// Of texts or views alike: a card's values are joined without a copy of each.
template <typename Parts>
std::u32string joined(const Parts& parts, std::u32string_view separator) {
  std::u32string result;
  for (std::u32string_view part : parts) {
    if (part.empty()) continue;
    if (!result.empty()) result += separator;
    result += part;
  }
  return result;
}

std::u32string joined(std::initializer_list<std::u32string_view> parts,
                      std::u32string_view separator) {
  return joined<std::initializer_list<std::u32string_view>>(parts, separator);
}

// The lines are views into the text, which must outlive them.
std::vector<std::u32string_view> lines_of(std::u32string_view text) {
  std::vector<std::u32string_view> lines;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(U'\n', start);
    lines.emplace_back(text.substr(start, end == text.npos ? text.npos : end - start));
    if (end == text.npos) return lines;
    start = end + 1;
  }
}

// The text on one line: its lines, the empty ones left out, joined by the separator.
std::u32string one_line(std::u32string text, std::u32string_view separator) {
  // Most values are a single line already.
  if (text.find(U'\n') == std::u32string::npos) return text;
  return joined(lines_of(text), separator);
}

bool blank(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\n'; });
}

std::u32string ascii(std::string_view text) { return {text.begin(), text.end()}; }

std::string to_ascii(std::u32string_view text) {
  std::string result;
  for (char32_t c : text) result += c < 0x80 ? static_cast<char>(c) : '?';
  return result;
}

// A text from the card as a change lists it: cut, and marked, where it would
// make the line of the summary longer than a screen's width.
std::string listed(std::u32string_view text) {
  constexpr std::size_t kListedLimit = 80;
  if (text.size() <= kListedLimit) return encode_utf8(text);
  return encode_utf8(text.substr(0, kListedLimit)) + "...";
}

bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The code of a character in the page, where a line of text may hold it.
std::optional<unsigned char> text_code(const CodePage& code_page, char32_t c) {
  std::optional<unsigned char> code = code_page.from_unicode(c);
  if (code && is_text_code(*code)) return code;
  return std::nullopt;
}

// True when the record file gives the field back as it is written. Only a
// double quote can keep it from that: every other field is written as it
// is, or between double quotes, and read back either way.
bool reads_back(const std::string& field) {
  if (field.find('"') == std::string::npos) return true;
  std::string line = field_line(field) + "\r\n";
  ItemReader reader(line);
  std::optional<std::string> item = reader.text_item();
  return item && *item == field;
}

// The characters of the field and what became of each that is not in the page.
class FieldMapping {
 public:
  FieldMapping(const CodePage& code_page, std::vector<std::string> notes)
      : code_page_(code_page), notes_(std::move(notes)) {}

  void add(char32_t c) {
    // Every page has the printable ASCII characters at their own codes.
    if (c >= U' ' && c < 0x7F) {
      bytes_ += static_cast<char>(c);
      return;
    }
    if (c == U'\t') return replace(c, " ", "tab -> blank");
    if (c == kUnreadable) return replace(c, "?", notes_.empty() ? "\uFFFD -> ?" : "");
    if (is_control_character(c)) return replace(c, "", "a control character left out");
    if (std::optional<unsigned char> code = text_code(code_page_, c)) {
      bytes_ += static_cast<char>(*code);
      // A lookalike the page draws with a letter of its own (Greek β as the
      // PC's ß) is a change of letter all the same.
      char32_t drawn = code_page_.to_unicode(*code);
      if (drawn != c) note(c, encode_utf8(std::u32string{c, U' ', U'-', U'>', U' ', drawn}));
      return;
    }
    std::string shown;
    append_utf8(shown, c);
    if (is_combining_mark(c)) return replace(c, "", shown + " left out");
    std::string_view letters = nearest_letters(c);
    std::string written;
    for (char letter : letters) {
      std::optional<unsigned char> plain = text_code(code_page_, static_cast<char32_t>(letter));
      written += plain ? static_cast<char>(*plain) : '?';
    }
    if (letters.empty()) return replace(c, "?", shown + " -> ?");
    replace(c, written, shown + " -> " + std::string(letters));
  }

  void list_line_breaks(std::u32string_view separator) {
    std::string written = separator == U" " ? "blank" : "'" + encode_utf8(separator) + "'";
    note(U'\n', "line break -> " + written);
  }

  // The bytes, cut and unquoted as the record file needs them; the listing of
  // every change joins the changes.
  std::string finish(int field, std::vector<std::string>& changes) {
    if (bytes_.size() > kFieldLimit) {
      listing_.push_back("cut to " + std::to_string(kFieldLimit) + " characters from " +
                         std::to_string(bytes_.size()));
      bytes_.resize(kFieldLimit);
    }
    if (!reads_back(bytes_)) {
      // A double quote cannot stand in a field that the file must quote.
      std::replace(bytes_.begin(), bytes_.end(), '"', '\'');
      listing_.push_back("\" -> '");
    }
    std::vector<std::string> all = notes_;
    all.insert(all.end(), listing_.begin(), listing_.end());
    if (all.empty()) return std::move(bytes_);
    std::string line = std::string(kFieldNames[field]) + ": ";
    for (std::size_t i = 0; i < all.size(); ++i) line += (i ? ", " : "") + all[i];
    changes.push_back(line);
    return std::move(bytes_);
  }

 private:
  void replace(char32_t c, std::string_view written, std::string listed) {
    bytes_ += written;
    note(c, std::move(listed));
  }

  // Each character is listed once, the first time it is met, and so is each
  // line of the listing ("a control character left out").
  void note(char32_t c, std::string listed) {
    if (std::find(seen_.begin(), seen_.end(), c) != seen_.end()) return;
    seen_.push_back(c);
    if (listed.empty() || std::find(listing_.begin(), listing_.end(), listed) != listing_.end()) {
      return;
    }
    listing_.push_back(std::move(listed));
  }

  const CodePage& code_page_;
  std::vector<std::string> notes_;
  std::string bytes_;
  std::vector<char32_t> seen_;
  std::vector<std::string> listing_;
};

// The field in the code page: its lines joined by the separator, each
// character replaced or left out listed.
std::string to_code_page(const FieldText& field_text, std::u32string_view separator,
                         const CodePage& code_page, int field, std::vector<std::string>& changes) {
  FieldMapping mapping(code_page, field_text.notes);
  if (field_text.text.find(U'\n') == std::u32string::npos) {
    for (char32_t c : field_text.text) mapping.add(c);
    return mapping.finish(field, changes);
  }
  std::vector<std::u32string_view> lines = lines_of(field_text.text);
  bool first = true;
  for (std::u32string_view line : lines) {
    if (line.empty()) continue;
    if (!first) {
      for (char32_t c : separator) mapping.add(c);
    }
    for (char32_t c : line) mapping.add(c);
    first = false;
  }
  if (lines.size() > 1) mapping.list_line_breaks(separator);
  return mapping.finish(field, changes);
}

// How many characters of the text the page cannot show as they are.
std::size_t lacking(std::u32string_view text, const CodePage& code_page) {
  return std::count_if(text.begin(), text.end(), [&](char32_t c) {
    return c != U'\n' && c != U'\t' && !text_code(code_page, c);
  });
}

// Of the forms of a property that share its ALTID (a name in two scripts),
// the one the page shows best; the first of them on a tie.
const Property* best_form(const CardText& text, const Property* chosen, ValueDecoder& decoder,
                          const CodePage& code_page) {
  const std::string* altid = chosen ? chosen->parameter("ALTID") : nullptr;
  if (!altid) return chosen;
  const Property* best = nullptr;
  std::size_t best_lacking = 0;
  for (const Property* form : text.all(chosen->name)) {
    const std::string* form_altid = form->parameter("ALTID");
    if (!form_altid || *form_altid != *altid) continue;
    std::size_t count = lacking(decoder.text(*form), code_page);
    if (!best || count < best_lacking) best = form, best_lacking = count;
  }
  decoder.take_notes();
  return best;
}

bool has_type(const Property& property, std::string_view type) {
  return property.has("TYPE", type);
}

const Property* preferred(const PropertyList& candidates,
                          std::initializer_list<std::string_view> types) {
  for (std::string_view type : types) {
    for (const Property* p : candidates) {
      if (has_type(*p, type)) return p;
    }
  }
  return candidates.empty() ? nullptr : candidates.front();
}

// The numbers to call: a fax or a pager only when the card has no other.
PropertyList voice_numbers(const PropertyList& numbers) {
  PropertyList voice;
  for (const Property* p : numbers) {
    if (!has_type(*p, "FAX") && !has_type(*p, "PAGER")) voice.push_back(p);
  }
  return voice.empty() ? numbers : voice;
}

std::u32string list_text(std::span<const std::u32string> list) { return joined(list, U" "); }

// An address kept as free text (webmail and desktop address books write it
// whole into the street, with the locality, region and code empty): its last
// line is the city line.
void split_off_city_line(std::u32string& street, std::u32string& city) {
  std::vector<std::u32string_view> lines = lines_of(street);
  std::erase_if(lines, [](std::u32string_view line) { return blank(line); });
  if (lines.size() < 2) return;
  city = lines.back();
  lines.pop_back();
  street = joined(lines, U"\n");
}

class CardBuilder {
 public:
  CardBuilder(const CardText& text, const CodePage& code_page, const CharsetDecoder& charsets)
      : text_(text), code_page_(code_page), decoder_(text, charsets) {}

  void build(Card& card) {
    name(card);
    address();
    birth_date(card);
    phone();
    if (const Property* uid = text_.first("UID")) {
      card.copy = stable_uid_occurrence("contact", trimmed(uid->value)).value_or(1);
    }
    for (int field = 0; field < kFieldCount; ++field) {
      // The lines of a street address are joined as an address's lines are.
      std::u32string_view separator = field == field::street_address ? U", " : U" ";
      card.fields[field] = to_code_page(fields_[field], separator, code_page_, field, card.changes);
    }
  }

 private:
  const Property* form(const Property* chosen) {
    return best_form(text_, chosen, decoder_, code_page_);
  }

  void name(Card& card) {
    std::u32string name;
    for (const Property* fn : text_.all("FN")) {
      name = decoder_.text(*form(fn));
      if (!blank(name)) break;
    }
    if (blank(name)) {
      if (const Property* n = form(text_.first("N"))) {
        Components parts = decoder_.components(*n, true);
        name = joined({list_text(parts.list(3)), list_text(parts.list(1)), list_text(parts.list(2)),
                       list_text(parts.list(0)), list_text(parts.list(4))},
                      U" ");
      }
    }
    if (blank(name)) {
      if (const Property* org = form(text_.first("ORG"))) {
        name = decoder_.components(*org, false).values.front();
      }
    }
    const Property* product = text_.first("PRODID");
    // A record without a name comes back from the program's own export alone.
    bool own_export = product && trimmed(product->value) == kProductId;
    if (blank(name) && own_export && text_.first("FN")) name = decoder_.text(*text_.first("FN"));
    card.named = !blank(name) || own_export;
    card.name = listed(one_line(name, U" "));
    fields_[field::name] = {std::move(name), decoder_.take_notes()};
  }

  void address() {
    const Property* adr = form(preferred(text_.all("ADR"), {"HOME"}));
    if (!adr) return;
    Components parts = decoder_.components(*adr, true);
    auto street_part = [&](int index) { return joined(parts.list(index), U", "); };
    std::u32string street = joined({street_part(2), street_part(1), street_part(0)}, U", ");
    std::u32string city = joined(
        {list_text(parts.list(3)), list_text(parts.list(4)), list_text(parts.list(5))}, U" ");
    if (blank(city)) split_off_city_line(street, city);
    std::vector<std::string> notes = decoder_.take_notes();
    // A label of two lines that begins with the street gives the second line
    // as it was written ("City, ST 12345" keeps its comma).
    std::u32string street_line = one_line(street, U", ");
    fields_[field::street_address] = {std::move(street), notes};
    fields_[field::city_state_zip] = {std::move(city), std::move(notes)};
    std::vector<std::u32string> labels;
    if (const std::string* label = adr->parameter("LABEL")) {
      labels.push_back(decoder_.plain(*label));
    }
    for (const Property* label : text_.all("LABEL")) labels.push_back(decoder_.text(*label));
    for (const std::u32string& label : labels) {
      std::vector<std::u32string_view> lines = lines_of(label);
      if (lines.size() == 2 && lines[0] == street_line) {
        fields_[field::city_state_zip] = {std::u32string(lines[1]), decoder_.take_notes()};
        break;
      }
    }
    decoder_.take_notes();
  }

  void birth_date(Card& card) {
    std::optional<Birthday> birthday;
    std::u32string bday_text;
    if (const Property* bday = text_.first("BDAY")) {
      bday_text = one_line(decoder_.text(*bday), U" ");
      if (!bday->has("VALUE", "text")) birthday = read_bday(to_ascii(bday_text));
      const std::string* omitted = bday->parameter("X-APPLE-OMIT-YEAR");
      if (birthday && birthday->year && omitted && *omitted == std::to_string(*birthday->year)) {
        birthday->year.reset();
      }
    }
    std::vector<std::string> notes = decoder_.take_notes();
    std::optional<std::u32string> noted;
    for (const Property* note : text_.all("NOTE")) {
      std::u32string note_text = decoder_.text(*note);
      for (std::u32string_view line : lines_of(note_text)) {
        if (!noted && line.starts_with(ascii(kBirthDateNote))) {
          noted = std::u32string(line.substr(kBirthDateNote.size()));
        }
      }
    }
    std::vector<std::string> note_notes = decoder_.take_notes();
    std::optional<BirthDate> noted_date;
    if (noted) noted_date = read_birth_date(to_ascii(*noted));
    if (noted && (!birthday || (noted_date && noted_date->month == birthday->month &&
                                noted_date->day == birthday->day))) {
      fields_[field::birth_date] = {*noted, note_notes};
    } else if (birthday) {
      fields_[field::birth_date] = {ascii(birth_date_text(*birthday)), {}};
    } else if (!blank(bday_text)) {
      // "?" marks a birth date left open: the sorter puts it after the dates.
      fields_[field::birth_date] = {U"? " + bday_text, notes};
      card.changes.push_back("birth date: " + listed(bday_text) + " is no date, kept as " +
                             listed(fields_[field::birth_date].text));
    }
  }

  void phone() {
    const Property* tel = form(preferred(voice_numbers(text_.all("TEL")), {"HOME", "CELL"}));
    if (!tel) return;
    std::u32string phone = decoder_.text(*tel);
    bool uri = tel->has("VALUE", "uri");
    if (uri && phone.size() >= 4 && ascii_uppercase(to_ascii(phone.substr(0, 4))) == "TEL:") {
      phone.erase(0, 4);
    }
    fields_[field::phone_number] = {phone, decoder_.take_notes()};
  }

  const CardText& text_;
  const CodePage& code_page_;
  ValueDecoder decoder_;
  std::array<FieldText, kFieldCount> fields_;
};

}  // namespace

void make_card(const CardText& text, const CodePage& code_page, const CharsetDecoder& decoder,
               Card& card) {
  CardBuilder(text, code_page, decoder).build(card);
}

}  // namespace kinroll::model::vcard
