/*
 * Builds the text of one vCard 3.0 card from a record's fields. write_vcard first converts the
 * fields it uses to UTF-8, then helpers split the single texts for name, locality and birth date
 * into the parts that N, ADR and BDAY want. A text that does not split as expected is kept rather
 * than dropped: a locality stays whole, and an unread birth date goes into a NOTE. The UID is
 * taken as given; contact_uid derives one from the fields.
 */
#include "model/ascii.h"
#include "model/icalendar.h"
#include "model/stable_uid.h"
#include "model/vcard.h"

namespace kinroll::model::vcard {
namespace {

using icalendar::append_content_line;
using icalendar::escape_text;

// Only the space character separates words, so a tab stays inside its word. Leading, trailing and
// repeated spaces give no empty words, which lets callers use front() and back() after checking
// the count alone.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no guaranteed content, so it is cleared before the next word is
      // gathered.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Joins words from up to but not including to, with one space between them. A from at or past to
// gives an empty text, so callers may ask for the words after the first of an empty list; to must
// not exceed the list's size.
std::string spaced(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

// The structured name, as well as a single text allows: "Family, Given
// Middle", or "Given Middle Family Suffix".
std::string structured_name(std::string_view name) {
  std::string family, given, additional, suffix;
  // The first comma decides the form: "Smith, John Paul" gives family "Smith", given "John" and
  // additional "Paul", hence "Smith;John;Paul;;".
  if (std::size_t comma = name.find(','); comma != std::string_view::npos) {
    std::vector<std::string> before = words_of(name.substr(0, comma));
    family = spaced(before, 0, before.size());
    std::vector<std::string> rest = words_of(name.substr(comma + 1));
    if (!rest.empty()) given = rest.front();
    additional = spaced(rest, 1, rest.size());
  } else {
    std::vector<std::string> words = words_of(name);
    static constexpr std::string_view kSuffixes[] = {"JR", "JR.", "SR", "SR.", "II", "III", "IV"};
    // A suffix is looked for only among three or more words, so a name of two words keeps its
    // second as the family name. "Ann Lee Jr." gives family "Lee", given "Ann" and suffix "Jr.".
    if (words.size() > 2) {
      std::string last = ascii_uppercase(words.back());
      for (std::string_view known : kSuffixes) {
        if (last == known) {
          // The comparison ignores case, but the suffix keeps the spelling it was typed with.
          suffix = words.back();
          words.pop_back();
          break;
        }
      }
    }
    if (!words.empty()) {
      family = words.back();
      words.pop_back();
    }
    // Suffix and family name are already removed here, so what is left is the given name and any
    // middle ones. A single word has become the family name and leaves given empty.
    if (!words.empty()) given = words.front();
    if (words.size() > 1) additional = spaced(words, 1, words.size());
  }
  // Each part is escaped by itself, before joining, so that the semicolons added here remain the
  // only bare separators. The fourth place, for prefixes, stays empty.
  return escape_text(family) + ";" + escape_text(given) + ";" + escape_text(additional) + ";;" +
         escape_text(suffix);
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

bool all_letters(std::string_view text) {
  for (char c : text) {
    if (!is_letter(c)) return false;
  }
  return !text.empty();
}

struct Locality {
  std::string city, region, code;
};

// "CITY ST 12345" or "City, ST 12345-6789"; anything else stays whole, as the locality.
Locality locality_of(std::string_view text) {
  std::vector<std::string> words = words_of(text);
  if (words.size() >= 3) {
    const std::string& code = words.back();
    const std::string& region = words[words.size() - 2];
    // The code is five digits, or ten characters with the hyphen at index 5, as in "12345-6789".
    // The size is tested first, which keeps code[5] and both substr calls within the text.
    bool zip = (code.size() == 5 && all_digits(code)) ||
               (code.size() == 10 && code[5] == '-' && all_digits(code.substr(0, 5)) &&
                all_digits(code.substr(6)));
    if (zip && region.size() == 2 && all_letters(region)) {
      std::string city = spaced(words, 0, words.size() - 2);
      // At least one non-empty word precedes region and code, so back() has a character to read. A
      // city that was only a comma becomes empty here, and the text then stays whole.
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
  // For 29 February with the year 1999, days_in_month gives 28; the year is dropped while month
  // and day remain.
  if (birthday.year && birthday.day > days_in_month(*birthday.year, birthday.month)) {
    birthday.year.reset();
  }
  return birthday;
}

}  // namespace

std::string contact_uid(const Fields& fields, int occurrence) {
  std::string identity;
  // The NUL after each field marks where it ends: "ab", "c" and "a", "bc" would otherwise run
  // together into the same identity. The fields' own bytes are used, not their UTF-8 form.
  for (const std::string& field : fields) identity += field + '\0';
  return stable_uid("contact", identity, occurrence);
}

std::string write_vcard(const Fields& fields, const CodePage& code_page, const CalendarDate& today,
                        std::string_view uid) {
  std::string name = bytes_to_utf8(code_page, fields[field::name]);
  std::string street = bytes_to_utf8(code_page, fields[field::street_address]);
  std::string city_state_zip = bytes_to_utf8(code_page, fields[field::city_state_zip]);
  std::string birth_date = bytes_to_utf8(code_page, fields[field::birth_date]);
  std::string phone = bytes_to_utf8(code_page, fields[field::phone_number]);

  std::string out;
  append_content_line(out, "BEGIN:VCARD");
  append_content_line(out, "VERSION:3.0");
  append_content_line(out, "PRODID:" + std::string(kProductId));
  append_content_line(out, "UID:" + std::string(uid));
  append_content_line(out, "FN:" + escape_text(name));
  append_content_line(out, "N:" + structured_name(name));
  if (!street.empty() || !city_state_zip.empty()) {
    Locality locality = locality_of(city_state_zip);
    // ADR has seven places: the two before the street and the country at the end are left empty.
    append_content_line(out, "ADR;TYPE=HOME:;;" + escape_text(street) + ";" +
                                 escape_text(locality.city) + ";" + escape_text(locality.region) +
                                 ";" + escape_text(locality.code) + ";");
    // The line break is the two characters backslash and n, added after escaping so that its
    // backslash is not escaped again.
    append_content_line(
        out, "LABEL;TYPE=HOME:" + escape_text(street) + "\\n" + escape_text(city_state_zip));
  }
  std::optional<Birthday> birthday = vcard_birthday(birth_date, today);
  if (birthday) append_content_line(out, "BDAY:" + bday_value(*birthday));
  if (!phone.empty()) append_content_line(out, "TEL;TYPE=HOME,VOICE:" + escape_text(phone));
  // The text as typed goes along whenever the BDAY alone would not give it back.
  if (!birth_date.empty() && (!birthday || birth_date_text(*birthday) != birth_date)) {
    append_content_line(out, "NOTE:" + escape_text(std::string(kBirthDateNote) + birth_date));
  }
  append_content_line(out, "END:VCARD");
  return out;
}

}  // namespace kinroll::model::vcard
