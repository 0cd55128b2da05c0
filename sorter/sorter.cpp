/*
 * Sorts the record file in one run between two key presses. The records are read into a table,
 * each row gets a key from its birth date, the rows are reordered by those keys, and the table is
 * written back over the same file. Writing comes last, after the sort is complete in memory.
 */
#include "sorter/sorter.h"

#include <string>
#include <vector>

#include "book/frame.h"
#include "book/records.h"
#include "model/colors.h"
#include "sorter/birthday.h"

namespace kinroll::sorter {
namespace {

// A phase's message, on the screen before the phase's work begins.
void show(system::Console& console, int color, int row, std::string_view text) {
  console.set_color(color, model::kBlack);
  console.locate(row, 4);
  console.print_line(text);
  console.present();
}

}  // namespace

void run_sorter(system::Console& console) {
  book::open_framed_screen(console, 4, 2, " *** KINROLL File Sorter *** ");
  console.locate(7, 4);
  console.print_line("Press Any Key to Start the Sorting");
  console.wait_for_key();

  show(console, model::kBlinkingWhite, 9, "Loading Files");
  book::RecordTable table = book::read_record_file(book::kRecordFile);
  int count = table.count();

  show(console, model::kBlinkingWhite, 11, "sorting Files");
  // Rows count from 1, so place 0 goes unused and the extra place holds the key of a full table's
  // last row.
  std::vector<float> keys(model::kCapacity + 1);
  for (int row = 1; row <= count; ++row) {
    keys[row] = birthday_key(table.row(row)[model::field::birth_date]);
  }
  console.beep();
  // March 14 has key 314 and December 5 has 1205; the keys 2000 and 3000 put undated records after
  // them.
  sort_by_birthday(table, keys, count);
  console.beep();
  show(console, model::kBrightWhite, 13, "Done");

  show(console, model::kBlinkingWhite, 15, "Printing Files");
  book::write_records(table, book::kRecordFile);
  console.beep();
  console.beep();
  show(console, model::kBrightWhite, 17, "Done");
  show(console, model::kBlinkingWhite, 19, "Press Any Key");
  console.wait_for_key();
  console.clear_screen();
}

}  // namespace kinroll::sorter
