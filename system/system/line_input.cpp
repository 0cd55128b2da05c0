#include "system/line_input.h"

#include <algorithm>

#include "model/failure.h"
#include "model/take_line_apart.h"
#include "system/console.h"

namespace console {
namespace {

constexpr std::size_t kGroupLimit = 16;
constexpr std::size_t kTabWidth = 8;

bool is_word_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control codes that go into the line like any typed character. Ctrl-Z (26)
// is not among them: it would end a data file early once stored.
bool is_line_character(const Key& key) {
  if (key.size() != 1) return false;
  unsigned char code = static_cast<unsigned char>(key[0]);
  switch (code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
      return true;
    default:
      return code >= 32;
  }
}

bool is_function_key(unsigned char code) {
  return (code >= scan::f1 && code <= scan::f10) || code == scan::f11 || code == scan::f12;
}

// One line being edited in the echo area that starts where the prompt left the cursor.
class LineEditor {
 public:
  explicit LineEditor(Console& console)
      : console_(console),
        screen_(console.screen()),
        start_row_(screen_.row()),
        start_column_(screen_.column()),
        start_scrolls_(screen_.scroll_count()) {}

  // Edits until Enter and returns the line as typed.
  std::string edit();

 private:
  enum class Outcome { editing, done };

  Outcome handle(const Key& key);
  Outcome handle_control(unsigned char code);
  Outcome handle_extended(unsigned char code);

  void insert_group(const Key& first);
  // Puts characters at the edit position as one insertion; false (and a beep) when the line would
  // grow past the limit.
  bool put(std::string_view characters);
  void erase(std::size_t from, std::size_t count);
  void move_to(std::size_t position) { position_ = std::min(position, line_.size()); }
  void word_left();
  void word_right();
  void interrupt();

  // Writes the line again from a position, blanks over what it has lost, and
  // puts the cursor back to the edit position.
  void redraw(std::size_t from, std::size_t old_size);
  void place_before(std::size_t index);
  void show_cursor_at(std::size_t index);
  int row_of(std::size_t index) const;
  int column_of(std::size_t index) const;

  Console& console_;
  Screen& screen_;
  std::string line_;
  std::size_t position_ = 0;  // edit position, 0 to line_.size()
  bool insert_ = false;
  int start_row_;  // where the echo area began, before any scrolling since
  int start_column_;
  std::uint64_t start_scrolls_;
};

std::string LineEditor::edit() {
  while (true) {
    show_cursor_at(position_);
    Key key = console_.next_key(insert_ ? CursorShape::block : CursorShape::underline);
    if (handle(key) == Outcome::done) break;
  }
  place_before(line_.size());
  screen_.newline();
  return line_;
}

LineEditor::Outcome LineEditor::handle(const Key& key) {
  if (is_line_character(key)) {
    insert_group(key);
    return Outcome::editing;
  }
  if (is_extended(key)) return handle_extended(static_cast<unsigned char>(key[1]));
  return handle_control(static_cast<unsigned char>(key[0]));
}

LineEditor::Outcome LineEditor::handle_control(unsigned char code) {
  switch (code) {
    case 13:
      return Outcome::done;
    case 8:
      if (position_ > 0) {
        --position_;
        erase(position_, 1);
      } else if (!line_.empty()) {
        erase(0, 1);
      }
      return Outcome::editing;
    case 9:
      put(std::string(kTabWidth - position_ % kTabWidth, ' '));
      return Outcome::editing;
    case 20:
      screen_.set_function_key_line(!screen_.function_key_line());
      return Outcome::editing;
    case 3:
      interrupt();
      return Outcome::done;
    case 18:
      insert_ = !insert_;
      return Outcome::editing;
    case 7:
    case 12:
    case 26:
    case 30:
    case 31:
      console_.beep();
      return Outcome::editing;
    default:
      break;
  }
  insert_ = false;
  switch (code) {
    case 29:
      move_to(position_ == 0 ? 0 : position_ - 1);
      break;
    case 28:
      if (position_ < line_.size())
        ++position_;
      else
        put(" ");
      break;
    case 11:
      move_to(0);
      break;
    case 14:
      move_to(line_.size());
      break;
    case 2:
      word_left();
      break;
    case 6:
      word_right();
      break;
    case 5:
      erase(position_, line_.size() - position_);
      break;
    case 21:
    case 27:
      position_ = 0;
      erase(0, line_.size());
      break;
    default:
      break;  // Ctrl-J
  }
  return Outcome::editing;
}

LineEditor::Outcome LineEditor::handle_extended(unsigned char code) {
  switch (code) {
    case scan::left:
      return handle_control(29);
    case scan::right:
      return handle_control(28);
    case scan::home:
      return handle_control(11);
    case scan::end:
      return handle_control(14);
    case scan::ctrl_left:
      return handle_control(2);
    case scan::ctrl_right:
      return handle_control(6);
    case scan::ctrl_end:
      return handle_control(5);
    case scan::insert:
      return handle_control(18);
    case scan::del:
      if (position_ < line_.size()) erase(position_, 1);
      return Outcome::editing;
    default:
      if (!is_function_key(code)) console_.beep();
      return Outcome::editing;
  }
}

// Typed-ahead characters go in together, up to a group of 16.
void LineEditor::insert_group(const Key& first) {
  std::string group = first;
  while (group.size() < kGroupLimit) {
    const Key* next = console_.peek_key();
    if (next == nullptr || !is_line_character(*next)) break;
    group += *next;
    console_.read_key();
  }
  put(group);
}

bool LineEditor::put(std::string_view characters) {
  std::size_t grown = insert_ ? line_.size() + characters.size()
                              : std::max(line_.size(), position_ + characters.size());
  if (grown > kLineLimit) {
    console_.beep();
    return false;
  }
  std::size_t old_size = line_.size();
  std::size_t from = position_;
  if (insert_) {
    line_.insert(position_, characters);
  } else {
    line_.replace(position_, std::min(characters.size(), line_.size() - position_), characters);
  }
  position_ += characters.size();
  redraw(from, old_size);
  return true;
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  if (count == 0) return;
  std::size_t old_size = line_.size();
  line_.erase(from, count);
  redraw(from, old_size);
}

void LineEditor::word_left() {
  while (position_ > 0 && !is_word_character(line_[position_ - 1])) --position_;
  while (position_ > 0 && is_word_character(line_[position_ - 1])) --position_;
}

void LineEditor::word_right() {
  while (position_ < line_.size() && is_word_character(line_[position_])) ++position_;
  while (position_ < line_.size() && !is_word_character(line_[position_])) ++position_;
}

void LineEditor::interrupt() {
  place_before(line_.size());
  screen_.write_characters("*Break*");
  console_.discard_keys();
  throw Break{};
}

void LineEditor::redraw(std::size_t from, std::size_t old_size) {
  place_before(from);
  for (std::size_t index = from; index < line_.size(); ++index) {
    screen_.put_glyph(static_cast<unsigned char>(line_[index]));
  }
  for (std::size_t index = line_.size(); index < old_size; ++index) screen_.put_glyph(kBlank);
}

int LineEditor::row_of(std::size_t index) const {
  long offset = static_cast<long>(start_column_ - 1) + static_cast<long>(index);
  long scrolled = static_cast<long>(screen_.scroll_count() - start_scrolls_);
  return static_cast<int>(start_row_ - scrolled + offset / kColumns);
}

int LineEditor::column_of(std::size_t index) const {
  return static_cast<int>((start_column_ - 1 + index) % kColumns) + 1;
}

// The cursor where writing the character at index would go: behind the
// character before it, so that a row is wrapped (and the window scrolled) only
// when a character is really written there.
void LineEditor::place_before(std::size_t index) {
  int row;
  int column;
  if (index == 0) {
    row = row_of(0) - (start_column_ == kPendingWrap ? 1 : 0);
    column = start_column_;
  } else {
    row = row_of(index - 1);
    column = column_of(index - 1) + 1;
  }
  screen_.place_cursor(std::clamp(row, 1, kRows), column);
}

// The visible cursor never rests on the pending-wrap position: it goes on to
// column 1 of the next row, scrolling the window when that row is not in it.
void LineEditor::show_cursor_at(std::size_t index) {
  if (row_of(index) > kWindowBottom) screen_.scroll_window();
  screen_.place_cursor(std::clamp(row_of(index), 1, kRows), column_of(index));
}

}  // namespace

std::string input_line(Console& console, std::string_view prompt) {
  Screen& screen = console.screen();
  while (true) {
    screen.write_characters(prompt);
    screen.write_character('?');
    screen.write_character(' ');
    std::optional<std::string> item = take_line_apart(LineEditor(console).edit());
    if (item) return *std::move(item);
    screen.newline();
    screen.write_characters("Redo from start");
    screen.newline();
  }
}

}  // namespace console
