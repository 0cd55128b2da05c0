#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "book/records.h"
#include "system/console.h"
#include "system/printer.h"

namespace kinroll::addressbook {

// The date text of the birthday reminder ("5/7", "12/25") from a date written mm-dd-yyyy.
std::string date_text(std::string_view mm_dd_yyyy);

// Today's date from the system clock, written mm-dd-yyyy.
std::string todays_date();

// What a main-menu answer chose.
enum class Mode { recall_by_name, recall_by_date, new_record, revise, remove, envelope, exit };

// The mode of a main-menu answer's number; none below 1 or above 9, where the
// menu is drawn again. 7, 8 and the fractions recall by name, as 1 does.
std::optional<Mode> mode_of(float mode_number);

// The address book: the record table and the text colour, the modes, and the
// routines they share.
class AddressBook {
 public:
  AddressBook(system::Console& console, std::string today,
              std::unique_ptr<system::PrinterPort> printer_port);

  // Start-up, birthday reminder, then the main menu until mode 9 ends the program.
  void run();

 private:
  // What a mode did with a record its scan showed.
  enum class Offer {
    shown,     // seen, and its key pressed
    declined,  // a question about it answered no
    taken,     // a question about it answered yes: the scan stops there
  };
  // The mode's part of a scan, for the record in the row it is given.
  using RecordAction = std::function<Offer(int row)>;
  struct ScanEnd {
    std::optional<int> taken_row;  // none: the table ran out
    bool found_flag = false;       // a record was shown and had its key
  };

  void start_up();
  void draw_frame_bands();
  void show_title();
  void birthday_reminder();
  void draw_side_frame();
  void draw_side_blocks(int row);
  void clear_work_area();

  void main_menu();
  void run_mode(Mode mode);
  void exit_address_book();

  void recall(int field, std::string_view prompt, const RecordAction& action);
  void blank_prompt_line(int search_length);
  void repair_after_long_answer(int last_column);
  ScanEnd scan(int field, std::string_view text, const RecordAction& action);
  Offer recall_record(int row);
  Offer envelope_record(int row);
  void show_record(int row);
  Offer acknowledge_record();
  void end_of_scan(std::string_view searched_text, bool found_flag);

  void new_record_entry();
  void revise_record();
  void delete_record();
  std::optional<int> offer_records(std::string_view text, std::string_view question,
                                   const std::function<void(bool confirmed)>& after_answer);
  void blank_row_part(int row, int first_column, int last_column);
  void save_record_file();
  void no_room_for_new_record();

  void print_envelope(int row);
  void redraw_frame_rows(int first_row, int last_row);

  system::Console& console_;
  std::string today_;  // mm-dd-yyyy
  system::Printer printer_;
  book::RecordTable records_;
  int text_color_ = 0;  // 0 until the first side frame, then 15 and 11 in turn
};

}  // namespace kinroll::addressbook
