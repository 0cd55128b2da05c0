/*
 * Builds an identifier from a kind and a hash of the identity; occurrence 1 or less adds no
 * suffix.
 */
#include "model/stable_uid.h"

#include <cstdint>
#include <cstdio>

namespace kinroll::model {
namespace {

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (char byte : bytes) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // change the hash.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211u;
  }
  return hash;
}

}  // namespace

std::string stable_uid(std::string_view kind, std::string_view identity, int occurrence) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(fnv1a(identity)));
  std::string uid = "kinroll-" + std::string(kind) + "-" + digits;
  if (occurrence > 1) uid += "-" + std::to_string(occurrence);
  return uid;
}

}  // namespace kinroll::model
