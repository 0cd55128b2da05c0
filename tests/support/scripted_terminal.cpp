#include "tests/support/scripted_terminal.h"

namespace testing_support {

void ScriptedTerminal::type(std::string_view bytes) {
  script_.push_back({console::Input::Status::bytes, std::string(bytes), 0});
}

void ScriptedTerminal::type_unseen(std::string_view bytes) {
  type(bytes);
  script_.back().screen_hidden = true;
}

void ScriptedTerminal::type_slowly(std::string_view bytes) {
  for (char byte : bytes) type(std::string_view(&byte, 1));
}

void ScriptedTerminal::signal(int signal_number) {
  script_.push_back({console::Input::Status::terminated, {}, signal_number});
}

void ScriptedTerminal::present(const console::Screen& screen, console::CursorShape cursor,
                               int bells) {
  shown_ = screen;
  cursor_ = cursor;
  bells_ += bells;
  ++frames_;
}

console::Input ScriptedTerminal::read_input(int timeout_ms) {
  // Every chunk comes after a long pause: a bounded wait never sees the next one.
  if (timeout_ms >= 0) return {console::Input::Status::timeout, {}, 0};
  if (script_.empty()) return {console::Input::Status::closed, {}, 0};
  console::Input input = std::move(script_.front());
  script_.pop_front();
  return input;
}

void ScriptedTerminal::finish(std::string_view farewell) {
  finished_ = true;
  farewell_ = farewell;
}

}  // namespace testing_support
