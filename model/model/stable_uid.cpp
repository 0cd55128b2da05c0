/*
 * Builds a UID from a hash of the identity text and reads the copy number back out of one. The
 * reader accepts only spellings the writer can produce, and it checks the form of the digits, not
 * which identity they came from.
 */
#include "model/stable_uid.h"

#include <charconv>
#include <cstdint>

namespace kinroll::model {
namespace {

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (char byte : bytes) {
    // Without the cast, a byte above 0x7F would sign-extend where char is signed and change the
    // hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211u;
  }
  return hash;
}

constexpr std::size_t kDigits = 16;

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string stable_uid(std::string_view kind, std::string_view identity, int occurrence) {
  std::uint64_t hash = fnv1a(identity);
  std::string uid = "kinroll-" + std::string(kind) + "-";
  for (std::size_t digit = 1; digit <= kDigits; ++digit) {
    // Highest digit first, leading zeros kept, so the reader can count on exactly kDigits.
    uid += "0123456789abcdef"[(hash >> (4 * (kDigits - digit))) & 0xF];
  }
  if (occurrence > 1) uid += "-" + std::to_string(occurrence);
  return uid;
}

std::optional<int> stable_uid_occurrence(std::string_view kind, std::string_view uid) {
  std::string prefix = "kinroll-" + std::string(kind) + "-";
  if (!uid.starts_with(prefix)) return std::nullopt;
  uid.remove_prefix(prefix.size());
  if (uid.size() < kDigits) return std::nullopt;
  for (char c : uid.substr(0, kDigits)) {
    if (!is_hex_digit(c)) return std::nullopt;
  }
  uid.remove_prefix(kDigits);
  if (uid.empty()) return 1;
  if (uid.size() < 2 || uid[0] != '-' || uid[1] == '0') return std::nullopt;
  int occurrence = 0;
  auto [end, error] = std::from_chars(uid.data() + 1, uid.data() + uid.size(), occurrence);
  // Refuses overflow, trailing text as in "-2x", and "-1", which is written without a suffix;
  // "--5" parses as -5 and fails here too.
  if (error != std::errc() || end != uid.data() + uid.size() || occurrence < 2) return std::nullopt;
  return occurrence;
}

}  // namespace kinroll::model
