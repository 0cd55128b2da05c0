// The line editor's rules under any keys: the line never passes 255
// characters nor holds a Ctrl-Z, the edit position stays within it, the
// screen keeps its invariants, and only Enter or Ctrl-C ends an edit.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/pieces.h"
#include "model/line_editor.h"
#include "model/take_line_apart.h"

namespace {

void check(const kinroll::model::LineEditor& editor, const kinroll::model::Screen& screen) {
  if (editor.line().size() > kinroll::model::kLineLimit) std::abort();
  if (editor.line().find('\x1a') != std::string::npos) std::abort();
  if (editor.position() > editor.line().size()) std::abort();
  fuzzing::check_screen(screen);
}

// The next key from the input: a character, an extended key, or a group of
// characters typed ahead (as the console gathers them, at most 16).
kinroll::model::EditEffect next_key(fuzzing::Pieces& pieces, kinroll::model::LineEditor& editor) {
  std::uint8_t kind = pieces.byte();
  if (kind % 3 == 0) return editor.press(kinroll::model::character_key(pieces.byte()));
  if (kind % 3 == 1) return editor.press(kinroll::model::extended_key(pieces.byte()));
  std::string group;
  for (char byte : pieces.piece(16)) {
    if (kinroll::model::is_line_character(kinroll::model::character_key(byte))) group += byte;
  }
  return group.empty() ? kinroll::model::EditEffect::none : editor.type(group);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Pieces pieces(data, size);
  kinroll::model::Screen screen;
  screen.locate(1 + pieces.byte() % 24, 1 + pieces.byte() % 80);
  std::string_view prompt = pieces.piece(60);
  while (!pieces.empty()) {
    screen.write_characters(prompt);
    screen.write_characters("? ");
    kinroll::model::LineEditor editor(screen);
    kinroll::model::EditEffect effect = kinroll::model::EditEffect::none;
    while (!pieces.empty() && effect != kinroll::model::EditEffect::done) {
      editor.show_cursor();
      effect = next_key(pieces, editor);
      check(editor, screen);
      if (effect == kinroll::model::EditEffect::interrupted) return 0;
    }
    screen.newline();
    if (!kinroll::model::take_line_apart(editor.line())) {
      screen.newline();
      screen.write_characters("Redo from start");
      screen.newline();
    }
  }
  fuzzing::check_screen(screen);
  return 0;
}
