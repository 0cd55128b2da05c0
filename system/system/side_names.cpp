#include "system/side_names.h"

namespace kinroll::system::side_names {
namespace {

std::string beside(const std::string& target, const char* ending) {
  std::string directory = directory_of(target);
  if (directory != "/") directory += "/";
  return directory + "." + base_of(target) + ending;
}

}  // namespace

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string journal_for(const std::string& target) { return beside(target, ".journal"); }

std::string lock_for(const std::string& target) { return beside(target, ".lock"); }

std::string temporary_prefix(const std::string& target) { return beside(target, "."); }

std::string fixed_temporary_for(const std::string& target) { return beside(target, ".tmp"); }

}  // namespace kinroll::system::side_names
