#include "tests/e2e/harness/programs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::mutex paths_guard;

// Absolute, as the programs run in folders of their own.
fs::path build_tree() {
  const char* chosen = std::getenv("KINROLL_TEST_PROGRAMS");
  return fs::absolute(chosen != nullptr && *chosen != '\0' ? chosen : KINROLL_BUILD_TREE);
}

// Whether every user may search each folder above the path and run the file.
bool open_to_all(const fs::path& program) {
  struct stat status {};
  if (::stat(program.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
  for (fs::path folder = program.parent_path(); folder != folder.parent_path();
       folder = folder.parent_path()) {
    if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
  }
  return true;
}

// A scratch folder every user may search, removed with its copies at the end.
class OpenFolder {
 public:
  OpenFolder() {
    std::string pattern = (fs::temp_directory_path() / "kinroll-programs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    }
    path_ = pattern;
    fs::permissions(path_, fs::perms(0755));
  }
  ~OpenFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

const char* program_path(std::string_view in_tree) {
  static std::map<std::string, std::string, std::less<>> paths;
  std::lock_guard lock(paths_guard);
  auto found = paths.find(in_tree);
  if (found == paths.end()) {
    found = paths.emplace(in_tree, (build_tree() / in_tree).string()).first;
  }
  return found->second.c_str();
}

std::string reachable_by_all(const std::string& program) {
  if (open_to_all(program)) return program;
  static std::map<std::string, std::string> copies;
  std::lock_guard lock(paths_guard);
  auto found = copies.find(program);
  if (found != copies.end()) return found->second;
  static OpenFolder folder;
  // A folder for each copy: two programs of one name never meet.
  fs::path copy = folder.path() / std::to_string(copies.size()) / fs::path(program).filename();
  fs::create_directory(copy.parent_path());
  fs::permissions(copy.parent_path(), fs::perms(0755));
  fs::copy_file(program, copy);
  fs::permissions(copy, fs::perms(0755));
  return copies.emplace(program, copy.string()).first->second;
}

}  // namespace e2e
