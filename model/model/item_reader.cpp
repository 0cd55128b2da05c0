#include "model/item_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "model/failure.h"
#include "model/number.h"

namespace kinroll::model {
namespace {

constexpr char kCtrlZ = 26;
// The length up to which an unquoted item is looked at byte by byte.
constexpr std::ptrdiff_t kShortItem = 32;

// The bytes that end an unquoted item (comma, CR) or break it up (LF, NUL).
constexpr std::array<bool, 256> kEndsPlainRun = [] {
  std::array<bool, 256> ends{};
  for (unsigned char byte : {',', '\r', '\n', '\0'}) ends[byte] = true;
  return ends;
}();

// No item, not even a run of dropped NUL bytes, can go on without bound.
void spend(std::size_t spent, std::source_location location) {
  if (spent > ItemReader::kItemLimit) fail("Out of string space", location);
}

// Step 4 of the reading rule, for an item that was not quoted from its start.
// Plain loops: every field of a file goes through here, and find_first_not_of
// with a set of two bytes calls memchr for each byte it passes.
std::string_view trim_unquoted(std::string_view item) {
  std::size_t start = 0;
  while (start != item.size() && (item[start] == ' ' || item[start] == '\t')) ++start;
  if (start == item.size()) return item.substr(item.size());
  if (item[start] == '"') {
    std::size_t close = item.find('"', start + 1);
    std::size_t end = close == std::string_view::npos ? item.size() : close;
    return item.substr(start + 1, end - start - 1);
  }
  std::size_t end = item.size();
  while (item[end - 1] == ' ') --end;
  return item.substr(start, end - start);
}

}  // namespace

ItemReader::ItemReader(std::string_view bytes)
    : begin_(bytes.data()),
      position_(bytes.data()),
      end_(bytes.data() + bytes.size()),
      physical_end_(bytes.data() + bytes.size()) {
  if (const void* ctrl_z = std::memchr(position_, kCtrlZ, bytes.size())) {
    end_ = static_cast<const char*>(ctrl_z);
  }
}

const char* ItemReader::NextByte::at_or_after(const char* from, const char* end) {
  if (found_ < from) {
    const void* found = std::memchr(from, byte_, static_cast<std::size_t>(end - from));
    found_ = found ? static_cast<const char*>(found) : end;
  }
  return found_;
}

void ItemReader::skip_blanks() {
  while (position_ != end_ && *position_ == ' ') ++position_;
}

void ItemReader::end_field() {
  if (position_ == end_) return;
  if (*position_ == ',') {
    ++position_;
  } else if (*position_ == '\r') {
    ++position_;
    if (position_ != end_ && *position_ == '\n') ++position_;
  }
}

void ItemReader::append_without_nuls(std::string& item, const char* from, const char* to) {
  for (const char* nul = next_nul_.at_or_after(from, end_); nul < to;
       nul = next_nul_.at_or_after(from, end_)) {
    item.append(from, nul);
    from = nul + 1;
  }
  item.append(from, to);
}

std::optional<std::string> ItemReader::text_item(std::source_location location) {
  std::string item;
  if (!text_item(item, location)) return std::nullopt;
  return item;
}

bool ItemReader::text_item(std::string& item, std::source_location location) {
  std::optional<std::string_view> text = text_item_view(item, location);
  if (!text) return false;
  item.assign(*text);
  return true;
}

std::optional<std::string_view> ItemReader::text_item_view(std::string& scratch,
                                                           std::source_location location) {
  skip_blanks();
  if (position_ == end_) return std::nullopt;
  if (*position_ == '"') {
    ++position_;
    return quoted_item(scratch, location);
  }
  return unquoted_item(scratch, location);
}

std::string_view ItemReader::quoted_item(std::string& scratch, std::source_location location) {
  const void* quote = std::memchr(position_, '"', static_cast<std::size_t>(end_ - position_));
  const char* open = position_;
  const char* close = quote ? static_cast<const char*>(quote) : end_;
  spend(static_cast<std::size_t>(close - open), location);
  bool has_nul = next_nul_.at_or_after(open, end_) < close;
  if (has_nul) {
    scratch.clear();
    scratch.reserve(static_cast<std::size_t>(close - open));
    append_without_nuls(scratch, open, close);
  }
  position_ = close;
  if (position_ != end_) ++position_;
  skip_blanks();
  end_field();
  return has_nul ? std::string_view(scratch) : std::string_view(open, close);
}

// The item runs to the first comma or CR. A bare LF does not end it: the LF
// goes, with the LFs and the one CR after it, and so does every NUL. Only an
// item broken up that way is assembled piece by piece, in the scratch text;
// any other is the run of its trimmed bytes where they lie.
std::string_view ItemReader::unquoted_item(std::string& scratch, std::source_location location) {
  const char* start = position_;
  // Most fields are a few plain bytes up to their CR: looked at byte by byte
  // they cost less than the searches for comma, CR, LF and NUL. A longer one, or one with a LF or a
  // NUL in it, is left to the searches below.
  const char* short_end = end_ - start > kShortItem ? start + kShortItem : end_;
  const char* plain_end = start;
  while (plain_end != short_end && !kEndsPlainRun[static_cast<unsigned char>(*plain_end)]) {
    ++plain_end;
  }
  if (plain_end == end_ || *plain_end == ',' || *plain_end == '\r') {
    position_ = plain_end;
    end_field();
    return trim_unquoted(std::string_view(start, plain_end));
  }
  std::size_t spent = 0;
  bool in_pieces = false;
  scratch.clear();
  for (;;) {
    const char* stop =
        std::min({next_comma_.at_or_after(position_, end_), next_cr_.at_or_after(position_, end_),
                  next_lf_.at_or_after(position_, end_)});
    spent += static_cast<std::size_t>(stop - position_);
    spend(spent, location);
    bool line_feed = stop != end_ && *stop == '\n';
    if (!line_feed && !in_pieces && next_nul_.at_or_after(position_, end_) >= stop) {
      position_ = stop;
      end_field();
      return trim_unquoted(std::string_view(start, stop));
    }
    append_without_nuls(scratch, position_, stop);
    in_pieces = true;
    position_ = stop;
    if (!line_feed) break;
    while (position_ != end_ && *position_ == '\n') {
      ++position_;
      ++spent;
    }
    spend(spent, location);
    if (position_ != end_ && *position_ == '\r') ++position_;
  }
  end_field();
  return trim_unquoted(scratch);
}

std::optional<double> ItemReader::number_item(std::source_location location) {
  std::optional<std::string> text = number_text(location);
  if (!text) return std::nullopt;
  return number_value(*text, location);
}

std::optional<std::string> ItemReader::number_text(std::source_location location) {
  skip_blanks();
  if (position_ == end_) return std::nullopt;
  const char* start = position_;
  std::string text;
  for (; position_ != end_; ++position_) {
    char c = *position_;
    if (c == ' ' || c == ',' || c == '\r') break;
    if (c != 0) text += c;
  }
  spend(static_cast<std::size_t>(position_ - start), location);
  skip_blanks();
  end_field();
  return text;
}

bool ItemReader::only_padding_left() {
  position_ = std::find_if_not(position_, physical_end_, is_padding);
  return position_ == physical_end_;
}

std::size_t ItemReader::hiding_end_mark_line() const {
  if (std::find_if_not(end_, physical_end_, is_padding) == physical_end_) return 0;
  return static_cast<std::size_t>(std::count(begin_, end_, '\n')) + 1;
}

double number_value(std::string_view text, std::source_location location) {
  float value = to_single(text_to_number(text, location));
  if (std::isinf(value)) fail("Overflow", location);
  return value;
}

// memchr, not find_first_of: that calls memchr once for every byte of the text.
bool field_is_quoted(std::string_view text) {
  auto holds = [text](char byte) { return std::memchr(text.data(), byte, text.size()) != nullptr; };
  // A double quote cannot stand inside a quoted item, so such a field goes out as it is.
  if (text.empty() || holds('"')) return false;
  return text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || holds(',') ||
         holds('\r') || holds('\n');
}

std::string field_line(std::string_view text) {
  if (!field_is_quoted(text)) return std::string(text);
  std::string line = "\"";
  line += text;
  line += '"';
  return line;
}

}  // namespace kinroll::model
