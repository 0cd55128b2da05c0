/*
 * Gives tests a uniquely named directory tied to an object's lifetime, and binary reads and writes
 * that leave every byte unchanged.
 */
#include "tests/support/scratch_files.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : ScratchDirectory(fs::temp_directory_path()) {}

ScratchDirectory::ScratchDirectory(const fs::path& parent) {
  std::string pattern = (parent / "kinroll_test.XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes, fs::perms permissions) {
  std::ofstream(path, std::ios::binary) << bytes;
  // The temporary stream is already closed here; setting the mode explicitly overrides the umask.
  fs::permissions(path, permissions);
}

}  // namespace testing_support
