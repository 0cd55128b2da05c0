/*
 * Joins a screen model, a key queue and a terminal. Printing and positioning change only the
 * model, which reaches the terminal through present or a bell. Input goes the other way:
 * take_input reads the terminal, the decoder makes key events of the bytes, and queue_events
 * queues or refuses them for the reading methods. read_key and next_key show the screen before
 * they take a key, so the user sees what the key answers.
 */
#include "system/console.h"

#include "model/failure.h"

namespace kinroll::system {

void Console::clear_screen() { screen_.clear(); }

// The terminal is set up as an 80x25 colour text screen when it is opened, so
// there is nothing left to switch here.
void Console::set_up_screen() {}

void Console::set_color(int foreground, int background, std::source_location location) {
  if (!screen_.set_color(foreground, background)) model::fail("Illegal function call", location);
}

void Console::locate(int row, int column, std::source_location location) {
  if (!screen_.locate(row, column)) model::fail("Illegal function call", location);
}

void Console::print_inline(std::string_view text) {
  screen_.print_text(text);
  // A bell in the text shows the screen at once; without one the text waits for the next present.
  ring(screen_.take_bells());
}

void Console::print_line(std::string_view text) {
  print_inline(text);
  screen_.newline();
}

// Once the input has ended and the queue is empty this returns an empty key, where next_key throws
// EndOfInput.
model::Key Console::read_key() {
  present();
  key_queued();
  if (queue_.empty()) return {};
  model::Key key = std::move(queue_.front());
  queue_.pop_front();
  return model::as_read_key(std::move(key));
}

model::Key Console::wait_for_key() {
  return model::as_read_key(next_key(model::CursorShape::hidden));
}

void Console::beep() { ring(1); }

void Console::ring(int bells) {
  if (bells > 0) terminal_.present(screen_, cursor_, bells);
}

model::Key Console::next_key(model::CursorShape cursor) {
  present(cursor);
  // Waiting may bring no key, as refused ones are not queued, hence the loop. The queue is looked
  // at before input_closed_, so keys that came before the end are still delivered.
  while (queue_.empty()) {
    if (input_closed_) throw model::EndOfInput{};
    take_input(-1);
  }
  // The cursor is hidden by the next frame, which shows the key's effect in
  // the same write.
  model::Key key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

bool Console::key_queued() {
  if (queue_.empty()) take_input(0);
  return !queue_.empty();
}

const model::Key* Console::peek_key() { return key_queued() ? &queue_.front() : nullptr; }

void Console::discard_keys() {
  while (take_input(0)) {
  }
  queue_.clear();
}

void Console::present(model::CursorShape cursor) {
  cursor_ = cursor;
  terminal_.present(screen_, cursor, 0);
}

bool Console::take_input(int timeout_ms) {
  if (input_closed_) return false;
  Input input = terminal_.read_input(timeout_ms);
  std::vector<model::KeyEvent> events;
  switch (input.status) {
    case Input::Status::terminated:
      throw model::Terminated{input.signal_number};
    case Input::Status::closed:
      input_closed_ = true;
      decoder_.flush(events);
      break;
    case Input::Status::timeout:
      if (!decoder_.pending()) return false;
      decoder_.flush(events);
      break;
    case Input::Status::bytes:
      screen_hidden_ = input.screen_hidden;
      decoder_.feed(input.bytes, events);
      // The rest of an escape sequence follows within moments; a lone Esc does not.
      while (decoder_.pending()) {
        Input more = terminal_.read_input(model::KeyDecoder::kEscapeTimeoutMs);
        if (more.status != Input::Status::bytes) {
          decoder_.flush(events);
          if (more.status == Input::Status::terminated) throw model::Terminated{more.signal_number};
          break;
        }
        // One hidden part marks the whole sequence, so its keys are refused; the next bytes set
        // the flag afresh.
        screen_hidden_ = screen_hidden_ || more.screen_hidden;
        decoder_.feed(more.bytes, events);
      }
      break;
  }
  queue_events(events);
  // Bytes count even when they made no event, so discard_keys goes on until nothing more is
  // waiting.
  return !events.empty() || input.status == Input::Status::bytes;
}

void Console::queue_events(const std::vector<model::KeyEvent>& events) {
  int refused = 0;
  for (const model::KeyEvent& event : events) {
    if (event.kind == model::KeyEvent::Kind::refused || screen_hidden_) {
      ++refused;
    } else {
      queue_.push_back(event.key);
    }
  }
  ring(refused);
}

}  // namespace kinroll::system
