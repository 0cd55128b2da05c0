#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/records.h"
#include "system/console.h"
#include "system/printer.h"

namespace addressbook {

// The date text of the birthday reminder ("5/7", "12/25") from a date written mm-dd-yyyy.
std::string date_text(std::string_view mm_dd_yyyy);

// Today's date from the system clock, written mm-dd-yyyy.
std::string todays_date();

// The address book: its state, shared by every mode under the names it is
// documented by, and the routines the modes share.
class AddressBook {
 public:
  AddressBook(console::Console& console, std::string today,
              std::unique_ptr<console::PrinterPort> printer_port);

  // Start-up, birthday reminder, then the main menu until mode 9 ends the program.
  void run();

  console::RecordTable records;
  float mode_number = 0;  // kept in single precision, as the menu compares it
  std::string mode_answer;
  int current_row = 0;
  int found_flag = 0;
  std::string search_text;
  int search_length = 0;
  int start_up_scan = 0;
  int text_color = 0;
  std::string answer_text;
  std::string file_name;
  int exit_flag = 0;
  console::ContactRecord new_record;
  std::string revise_text;
  std::string delete_text;

 private:
  void start_up();
  void draw_frame_bands();
  void show_title();
  void birthday_reminder();
  void draw_side_frame();
  void draw_side_blocks(int row);
  void clear_work_area();

  void main_menu();
  void exit_address_book();

  void recall_by_name();
  void recall_by_date();
  void blank_prompt_line();
  void repair_after_long_answer(int last_column);
  void scan(int field);
  bool matches(int row, int field, std::string_view text) const;
  void show_record();
  void end_of_scan(std::string_view searched_text);

  void new_record_entry();
  void revise_record();
  void delete_record();
  bool offer_records(std::string_view text, std::string_view question,
                     const std::function<void(bool confirmed)>& after_answer);
  void blank_row_part(int row, int first_column, int last_column);
  void save_record_file();
  void write_record_file();
  void no_room_for_new_record();

  void print_envelope();
  void redraw_frame_rows(int first_row, int last_row);

  console::Console& console_;
  std::string today_;  // mm-dd-yyyy
  console::Printer printer_;
};

}  // namespace addressbook
