#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/birth_date.h"
#include "model/charsets.h"
#include "model/code_page.h"
#include "model/record.h"

// vCard, the contact format of phones and mail programs: a reader of versions
// 2.1, 3.0 and 4.0 that gives the five fields of a record, and a writer of 3.0.
namespace kinroll::model::vcard {

using Fields = ContactRecord;

// One card read: the record it gives, and what had to change on the way.
struct Card {
  long long line = 0;  // the line of its BEGIN:VCARD
  std::string name;    // the name as the card has it, UTF-8, cut for the summary
  Fields fields;       // in the code page
  bool named = false;  // false: no name in FN, N or ORG, and not the program's own
  // The copy of one record that this program's export numbered in its UID
  // (kinroll-contact-HEX-2 is the second): 1 for every other card.
  int copy = 1;
  std::string file;                  // of a folder's cards, the file it came from, for the summary
  std::vector<std::string> changes;  // UTF-8, one line each: "name: ø -> o"
};

// Reads vCard text fed in pieces of any size, in UTF-8, in the character
// sets its cards name, or in UTF-16 or UTF-32 after a byte-order mark.
// Memory stays bounded by the longest allowed line: a longer line, a card
// without END:VCARD, binary data or text that is no vCard stops the reading
// with a message naming the line.
class Reader {
 public:
  // The code page and the decoder must outlive the reader.
  Reader(const CodePage& code_page, const CharsetDecoder& charsets);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // False once the text has been refused; error() says why.
  bool feed(std::string_view bytes);
  // The end of the text; false when it is refused.
  bool finish();

  const std::vector<Card>& cards() const;
  // The cards read, moved out of the reader.
  std::vector<Card> take_cards();
  // "line 12: ...", empty while nothing is wrong.
  const std::string& error() const;

  // A line, unfolded, may hold this many bytes (a photo or two in base64).
  static constexpr std::size_t kLineLimit = 8 * 1024 * 1024;
  // Far more than the record file takes; a file with more is refused.
  static constexpr std::size_t kCardLimit = 100000;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The UID of a record's card: the same in every export of the same five
// fields; `occurrence` tells apart the copies of one record in a table.
std::string contact_uid(const Fields& fields, int occurrence);

// Writes one record as a vCard 3.0: UTF-8, CR LF, folded at 75 octets. A
// two-digit year of birth is placed in its century by today.
std::string write_vcard(const Fields& fields, const CodePage& code_page, const CalendarDate& today,
                        std::string_view uid);
// The same card, appended to a text being built.
void append_vcard(std::string& out, const Fields& fields, const CodePage& code_page,
                  const CalendarDate& today, std::string_view uid);

// The PRODID of the cards written; a card without a name is read back from them alone.
inline constexpr std::string_view kProductId = "-//KINROLL//Address book//EN";

// A birthday as vCard holds it: month and day, with or without a year.
struct Birthday {
  int month = 0;
  int day = 0;
  std::optional<int> year;
  bool operator==(const Birthday&) const = default;
};

// The birth date as the record holds it: 5/7/1960, or 5/7 without a year.
std::string birth_date_text(const Birthday& birthday);
// A BDAY value: 19600507, 1960-05-07, --0507, --05-07, with a time or zone;
// the year 1604 (and 0) is the placeholder some programs write for "no year".
std::optional<Birthday> read_bday(std::string_view value);
// The BDAY value written: 1960-05-07, or --0507 without a year.
std::string bday_value(const Birthday& birthday);

// The NOTE that carries a birth date that is no date, or not in its usual form.
inline constexpr std::string_view kBirthDateNote = "Birth date: ";

}  // namespace kinroll::model::vcard
