/*
 * Plays a queue of prepared inputs to the code under test and records what that code shows. The
 * type and signal calls append to the queue, and read_input takes from its front. present and
 * finish store what they are given.
 */
#include "tests/support/scripted_terminal.h"

namespace testing_support {

void ScriptedTerminal::type(std::string_view bytes) {
  script_.push_back({kinroll::system::Input::Status::bytes, std::string(bytes), 0});
}

void ScriptedTerminal::type_unseen(std::string_view bytes) {
  type(bytes);
  // type has just put this chunk at the back of the queue.
  script_.back().screen_hidden = true;
}

void ScriptedTerminal::type_slowly(std::string_view bytes) {
  for (char byte : bytes) type(std::string_view(&byte, 1));
}

void ScriptedTerminal::signal(int signal_number) {
  script_.push_back({kinroll::system::Input::Status::terminated, {}, signal_number});
}

void ScriptedTerminal::present(const kinroll::model::Screen& screen,
                               kinroll::model::CursorShape cursor, int bells) {
  shown_ = screen;
  cursor_ = cursor;
  bells_ += bells;
  ++frames_;
}

kinroll::system::Input ScriptedTerminal::read_input(int timeout_ms) {
  // Every chunk comes after a long pause: a bounded wait never sees the next one.
  if (timeout_ms >= 0) return {kinroll::system::Input::Status::timeout, {}, 0};
  // An empty script reads as closed every time, so a loop waiting for input can end.
  if (script_.empty()) return {kinroll::system::Input::Status::closed, {}, 0};
  kinroll::system::Input input = std::move(script_.front());
  script_.pop_front();
  return input;
}

void ScriptedTerminal::finish(std::string_view farewell) {
  finished_ = true;
  farewell_ = farewell;
}

}  // namespace testing_support
