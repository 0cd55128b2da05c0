/*
 * Walks a byte string with one position that only moves forward: peek() looks, advance() consumes,
 * and the item functions are built on these two. Each item function collects bytes under a budget
 * and then consumes the delimiter, so the next call starts at the next item. compare_readers()
 * takes this reader and ItemReader through the same bytes step by step, turning each result into a
 * string so that items, failures and the end compare alike.
 */
#include "tests/support/byte_reader.h"

#include <cmath>
#include <functional>
#include <type_traits>

#include "model/failure.h"
#include "model/item_reader.h"
#include "model/number.h"

namespace testing_support {
namespace {

constexpr int kCtrlZ = 26;

// Limits the bytes consumed for one item, not the bytes kept, so dropped NULs and line feeds count
// too. Exactly kItemLimit bytes pass; the next one fails.
class ItemBudget {
 public:
  explicit ItemBudget(std::source_location location) : location_(location) {}
  void spend() {
    if (++spent_ > kinroll::model::ItemReader::kItemLimit)
      kinroll::model::fail("Out of string space", location_);
  }

 private:
  std::size_t spent_ = 0;
  std::source_location location_;
};

// Step 4: leading blanks and tabs go; then a quote keeps what follows it up to
// the next quote, or else trailing blanks go.
std::string trim_unquoted(const std::string& item) {
  std::size_t at = 0;
  while (at < item.size() && (item[at] == ' ' || item[at] == '\t')) ++at;
  std::string kept;
  // A quote can still come first here when a tab, NUL or line feed stood before it, because
  // text_item() skips only blanks before it looks for one. Blanks inside the quotes stay.
  if (at < item.size() && item[at] == '"') {
    for (++at; at < item.size() && item[at] != '"'; ++at) kept += item[at];
    return kept;
  }
  // Only blanks are trimmed from the end, so trailing tabs remain.
  for (; at < item.size(); ++at) kept += item[at];
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept;
}

// One step of a reading: the item read, or the failure met.
template <typename Item>
std::string outcome(const std::function<std::optional<Item>()>& read) {
  try {
    std::optional<Item> item = read();
    if (!item) return "end of file";
    if constexpr (std::is_same_v<Item, double>) {
      // std::to_string prints six decimals, so a difference smaller than that does not show up in
      // the comparison.
      return "number " + std::to_string(*item);
    } else {
      return "item of " + std::to_string(item->size()) + " bytes \"" + *item + "\"";
    }
  } catch (const kinroll::model::Failure& failure) {
    // Only the message enters the string, so readers that fail with different details still agree.
    return "failure " + failure.message;
  }
}

}  // namespace

int ByteReader::peek() const {
  if (position_ >= bytes_.size()) return -1;
  // Without the unsigned cast, byte 255 could turn into -1 and look like the end.
  auto byte = static_cast<unsigned char>(bytes_[position_]);
  // A Ctrl-Z is never consumed here, so once it is reached every later read reports the end again.
  return byte == kCtrlZ ? -1 : byte;
}

void ByteReader::skip_blanks() {
  while (peek() == ' ') advance();
}

// Consumes at most one delimiter: a comma, a carriage return, or a carriage return with its line
// feed. A line feed alone stays for the next item.
void ByteReader::end_field() {
  int next = peek();
  if (next == ',') {
    advance();
  } else if (next == '\r') {
    advance();
    if (peek() == '\n') advance();
  }
}

std::optional<std::string> ByteReader::text_item(std::source_location location) {
  skip_blanks();
  int first = peek();
  // Only the end gives no item; a comma standing here gives an empty one.
  if (first == -1) return std::nullopt;
  if (first == '"') {
    advance();
    return quoted_item(location);
  }
  return trim_unquoted(unquoted_item(location));
}

std::string ByteReader::quoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  // Commas and line ends are ordinary text inside quotes. Without a closing quote the item runs to
  // the end of the data.
  for (int c = peek(); c != -1 && c != '"'; c = peek()) {
    budget.spend();
    advance();
    if (c != 0) item += static_cast<char>(c);
  }
  if (peek() == '"') advance();
  skip_blanks();
  end_field();
  return item;
}

std::string ByteReader::unquoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  for (int c = peek(); c != -1 && c != ',' && c != '\r'; c = peek()) {
    budget.spend();
    advance();
    // A run of line feeds is dropped together with one carriage return after it, which therefore
    // does not end the item: A, LF, CR, B, comma reads as AB.
    if (c == '\n') {
      while (peek() == '\n') {
        budget.spend();
        advance();
      }
      if (peek() == '\r') advance();
    } else if (c != 0) {
      item += static_cast<char>(c);
    }
  }
  end_field();
  return item;
}

std::optional<double> ByteReader::number_item(std::source_location location) {
  skip_blanks();
  if (peek() == -1) return std::nullopt;
  ItemBudget budget(location);
  std::string text;
  // A blank ends a number, unlike a text item. The blanks after it and one delimiter go too, so
  // both "12 ,A" and "12 A" leave A as the next item.
  for (int c = peek(); c != -1 && c != ' ' && c != ',' && c != '\r'; c = peek()) {
    budget.spend();
    advance();
    if (c != 0) text += static_cast<char>(c);
  }
  skip_blanks();
  end_field();
  float value = kinroll::model::to_single(kinroll::model::text_to_number(text, location));
  // Checked after narrowing, so a number whose single-precision form is infinite fails instead of
  // being returned.
  if (std::isinf(value)) kinroll::model::fail("Overflow", location);
  return value;
}

bool ByteReader::only_padding_left() const {
  // Indexes the bytes directly because peek() would stop at a Ctrl-Z.
  for (std::size_t at = position_; at < bytes_.size(); ++at) {
    switch (bytes_[at]) {
      case '\r':
      case '\n':
      case ' ':
      case '\t':
      case '\0':
      case kCtrlZ:
        break;
      default:
        return false;
    }
  }
  return true;
}

std::string compare_readers(std::string_view bytes, bool number_first) {
  kinroll::model::ItemReader scanner(bytes);
  ByteReader reference(bytes);
  for (int step = 0;; ++step) {
    bool number = number_first && step == 0;
    std::string expected = number ? outcome<double>([&] { return reference.number_item(); })
                                  : outcome<std::string>([&] { return reference.text_item(); });
    std::string got = number ? outcome<double>([&] { return scanner.number_item(); })
                             : outcome<std::string>([&] { return scanner.text_item(); });
    if (got != expected) {
      return "step " + std::to_string(step) + ": scanner " + got + ", reference " + expected;
    }
    // Asks a copy, so the scanner keeps its place for the next step whatever the call does.
    if (kinroll::model::ItemReader(scanner).only_padding_left() != reference.only_padding_left()) {
      return "step " + std::to_string(step) + ": only padding left, reference " +
             (reference.only_padding_left() ? "yes" : "no");
    }
    // Item texts begin with "item of" or "number", so data that contains these words cannot end
    // the loop early.
    if (expected == "end of file" || expected.starts_with("failure")) return {};
  }
}

}  // namespace testing_support
