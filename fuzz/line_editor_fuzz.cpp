// The line editor under any key stream: every answer is a valid line of at
// most 255 characters, the screen stays in range, and only Ctrl-C or the end
// of the keys stop it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_terminal.h"
#include "model/failure.h"
#include "system/console.h"
#include "system/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Pieces pieces(data, size);
  int row = 1 + pieces.byte() % 24;
  int column = 1 + pieces.byte() % 80;
  std::string prompt(pieces.piece(60));
  fuzzing::FuzzTerminal terminal(pieces);
  console::Console console(terminal);
  try {
    console.locate(row, column);
    for (;;) {
      std::string answer = console::input_line(console, prompt);
      if (answer.size() > console::kLineLimit) std::abort();
      if (answer.find('\x1a') != std::string::npos) std::abort();
      fuzzing::check_screen(console.screen());
    }
  } catch (const console::Break&) {
  } catch (const console::EndOfInput&) {
  }
  fuzzing::check_screen(console.screen());
  return 0;
}
