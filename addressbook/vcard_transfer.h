#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"
#include "model/birth_date.h"
#include "model/code_page.h"
#include "model/vcard.h"
#include "system/command_line.h"

// kinroll --export and --import: the records as vCards, for phones and mail
// programs, and the people of their vCard files added to the records.
namespace kinroll::addressbook {

// The exit status of an import that added some cards and listed others
// (skipped, or added with a change to their text).
inline constexpr int kSomeCardsListed = 3;

// What an import made of the cards it read.
struct ImportOutcome {
  std::size_t read = 0;
  std::size_t added = 0;
  std::size_t skipped = 0;
  std::size_t changed = 0;  // cards added with a change to their text
  // One line for each card skipped and for each change to an added card's text.
  std::vector<std::string> lines;

  // Normal when every card was added unchanged, a failure when none was
  // added, kSomeCardsListed otherwise.
  int exit_status() const;
};

// Adds the cards to the table in file order. Left out: a card without a
// name, one whose five fields are those of a record on file (or of a card
// added before it; the N-th copy an export numbered only when N are), and
// every card once the table holds 1111 records.
ImportOutcome add_cards(book::RecordTable& table, const std::vector<model::vcard::Card>& cards);

// The summary of an import, as it goes to standard error.
std::string import_summary(const ImportOutcome& outcome, std::string_view source_name);

// Every record of the table as a vCard, in table order; copies of one record
// get UIDs of their own.
std::string vcards_of(const book::RecordTable& table, const model::CodePage& code_page,
                      const model::CalendarDate& today);

// The two commands; each returns the exit status.
int run_export(const system::Invocation& invocation);
int run_import(const system::Invocation& invocation);

}  // namespace kinroll::addressbook
