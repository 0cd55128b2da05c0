#include "model/line_editor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/ascii.h"

namespace kinroll::model {
namespace {

constexpr std::size_t kTabWidth = 8;

// The code a key sends with Ctrl held: Ctrl-M is 13, Ctrl-[ is 27 (Esc).
constexpr unsigned char ctrl(char key) { return static_cast<unsigned char>(key) & 0x1f; }

// Control codes that go into the line like any typed character. Ctrl-Z is not
// among them: it would end a data file early once stored.
constexpr std::array<unsigned char, 10> kCharacterControls = {
    ctrl('A'), ctrl('D'), ctrl('O'), ctrl('P'), ctrl('Q'),
    ctrl('S'), ctrl('V'), ctrl('W'), ctrl('X'), ctrl('Y')};

// A key of the table: a control code, or an extended code above 255.
constexpr unsigned control(unsigned char code) { return code; }
// The added 0x100 keeps the two kinds of key apart in one table: an extended code of 13 becomes
// 269 and cannot match Enter's 13.
constexpr unsigned extended(unsigned char code) { return 0x100u | code; }

unsigned table_code(const Key& key) {
  if (is_extended(key)) return extended(static_cast<unsigned char>(key[1]));
  return control(static_cast<unsigned char>(key[0]));
}

// clang-format off
// The editing keys. A control code not listed does nothing (and ends insert
// mode); an extended code not listed is refused.
constexpr std::pair<unsigned, EditAction> kEditingKeys[] = {
    {control(ctrl('M')), EditAction::finish},            // Enter
    {control(ctrl('H')), EditAction::rub_out},           // Backspace
    {extended(scan::del), EditAction::delete_character},
    {extended(scan::left), EditAction::left},
    {control(ctrl(']')), EditAction::left},
    {extended(scan::right), EditAction::right},
    {control(ctrl('\\')), EditAction::right},
    {extended(scan::home), EditAction::home},
    {control(ctrl('K')), EditAction::home},
    {extended(scan::end), EditAction::end},
    {control(ctrl('N')), EditAction::end},
    {extended(scan::ctrl_left), EditAction::word_left},
    {control(ctrl('B')), EditAction::word_left},
    {extended(scan::ctrl_right), EditAction::word_right},
    {control(ctrl('F')), EditAction::word_right},
    {extended(scan::ctrl_end), EditAction::erase_to_end},
    {control(ctrl('E')), EditAction::erase_to_end},
    {control(ctrl('[')), EditAction::erase_line},        // Esc
    {control(ctrl('U')), EditAction::erase_line},
    {extended(scan::insert), EditAction::toggle_insert},
    {control(ctrl('R')), EditAction::toggle_insert},
    {control(ctrl('I')), EditAction::tab},               // Tab
    {control(ctrl('J')), EditAction::nothing},
    {control(ctrl('T')), EditAction::toggle_function_key_line},
    {control(ctrl('C')), EditAction::interrupt},         // Ctrl-C and Ctrl-Break
    {control(ctrl('G')), EditAction::refuse},
    {control(ctrl('L')), EditAction::refuse},
    {control(ctrl('Z')), EditAction::refuse},
    {control(ctrl('^')), EditAction::refuse},
    {control(ctrl('_')), EditAction::refuse},
    {extended(scan::f1), EditAction::ignore},     {extended(scan::f1 + 1), EditAction::ignore},
    {extended(scan::f1 + 2), EditAction::ignore}, {extended(scan::f1 + 3), EditAction::ignore},
    {extended(scan::f1 + 4), EditAction::ignore}, {extended(scan::f1 + 5), EditAction::ignore},
    {extended(scan::f1 + 6), EditAction::ignore}, {extended(scan::f1 + 7), EditAction::ignore},
    {extended(scan::f1 + 8), EditAction::ignore}, {extended(scan::f10), EditAction::ignore},
    {extended(scan::f11), EditAction::ignore},    {extended(scan::f12), EditAction::ignore},
};
// clang-format on

// Moving about and erasing leave insert mode; typing, deleting one character
// and the mode's own key do not.
bool ends_insert_mode(EditAction action) {
  // Tab is left to the default, so with insert mode on its blanks push the text along instead of
  // replacing it.
  switch (action) {
    case EditAction::left:
    case EditAction::right:
    case EditAction::home:
    case EditAction::end:
    case EditAction::word_left:
    case EditAction::word_right:
    case EditAction::erase_to_end:
    case EditAction::erase_line:
    case EditAction::nothing:
      return true;
    default:
      return false;
  }
}

bool is_word_character(char c) { return is_letter(c) || is_digit(c); }

}  // namespace

bool is_line_character(const Key& key) {
  if (is_typed_glyph(key)) return true;
  if (key.size() != 1) return false;
  // Without the cast a code such as 200 could be a negative char, and the test against 32 would
  // turn it down.
  auto code = static_cast<unsigned char>(key[0]);
  return code >= 32 || std::ranges::find(kCharacterControls, code) != kCharacterControls.end();
}

EditAction edit_action(const Key& key) {
  // Line characters are settled before the table is searched, so the table only has to list keys
  // that are not typed into the line.
  if (is_line_character(key)) return EditAction::characters;
  unsigned code = table_code(key);
  for (const auto& [listed, action] : kEditingKeys) {
    if (listed == code) return action;
  }
  return is_extended(key) ? EditAction::refuse : EditAction::nothing;
}

EditEffect LineEditor::press(const Key& key) {
  if (is_composed(key)) return compose(key);
  if (is_line_character(key)) return type(std::string(1, line_character(key)));
  return perform(edit_action(key));
}

// A mark typed after a letter, the letter already in the line: the letter
// before the cursor becomes the one the two make, if it is still the letter
// the mark followed.
EditEffect LineEditor::compose(const Key& key) {
  if (position_ == 0 || line_[position_ - 1] != key[2]) return EditEffect::beep;
  line_[position_ - 1] = key[3];
  redraw(position_ - 1, line_.size());
  return EditEffect::none;
}

EditEffect LineEditor::type(std::string_view characters) {
  return put(characters) ? EditEffect::none : EditEffect::beep;
}

EditEffect LineEditor::perform(EditAction action) {
  // Done before the action itself, so a move that has nowhere to go, such as Left at position 0,
  // still ends insert mode.
  if (ends_insert_mode(action)) insert_ = false;
  switch (action) {
    case EditAction::characters:
    case EditAction::nothing:
    case EditAction::ignore:
      return EditEffect::none;
    case EditAction::finish:
      // Enter may come while the edit position is in the middle of the line; what is written next
      // has to start behind the last character.
      place_before(line_.size());
      return EditEffect::done;
    case EditAction::rub_out:
      // At position 0 there is nothing to the left, so the first character goes instead: "abc"
      // becomes "bc". Elsewhere the position steps back first, since erase does not move it: at 3
      // in "abcd" the c goes and the position is 2.
      if (position_ > 0) {
        --position_;
        erase(position_, 1);
      } else if (!line_.empty()) {
        erase(0, 1);
      }
      return EditEffect::none;
    case EditAction::delete_character:
      if (position_ < line_.size()) erase(position_, 1);
      return EditEffect::none;
    case EditAction::left:
      move_to(position_ == 0 ? 0 : position_ - 1);
      return EditEffect::none;
    case EditAction::right:
      if (position_ < line_.size()) {
        ++position_;
        return EditEffect::none;
      }
      // The blank passes through put like a typed one, so at the length limit this beeps.
      return type(" ");
    case EditAction::home:
      move_to(0);
      return EditEffect::none;
    case EditAction::end:
      move_to(line_.size());
      return EditEffect::none;
    case EditAction::word_left:
      word_left();
      return EditEffect::none;
    case EditAction::word_right:
      word_right();
      return EditEffect::none;
    case EditAction::erase_to_end:
      erase(position_, line_.size() - position_);
      return EditEffect::none;
    case EditAction::erase_line:
      // erase leaves position_ alone, so it is set to 0 here; otherwise it would point past the
      // end of the emptied line.
      position_ = 0;
      erase(0, line_.size());
      return EditEffect::none;
    case EditAction::toggle_insert:
      insert_ = !insert_;
      return EditEffect::none;
    case EditAction::tab:
      // Position 5 gives 3 blanks and position 8 gives 8. They go in as one group: at 250 the 6
      // blanks would reach 256, so none is typed and the key beeps.
      return type(std::string(kTabWidth - position_ % kTabWidth, ' '));
    case EditAction::toggle_function_key_line:
      screen_.set_function_key_line(!screen_.function_key_line());
      return EditEffect::none;
    case EditAction::interrupt:
      place_before(line_.size());
      screen_.write_characters("*Break*");
      return EditEffect::interrupted;
    case EditAction::refuse:
      return EditEffect::beep;
  }
  return EditEffect::none;
}

bool LineEditor::put(std::string_view characters) {
  // The new length is worked out before anything changes, so a refusal leaves line, position and
  // screen as they were. With 4 characters at position 3 of a line of 5, inserting gives 9 and
  // overtyping 7.
  std::size_t grown = insert_ ? line_.size() + characters.size()
                              : std::max(line_.size(), position_ + characters.size());
  if (grown > kLineLimit) return false;
  std::size_t old_size = line_.size();
  std::size_t from = position_;
  if (insert_) {
    line_.insert(position_, characters);
  } else {
    // Only as many characters are replaced as remain: in that overtyping case 2 are replaced and
    // the line grows by 2. At the end of the line none is, and the text is appended.
    line_.replace(position_, std::min(characters.size(), line_.size() - position_), characters);
  }
  position_ += characters.size();
  redraw(from, old_size);
  return true;
}

// Callers keep from within the line and see to it that position_ is still no greater than the new
// length.
void LineEditor::erase(std::size_t from, std::size_t count) {
  if (count == 0) return;
  std::size_t old_size = line_.size();
  line_.erase(from, count);
  redraw(from, old_size);
}

// Skips back over separators first, then over the word: from the end of "one two  " the position
// goes from 9 to 7 and then to 4, the start of "two".
void LineEditor::word_left() {
  while (position_ > 0 && !is_word_character(line_[position_ - 1])) --position_;
  while (position_ > 0 && is_word_character(line_[position_ - 1])) --position_;
}

// Leaves the current word, then the separators behind it: from 1 in "one two" to 3, then 4. From
// the last word it runs to the end of the line.
void LineEditor::word_right() {
  while (position_ < line_.size() && is_word_character(line_[position_])) ++position_;
  while (position_ < line_.size() && !is_word_character(line_[position_])) ++position_;
}

void LineEditor::redraw(std::size_t from, std::size_t old_size) {
  place_before(from);
  for (std::size_t index = from; index < line_.size(); ++index) {
    screen_.put_glyph(static_cast<unsigned char>(line_[index]));
  }
  // Runs only when the line got shorter: from 10 characters down to 9, one blank covers the old
  // last one.
  for (std::size_t index = line_.size(); index < old_size; ++index) screen_.put_glyph(kBlank);
}

int LineEditor::row_of(std::size_t index) const {
  // Counts cells from column 1 of the starting row. If kColumns is 80, a start at row 20, column
  // 71 puts index 15 at offset 85, so on row 21, or row 20 after one scroll. The result can fall
  // below 1 once that row has scrolled away, hence the clamps in the callers.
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
    // From a start at the pending-wrap column, row_of already counts the first character on the
    // next row; the 1 taken off keeps the cursor on the row where it really stands.
    row = row_of(0) - (start_column_ == kPendingWrap ? 1 : 0);
    column = start_column_;
  } else {
    row = row_of(index - 1);
    // Behind a character in the last column this is one past that column, and the row stays that
    // of the character.
    column = column_of(index - 1) + 1;
  }
  screen_.place_cursor(std::clamp(row, 1, kRows), column);
}

// The visible cursor never rests on the pending-wrap position: it goes on to
// column 1 of the next row, scrolling the window when that row is not in it.
void LineEditor::show_cursor() {
  if (row_of(position_) > kWindowBottom) screen_.scroll_window();
  // The row is worked out afresh, because a scroll just above changes what row_of returns.
  screen_.place_cursor(std::clamp(row_of(position_), 1, kRows), column_of(position_));
}

}  // namespace kinroll::model
