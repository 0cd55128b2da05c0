#include "sorter/sorter.h"

#include <string>
#include <vector>

#include "common/frame.h"
#include "common/records.h"
#include "model/colors.h"
#include "sorter/birthday.h"

namespace sorter {
namespace {

const std::string kFileName = "kinroll.fls";

// A phase's message, on the screen before the phase's work begins.
void show(console::Console& console, int color, int row, std::string_view text) {
  console.set_color(color, console::kBlack);
  console.locate(row, 4);
  console.print_line(text);
  console.present();
}

}  // namespace

void run_sorter(console::Console& console) {
  console::open_framed_screen(console, 4, 2, " *** KINROLL File Sorter *** ");
  console.locate(7, 4);
  console.print_line("Press Any Key to Start the Sorting");
  console.wait_for_key();

  show(console, console::kBlinkingWhite, 9, "Loading Files");
  console::RecordTable table = console::read_record_file(kFileName);
  int count = table.count();

  show(console, console::kBlinkingWhite, 11, "sorting Files");
  std::vector<float> keys(console::kCapacity + 1);
  for (int row = 1; row <= count; ++row) {
    keys[row] = birthday_key(table.row(row)[console::field::birth_date]);
  }
  console.beep();
  sort_by_birthday(table, keys, count);
  console.beep();
  show(console, console::kBrightWhite, 13, "Done");

  show(console, console::kBlinkingWhite, 15, "Printing Files");
  console::write_records(table, kFileName);
  console.beep();
  console.beep();
  show(console, console::kBrightWhite, 17, "Done");
  show(console, console::kBlinkingWhite, 19, "Press Any Key");
  console.wait_for_key();
  console.clear_screen();
}

}  // namespace sorter
