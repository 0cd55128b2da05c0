#include "model/item_reader.h"

#include <cmath>

#include "model/failure.h"
#include "model/number.h"

namespace console {
namespace {

constexpr int kCtrlZ = 26;

// Counts the bytes an item consumes, so that no item, not even a run of
// dropped NUL bytes, can go on without bound.
class ItemBudget {
 public:
  explicit ItemBudget(std::source_location location) : location_(location) {}
  void spend() {
    if (++spent_ > ItemReader::kItemLimit) fail("Out of string space", location_);
  }

 private:
  std::size_t spent_ = 0;
  std::source_location location_;
};

// Step 4 of the reading rule, for an item that was not quoted from its start.
std::string trim_unquoted(const std::string& item) {
  std::size_t start = item.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  if (item[start] == '"') {
    std::size_t close = item.find('"', start + 1);
    std::size_t end = close == std::string::npos ? item.size() : close;
    return item.substr(start + 1, end - start - 1);
  }
  std::size_t end = item.find_last_not_of(' ');
  return item.substr(start, end - start + 1);
}

}  // namespace

int MemorySource::peek() {
  if (position_ >= bytes_.size()) return -1;
  auto byte = static_cast<unsigned char>(bytes_[position_]);
  return byte == kCtrlZ ? -1 : byte;
}

bool MemorySource::only_padding_left() {
  for (; position_ < bytes_.size(); ++position_) {
    if (!is_padding(bytes_[position_])) return false;
  }
  return true;
}

void ItemReader::skip_blanks() {
  while (source_.peek() == ' ') source_.advance();
}

void ItemReader::end_field() {
  int next = source_.peek();
  if (next == ',') {
    source_.advance();
  } else if (next == '\r') {
    source_.advance();
    if (source_.peek() == '\n') source_.advance();
  }
}

std::optional<std::string> ItemReader::text_item(std::source_location location) {
  skip_blanks();
  int first = source_.peek();
  if (first == -1) return std::nullopt;
  if (first == '"') {
    source_.advance();
    return quoted_item(location);
  }
  return trim_unquoted(unquoted_item(location));
}

std::string ItemReader::quoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  for (int c = source_.peek(); c != -1 && c != '"'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    if (c != 0) item += static_cast<char>(c);
  }
  if (source_.peek() == '"') source_.advance();
  skip_blanks();
  end_field();
  return item;
}

std::string ItemReader::unquoted_item(std::source_location location) {
  ItemBudget budget(location);
  std::string item;
  for (int c = source_.peek(); c != -1 && c != ',' && c != '\r'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    if (c == '\n') {
      // A bare LF does not end the line: it goes, with the LFs and the one CR after it.
      while (source_.peek() == '\n') {
        budget.spend();
        source_.advance();
      }
      if (source_.peek() == '\r') source_.advance();
    } else if (c != 0) {
      item += static_cast<char>(c);
    }
  }
  end_field();
  return item;
}

std::optional<double> ItemReader::number_item(std::source_location location) {
  std::optional<std::string> text = number_text(location);
  if (!text) return std::nullopt;
  return number_value(*text, location);
}

std::optional<std::string> ItemReader::number_text(std::source_location location) {
  skip_blanks();
  if (source_.peek() == -1) return std::nullopt;
  ItemBudget budget(location);
  std::string text;
  for (int c = source_.peek(); c != -1 && c != ' ' && c != ',' && c != '\r'; c = source_.peek()) {
    budget.spend();
    source_.advance();
    if (c != 0) text += static_cast<char>(c);
  }
  skip_blanks();
  end_field();
  return text;
}

double number_value(std::string_view text, std::source_location location) {
  float value = to_single(text_to_number(text, location));
  if (std::isinf(value)) fail("Overflow", location);
  return value;
}

std::string field_line(std::string_view text) {
  // A double quote cannot stand inside a quoted item, so such a field goes out as it is.
  if (text.empty() || text.find('"') != std::string_view::npos) return std::string(text);
  bool awkward = text.find_first_of(",\r\n") != std::string_view::npos || text.front() == ' ' ||
                 text.back() == ' ' || text.front() == '\t';
  if (!awkward) return std::string(text);
  std::string line = "\"";
  line += text;
  line += '"';
  return line;
}

}  // namespace console
