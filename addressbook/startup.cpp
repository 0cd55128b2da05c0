/*
 * Brings the interactive address book up and draws the frame its screens share. run calls start_up
 * and then main_menu; start_up paints the frame and title, loads the records, waits for a key,
 * wipes the title and looks for today's birthdays. The drawing methods share the console's current
 * colour and text_color_, so the order in which they set colours matters.
 */
#include <ctime>

#include "addressbook/address_book.h"
#include "book/frame.h"
#include "model/colors.h"
#include "model/number.h"

namespace kinroll::addressbook {
namespace {

using model::kBlack;
using model::kBrightWhite;
using model::kGreen;
using model::kLightCyan;

const std::string kBlock(1, static_cast<char>(model::kBlock));

// start_up wipes the words with 13 blanks from column 20 on rows 8 to 16; a word that is longer or
// on another row would stay on the screen.
struct TitleWord {
  int row;
  int color;
  const char* word;
};

// Read downwards, the initials spell the product name.
constexpr TitleWord kTitleWords[] = {
    {8, kBrightWhite, "Kinsfolk"}, {9, kLightCyan, "In"},    {10, kBrightWhite, "Neat"},
    {11, kLightCyan, "Rolls"},     {12, kBrightWhite, "Of"}, {13, kLightCyan, "Lasting"},
    {14, kBrightWhite, "Letters"},
};

}  // namespace

// Drops leading zeros and the year: "03-07-2024" gives "3/7" and "12-25-2024" gives "12/25". The
// month test passes the whole text, so it relies on the number ending at the first dash.
std::string date_text(std::string_view mm_dd_yyyy) {
  std::string month = model::text_to_number(mm_dd_yyyy) < 10 ? std::string(mm_dd_yyyy.substr(1, 1))
                                                             : std::string(mm_dd_yyyy.substr(0, 2));
  std::string_view day = mm_dd_yyyy.substr(3, 2);
  if (model::text_to_number(day) < 10) day.remove_prefix(1);
  return month + "/" + std::string(day);
}

std::string todays_date() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The text takes ten characters and a NUL, with month and day padded to two digits, the
  // positions date_text cuts at.
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

AddressBook::AddressBook(system::Console& console, std::string today,
                         std::unique_ptr<system::PrinterPort> printer_port)
    : console_(console), today_(std::move(today)), printer_(std::move(printer_port)) {}

void AddressBook::run() {
  start_up();
  main_menu();
}

void AddressBook::start_up() {
  console_.clear_screen();
  console_.set_up_screen();
  console_.set_color(kGreen, kBlack);
  draw_frame_bands();
  show_title();
  // On the terminal before the file is opened: a slow disk or a network
  // folder must not leave the user looking at nothing.
  console_.present();

  records_ = book::read_record_file(book::kRecordFile);

  console_.locate(23, 20);
  console_.print_line("Press Any Key");
  console_.wait_for_key();
  for (int row = 8; row <= 16; ++row) {
    console_.locate(row, 20);
    console_.print_line(std::string(13, ' '));
  }
  // One blank more than the 13 characters of the prompt.
  console_.locate(23, 20);
  console_.print_line(std::string(14, ' '));
  birthday_reminder();
}

void AddressBook::draw_frame_bands() {
  book::draw_top_band(console_);
  draw_side_frame();
  // draw_side_frame ends by setting the text colour, so green has to be set again for the bottom
  // row.
  console_.set_color(kGreen, kBlack);
  console_.locate(24, 1);
  for (int column = 1; column <= model::kColumns; ++column) console_.print_inline(kBlock);
}

void AddressBook::show_title() {
  console_.locate(2, 32);
  console_.set_color(kBrightWhite, kBlack);
  console_.print_line("***   KINROLL   ***");
  for (const TitleWord& title : kTitleWords) {
    console_.set_color(title.color, kBlack);
    console_.locate(title.row, 20);
    console_.print_line(title.word);
  }
}

// The birth-date scan over today's date text, without a prompt or a closing message.
void AddressBook::birthday_reminder() {
  scan(model::field::birth_date, date_text(today_), [this](int row) { return recall_record(row); });
}

void AddressBook::draw_side_frame() {
  console_.set_color(kGreen, kBlack);
  for (int row = 3; row <= 24; ++row) draw_side_blocks(row);
  // Each call swaps the text colour between bright white and light cyan, so the text after a
  // redraw differs in colour from the text before it.
  text_color_ = text_color_ == kBrightWhite ? kLightCyan : kBrightWhite;
  console_.set_color(text_color_, kBlack);
}

// Paints columns 1, 2, 79 and 80 in the current colour; callers set green first.
void AddressBook::draw_side_blocks(int row) {
  console_.locate(row, 1);
  console_.print_inline(kBlock);
  console_.print_inline(kBlock);
  console_.locate(row, 79);
  console_.print_inline(kBlock);
  console_.print_inline(kBlock);
}

void AddressBook::clear_work_area() {
  console_.set_color(kBlack, kBlack);
  for (int row = 6; row <= 23; ++row) {
    console_.locate(row, 1);
    // The two runs of blanks cover columns 1 to 39 and 39 to 78. They wipe the left side blocks
    // too, so draw_side_frame must follow, which also swaps the text colour.
    console_.print_line(std::string(39, ' '));
    console_.locate(row, 39);
    console_.print_line(std::string(40, ' '));
  }
  draw_side_frame();
}

// Puts back the side frame of rows that a long answer ran over, blanking the
// work-area part of the rows below the first.
void AddressBook::redraw_frame_rows(int first_row, int last_row) {
  // Starts one row down to keep the first row's text; 76 blanks from column 3 end at column 78,
  // just before the right blocks. Calling draw_side_blocks directly leaves text_color_ unswapped.
  for (int row = first_row + 1; row <= last_row; ++row) {
    console_.locate(row, 3);
    console_.print_inline(std::string(76, ' '));
  }
  console_.set_color(kGreen, kBlack);
  for (int row = first_row; row <= last_row; ++row) draw_side_blocks(row);
  console_.set_color(text_color_, kBlack);
}

}  // namespace kinroll::addressbook
