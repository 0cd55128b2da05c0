#pragma once

// Files of a test's own: a fresh directory removed at the end, whole files
// read and written.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class ScratchDirectory {
 public:
  // In the system's folder for temporary files, or in `parent`.
  ScratchDirectory();
  explicit ScratchDirectory(const std::filesystem::path& parent);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The whole file; empty when there is none.
std::string contents(const std::filesystem::path& path);

void write_file(const std::filesystem::path& path, std::string_view bytes,
                std::filesystem::perms permissions = std::filesystem::perms(0644));

}  // namespace testing_support
