/*
 * Builds one record's vCard 3.0 text and appends it to a string the caller owns. append_vcard
 * first brings the fields it uses into UTF-8, then passes each property through CardLines, which
 * gathers a line and adds it to the output only at end(). The name and the city line are free
 * text, so helpers split them by pattern into the parts of N and ADR. The unsplit text goes out
 * too, in FN and LABEL, so a split that guesses badly loses nothing. The uid comes from the
 * caller, and contact_uid makes one from the fields.
 */
#include <algorithm>

#include "model/ascii.h"
#include "model/icalendar.h"
#include "model/stable_uid.h"
#include "model/vcard.h"

namespace kinroll::model::vcard {
namespace {

using icalendar::append_content_line;
using icalendar::append_escaped_text;

// The words are views into the text, which must outlive them.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  words.reserve(std::count(text.begin(), text.end(), ' ') + 1);
  std::size_t start = 0;
  // Runs one step past the end, so that the last word is closed the way a space would close it.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ') continue;
    // A run of spaces gives no empty words: "A  B" is two words.
    if (i > start) words.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

// Joins words from up to but not including to. A from at or past to gives an empty text, which
// callers rely on when there is nothing after the first word.
std::string spaced(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

// A card's lines are built in one buffer, kept from line to line.
class CardLines {
 public:
  explicit CardLines(std::string& out) : out_(out) {}

  // Takes syntax as it stands, such as property names and the ";" between parts; a field's own
  // text belongs in escaped().
  CardLines& text(std::string_view piece) {
    line_ += piece;
    return *this;
  }
  CardLines& escaped(std::string_view piece) {
    append_escaped_text(line_, piece);
    return *this;
  }
  void end() {
    append_content_line(out_, line_);
    // Without this the next property would begin with the line just written.
    line_.clear();
  }

 private:
  std::string& out_;
  std::string line_;
};

// The structured name, as well as a single text allows: "Family, Given
// Middle", or "Given Middle Family Suffix".
void add_structured_name(CardLines& line, std::string_view name) {
  std::string family, additional;
  std::string_view given, suffix;
  // Everything before the first comma is the family name, however many words: "Van Dyke, Ann
  // Marie" gives "Van Dyke", "Ann" and "Marie". No suffix is looked for in this form.
  if (std::size_t comma = name.find(','); comma != std::string_view::npos) {
    std::vector<std::string_view> before = words_of(name.substr(0, comma));
    family = spaced(before, 0, before.size());
    std::vector<std::string_view> rest = words_of(name.substr(comma + 1));
    if (!rest.empty()) given = rest.front();
    additional = spaced(rest, 1, rest.size());
  } else {
    std::vector<std::string_view> words = words_of(name);
    static constexpr std::string_view kSuffixes[] = {"JR", "JR.", "SR", "SR.", "II", "III", "IV"};
    // A suffix needs two other words beside it, so "Ann IV" keeps "IV" as the family name.
    if (words.size() > 2) {
      std::string last = ascii_uppercase(words.back());
      for (std::string_view known : kSuffixes) {
        if (last == known) {
          suffix = words.back();
          words.pop_back();
          break;
        }
      }
    }
    // The family name is taken before the given name, so a single word counts as family. "John Q
    // Public Jr." has lost "Jr." by now and gives "Public", then "John", then "Q".
    if (!words.empty()) {
      family = words.back();
      words.pop_back();
    }
    if (!words.empty()) given = words.front();
    if (words.size() > 1) additional = spaced(words, 1, words.size());
  }
  // N has five parts in fixed order, and empty ones keep their separators; ";;" leaves the
  // prefixes empty, as in "Public;John;Q;;Jr.".
  line.escaped(family).text(";").escaped(given).text(";").escaped(additional).text(";;");
  line.escaped(suffix);
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // The loop lets an empty text through, so it is refused here.
  return !text.empty();
}

bool all_letters(std::string_view text) {
  for (char c : text) {
    if (!is_letter(c)) return false;
  }
  return !text.empty();
}

// The city is joined anew and owns its text; region and code are views into the text given to
// locality_of, which must outlive them.
struct Locality {
  std::string city;
  std::string_view region, code;
};

// "CITY ST 12345" or "City, ST 12345-6789"; anything else stays whole, as the locality.
Locality locality_of(std::string_view text) {
  std::vector<std::string_view> words = words_of(text);
  if (words.size() >= 3) {
    std::string_view code = words.back();
    std::string_view region = words[words.size() - 2];
    // The length is tested first, which makes code[5] and the substrings valid.
    bool zip = (code.size() == 5 && all_digits(code)) ||
               (code.size() == 10 && code[5] == '-' && all_digits(code.substr(0, 5)) &&
                all_digits(code.substr(6)));
    if (zip && region.size() == 2 && all_letters(region)) {
      // "San Jose, CA 95112" gives "San Jose," here, and the comma is then dropped. A city that
      // was only a comma ends up empty and falls through to the whole text.
      std::string city = spaced(words, 0, words.size() - 2);
      if (city.back() == ',') city.pop_back();
      if (!city.empty()) return {city, region, code};
    }
  }
  return {std::string(text), "", ""};
}

// The birthday of a birth date the reminders see as one; a year that lacks
// the day (29 February) is left out rather than written wrong.
std::optional<Birthday> vcard_birthday(std::string_view text, const CalendarDate& today) {
  std::optional<BirthDate> date = read_birth_date(text);
  if (!date) return std::nullopt;
  Birthday birthday{date->month, date->day, date->year(today)};
  if (birthday.year && birthday.day > days_in_month(*birthday.year, birthday.month)) {
    birthday.year.reset();
  }
  return birthday;
}

// The field in UTF-8: its own bytes where they are printable ASCII, which
// every page has at their own codes, else converted into `converted`.
std::string_view utf8_field(const CodePage& code_page, const std::string& field,
                            std::string& converted) {
  // A byte of 0x80 or above fails whether char is signed or not: it is either negative or past
  // 0x7F. An empty field passes and is returned as it is.
  if (std::all_of(field.begin(), field.end(),
                  [](char byte) { return byte >= ' ' && byte < 0x7F; })) {
    return field;
  }
  converted = bytes_to_utf8(code_page, field);
  return converted;
}

}  // namespace

std::string contact_uid(const Fields& fields, int occurrence) {
  std::string identity;
  for (const std::string& field : fields) {
    identity += field;
    // The zero byte ends each field, so "AB", "C" and "A", "BC" give different identities. Records
    // with equal fields give the same one, and only occurrence tells them apart.
    identity += '\0';
  }
  return stable_uid("contact", identity, occurrence);
}

void append_vcard(std::string& out, const Fields& fields, const CodePage& code_page,
                  const CalendarDate& today, std::string_view uid) {
  // One place per field, since the views taken below must stay valid until the card is finished; a
  // shared string would be overwritten by the next conversion.
  std::array<std::string, kFieldCount> converted;
  auto utf8 = [&](int field) { return utf8_field(code_page, fields[field], converted[field]); };
  std::string_view name = utf8(field::name);
  std::string_view street = utf8(field::street_address);
  std::string_view city_state_zip = utf8(field::city_state_zip);
  std::string_view birth_date = utf8(field::birth_date);
  std::string_view phone = utf8(field::phone_number);

  CardLines line(out);
  line.text("BEGIN:VCARD").end();
  line.text("VERSION:3.0").end();
  line.text("PRODID:").text(kProductId).end();
  line.text("UID:").text(uid).end();
  // vCard 3.0 requires both FN and N, so they are written even for an empty name.
  line.text("FN:").escaped(name).end();
  line.text("N:");
  add_structured_name(line, name);
  line.end();
  if (!street.empty() || !city_state_zip.empty()) {
    Locality locality = locality_of(city_state_zip);
    // ADR has seven parts: the first two, post office box and extended address, stay empty, as
    // does the country after the last ";".
    line.text("ADR;TYPE=HOME:;;").escaped(street).text(";").escaped(locality.city).text(";");
    line.escaped(locality.region).text(";").escaped(locality.code).text(";").end();
    // A backslash and an n, the line break inside a vCard text, so it goes in unescaped.
    line.text("LABEL;TYPE=HOME:").escaped(street).text("\\n").escaped(city_state_zip).end();
  }
  std::optional<Birthday> birthday = vcard_birthday(birth_date, today);
  if (birthday) line.text("BDAY:").text(bday_value(*birthday)).end();
  if (!phone.empty()) line.text("TEL;TYPE=HOME,VOICE:").escaped(phone).end();
  // The text as typed goes along whenever the BDAY alone would not give it back.
  if (!birth_date.empty() && (!birthday || birth_date_text(*birthday) != birth_date)) {
    line.text("NOTE:").escaped(kBirthDateNote).escaped(birth_date).end();
  }
  line.text("END:VCARD").end();
}

std::string write_vcard(const Fields& fields, const CodePage& code_page, const CalendarDate& today,
                        std::string_view uid) {
  std::string out;
  append_vcard(out, fields, code_page, today, uid);
  return out;
}

}  // namespace kinroll::model::vcard
