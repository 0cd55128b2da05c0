#include "system/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "system/file_errors.h"
#include "system/side_names.h"
#include "system/signal_endings.h"

namespace kinroll::system::file_io {
namespace {

// How many names a temporary file may find taken before the creation fails.
constexpr int kNameAttempts = 100;

// Six letters and digits, as mkstemp would choose them.
std::string unique_ending() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    static unsigned long counter = 0;
    unsigned long seed = static_cast<unsigned long>(clock()) ^ (++counter * 2654435761UL);
    for (unsigned char& byte : random) byte = static_cast<unsigned char>(seed >>= 5);
  }
  std::string ending;
  for (unsigned char byte : random) ending += kLetters[byte % kLetters.size()];
  return ending;
}

}  // namespace

// Named, and known to a signal's ending, before it exists: a signal
// between its creation and its naming would leave it behind.
int TemporaryFile::open_new(const std::string& name) {
  signal_endings::remove_on_signal(name);
  fd_.reset(open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd_.valid()) {
    path_ = name;
    return 0;
  }
  int error = errno;
  signal_endings::forget(name);
  return error;
}

bool TemporaryFile::create_fixed(const std::string& target, std::source_location location) {
  std::string name = side_names::fixed_temporary_for(target);
  int error = open_new(name);
  // Left by a writer killed since the lock was taken and the leftover removed.
  if (error == EEXIST) {
    if (unlink(name.c_str()) != 0) return false;
    error = open_new(name);
  }
  if (error != 0) fail_with(error, Action::create, location);
  return true;
}

void TemporaryFile::create_unique(const std::string& target, std::source_location location) {
  std::string prefix = side_names::temporary_prefix(target) + std::to_string(getpid()) + ".";
  for (int attempt = 0;; ++attempt) {
    int error = open_new(prefix + unique_ending());
    if (error == 0) return;
    if (error != EEXIST || attempt == kNameAttempts) fail_with(error, Action::create, location);
  }
}

int TemporaryFile::rename_over(const std::string& target) {
  if (rename(path_.c_str(), target.c_str()) != 0) return errno;
  signal_endings::forget(path_);
  path_.clear();
  return 0;
}

void TemporaryFile::discard() noexcept {
  fd_.reset();
  if (!path_.empty()) {
    unlink(path_.c_str());
    signal_endings::forget(path_);
  }
  path_.clear();
}

void remove_leftover(const std::string& target) {
  unlink(side_names::fixed_temporary_for(target).c_str());
}

void remove_orphans(const std::string& target) {
  std::string directory_name = side_names::directory_of(target);
  std::string prefix = side_names::temporary_prefix(target);
  std::string_view name_prefix = std::string_view(prefix).substr(prefix.rfind('/') + 1);
  DIR* directory = opendir(directory_name.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = readdir(directory)) {
    std::string_view name = entry->d_name;
    if (!name.starts_with(name_prefix)) continue;
    std::string_view rest = name.substr(name_prefix.size());
    std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos) continue;
    pid_t writer = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, writer);
    if (error != std::errc() || end != rest.data() + dot || writer == getpid()) continue;
    if (kill(writer, 0) != 0 && errno == ESRCH)
      unlink((directory_name + "/" + std::string(name)).c_str());
  }
  closedir(directory);
}

}  // namespace kinroll::system::file_io
