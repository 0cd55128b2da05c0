#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"

namespace kinroll::model {

// A key as read_key returns it: one character with its code, or two
// characters, code 0 and the PC keyboard's extended (scan) code.
using Key = std::string;

inline Key extended_key(unsigned char code) { return Key{'\0', static_cast<char>(code)}; }
inline Key character_key(unsigned char code) { return Key(1, static_cast<char>(code)); }
inline bool is_extended(const Key& key) { return key.size() == 2 && key[0] == '\0'; }

// A glyph of codes 1-31 typed as a character (UTF-8 from the terminal: a
// pasted heart, a § key). A second byte 1 tells it from the Ctrl key that
// sends the same code, so a typed heart never acts as Ctrl-C.
inline Key typed_glyph_key(unsigned char code) { return Key{static_cast<char>(code), '\x01'}; }
inline bool is_typed_glyph(const Key& key) {
  return key.size() == 2 && key[0] != '\0' && key[1] == '\x01';
}
// A combining mark typed after a letter (U+0301 after e) where the code page
// has the letter the two make (é): the code of the letter typed, then the
// code of the letter made. The line editor puts the one in place of the other.
inline Key composed_key(unsigned char letter, unsigned char composed) {
  return Key{'\0', '\0', static_cast<char>(letter), static_cast<char>(composed)};
}
inline bool is_composed(const Key& key) {
  return key.size() == 4 && key[0] == '\0' && key[1] == '\0';
}

// The key as read_key gives it to the programs: a typed glyph as the one
// character of its code, a composed letter as that letter.
inline Key as_read_key(Key key) {
  if (is_typed_glyph(key)) key.pop_back();
  if (is_composed(key)) key = Key(1, key[3]);
  return key;
}

// Extended codes of the keys the programs and the line editor tell apart.
namespace scan {
inline constexpr unsigned char ctrl_2 = 3;
inline constexpr unsigned char shift_tab = 15;
inline constexpr unsigned char f1 = 59;  // F1-F10: 59-68
inline constexpr unsigned char f10 = 68;
inline constexpr unsigned char home = 71;
inline constexpr unsigned char up = 72;
inline constexpr unsigned char page_up = 73;
inline constexpr unsigned char left = 75;
inline constexpr unsigned char right = 77;
inline constexpr unsigned char end = 79;
inline constexpr unsigned char down = 80;
inline constexpr unsigned char page_down = 81;
inline constexpr unsigned char insert = 82;
inline constexpr unsigned char del = 83;
inline constexpr unsigned char shift_f1 = 84;  // Shift 84-93, Ctrl 94-103, Alt 104-113
inline constexpr unsigned char ctrl_f1 = 94;
inline constexpr unsigned char alt_f1 = 104;
inline constexpr unsigned char ctrl_print_screen = 114;
inline constexpr unsigned char ctrl_left = 115;
inline constexpr unsigned char ctrl_right = 116;
inline constexpr unsigned char ctrl_end = 117;
inline constexpr unsigned char ctrl_page_down = 118;
inline constexpr unsigned char ctrl_home = 119;
inline constexpr unsigned char alt_1 = 120;  // Alt 1-9, 0, minus, equals: 120-131
inline constexpr unsigned char ctrl_page_up = 132;
inline constexpr unsigned char f11 = 133;
inline constexpr unsigned char f12 = 134;
inline constexpr unsigned char shift_f11 = 135;
inline constexpr unsigned char shift_f12 = 136;
inline constexpr unsigned char ctrl_f11 = 137;
inline constexpr unsigned char ctrl_f12 = 138;
inline constexpr unsigned char alt_f11 = 139;
inline constexpr unsigned char alt_f12 = 140;
}  // namespace scan

struct KeyEvent {
  enum class Kind {
    key,      // a key for the queue
    refused,  // a typed character the code page lacks, or bytes that are not UTF-8: a beep
  };
  Kind kind = Kind::key;
  Key key;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Turns the bytes a terminal sends (xterm, VT220, rxvt, tmux, Linux console;
// UTF-8 characters, as codes of the code page) into keys. Keys without a PC code (Ctrl-Up, Alt-Esc,
// ...) and unknown sequences are dropped. A combining mark after a letter
// makes one letter with it, as the import composes them, where the code page
// has that letter; else the mark is refused as any character the page lacks.
class KeyDecoder {
 public:
  explicit KeyDecoder(const CodePage& page = code_page_437()) : page_(&page) {}

  // Decodes what can be decoded; an incomplete sequence at the end is kept.
  void feed(std::string_view bytes, std::vector<KeyEvent>& out);

  // No byte followed within the escape timeout: what is kept is taken as
  // typed, so a lone ESC becomes the Esc key.
  void flush(std::vector<KeyEvent>& out);

  // Bytes are kept that a further byte may complete.
  bool pending() const { return !pending_.empty() || runaway_ != 0; }

  // How long to wait for the rest of a sequence before flush.
  static constexpr int kEscapeTimeoutMs = 25;

 private:
  // Puts a decoded key out, or the letter a mark makes with the one before.
  void take(const KeyEvent& event, char32_t lacked, std::vector<KeyEvent>& out);

  const CodePage* page_;
  // The letter of the last key put out, which a mark may still join; 0 after
  // any other key.
  char32_t last_letter_ = 0;
  unsigned char last_code_ = 0;
  std::string pending_;
  // Nonzero while the rest of a sequence too long to keep is dropped: the
  // lowest parameter byte it may still hold.
  unsigned char runaway_ = 0;
};

}  // namespace kinroll::model
