#include "model/failure.h"

#include <cstdint>
#include <cstdio>

namespace kinroll::model {
namespace {

// A stable number for a source file: its base name hashed (FNV-1a) and folded
// to 16 bits, so the same call site always reports the same address.
std::uint16_t file_number(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : path) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

}  // namespace

void fail(std::string message, std::source_location location) {
  throw Failure{std::move(message), location};
}

void fail(std::string message, std::source_location location, std::string detail) {
  throw Failure{std::move(message), location, std::move(detail)};
}

std::string format_location(const std::source_location& location) {
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", file_number(location.file_name()),
                static_cast<unsigned>(location.line() & 0xffff));
  return text;
}

std::string failure_report(std::string_view message, std::string_view module_name,
                           const std::source_location& location) {
  std::string report(message);
  report += " in module ";
  report += module_name;
  report += " at address ";
  report += format_location(location);
  return report;
}

}  // namespace kinroll::model
