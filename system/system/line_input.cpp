#include "system/line_input.h"

#include "model/failure.h"
#include "model/line_editor.h"
#include "model/take_line_apart.h"
#include "system/console.h"

namespace kinroll::system {
namespace {

constexpr std::size_t kGroupLimit = 16;

// A line character and the line characters typed ahead behind it, up to a
// group of 16, to go into the line as one insertion.
std::string typed_group(Console& console, const model::Key& first) {
  std::string group(1, model::line_character(first));
  while (group.size() < kGroupLimit) {
    const model::Key* next = console.peek_key();
    if (next == nullptr || !model::is_line_character(*next)) break;
    group += model::line_character(*next);
    console.read_key();
  }
  return group;
}

// Edits one line until Enter and returns it as typed; Ctrl-C ends the program.
std::string edit_line(Console& console) {
  model::LineEditor editor(console.screen());
  for (;;) {
    editor.show_cursor();
    model::Key key = console.next_key(editor.cursor_shape());
    model::EditEffect effect =
        model::is_line_character(key) ? editor.type(typed_group(console, key)) : editor.press(key);
    switch (effect) {
      case model::EditEffect::none:
        break;
      case model::EditEffect::beep:
        console.beep();
        break;
      case model::EditEffect::done:
        console.screen().newline();
        return editor.line();
      case model::EditEffect::interrupted:
        console.discard_keys();
        throw model::Break{};
    }
  }
}

}  // namespace

std::string input_line(Console& console, std::string_view prompt) {
  model::Screen& screen = console.screen();
  while (true) {
    screen.write_characters(prompt);
    screen.write_character('?');
    screen.write_character(' ');
    std::optional<std::string> item = model::take_line_apart(edit_line(console));
    if (item) return *std::move(item);
    screen.newline();
    screen.write_characters("Redo from start");
    screen.newline();
  }
}

}  // namespace kinroll::system
