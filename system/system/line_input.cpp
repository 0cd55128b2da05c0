#include "system/line_input.h"

#include "model/failure.h"
#include "model/line_editor.h"
#include "model/take_line_apart.h"
#include "system/console.h"

namespace console {
namespace {

constexpr std::size_t kGroupLimit = 16;

// A line character and the line characters typed ahead behind it, up to a
// group of 16, to go into the line as one insertion.
std::string typed_group(Console& console, const Key& first) {
  std::string group(1, line_character(first));
  while (group.size() < kGroupLimit) {
    const Key* next = console.peek_key();
    if (next == nullptr || !is_line_character(*next)) break;
    group += line_character(*next);
    console.read_key();
  }
  return group;
}

// Edits one line until Enter and returns it as typed; Ctrl-C ends the program.
std::string edit_line(Console& console) {
  LineEditor editor(console.screen());
  for (;;) {
    editor.show_cursor();
    Key key = console.next_key(editor.cursor_shape());
    EditEffect effect =
        is_line_character(key) ? editor.type(typed_group(console, key)) : editor.press(key);
    switch (effect) {
      case EditEffect::none:
        break;
      case EditEffect::beep:
        console.beep();
        break;
      case EditEffect::done:
        console.screen().newline();
        return editor.line();
      case EditEffect::interrupted:
        console.discard_keys();
        throw Break{};
    }
  }
}

}  // namespace

std::string input_line(Console& console, std::string_view prompt) {
  Screen& screen = console.screen();
  while (true) {
    screen.write_characters(prompt);
    screen.write_character('?');
    screen.write_character(' ');
    std::optional<std::string> item = take_line_apart(edit_line(console));
    if (item) return *std::move(item);
    screen.newline();
    screen.write_characters("Redo from start");
    screen.newline();
  }
}

}  // namespace console
