#include "system/lock_holder.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <vector>

#include "system/posix.h"

namespace kinroll::system::lock_holder {
namespace {

// Far beyond /proc/locks on a busy machine; a bound should a file there never end.
constexpr std::size_t kLimit = 1 << 20;

std::optional<std::string> read_small(const std::string& path) {
  posix::FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  std::string text;
  char block[4096];
  while (text.size() < kLimit) {
    ssize_t length = posix::retry_interrupted([&] { return read(fd.get(), block, sizeof block); });
    if (length < 0) return std::nullopt;
    if (length == 0) break;
    text.append(block, static_cast<std::size_t>(length));
  }
  return text;
}

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t begin = line.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) break;
    std::size_t end = line.find(' ', begin);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return words;
}

template <typename Number>
bool number_in(std::string_view text, Number& value, int base = 10) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// "fe:00:10952854": the device's major and minor numbers in hex, the inode in decimal.
struct FileId {
  unsigned major_number = 0;
  unsigned minor_number = 0;
  ino_t inode = 0;
};

std::optional<FileId> file_id_in(std::string_view word) {
  std::size_t first = word.find(':');
  std::size_t second = first == std::string_view::npos ? first : word.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  FileId id;
  if (!number_in(word.substr(0, first), id.major_number, 16) ||
      !number_in(word.substr(first + 1, second - first - 1), id.minor_number, 16) ||
      !number_in(word.substr(second + 1), id.inode)) {
    return std::nullopt;
  }
  return id;
}

std::string program_of(pid_t pid) {
  std::string folder = "/proc/" + std::to_string(pid);
  std::optional<std::string> name = read_small(folder + "/comm");
  if (name && !name->empty()) {
    if (name->back() == '\n') name->pop_back();
    return *name;
  }
  std::optional<std::string> command = read_small(folder + "/cmdline");
  if (!command || command->empty()) return "";
  std::string first = command->substr(0, command->find('\0'));
  return first.substr(first.rfind('/') + 1);
}

}  // namespace

// "1: FLOCK  ADVISORY  WRITE 28975 fe:00:10952854 0 EOF"; a line with "->"
// after its number is a process waiting for the lock, not its holder.
// Some file systems (btrfs) list a device number that stat does not show, so
// an inode that matches once is taken when no device matches.
std::optional<pid_t> pid_in(std::string_view locks, dev_t device, ino_t inode) {
  std::optional<pid_t> by_inode;
  int inode_matches = 0;
  while (!locks.empty()) {
    std::size_t end = locks.find('\n');
    std::string_view line = locks.substr(0, end);
    locks.remove_prefix(end == std::string_view::npos ? locks.size() : end + 1);
    std::vector<std::string_view> words = words_of(line);
    if (words.size() < 6 || words[1] != "FLOCK") continue;
    pid_t pid = 0;
    std::optional<FileId> id = file_id_in(words[5]);
    if (!number_in(words[4], pid) || !id || id->inode != inode) continue;
    // 0 or -1: a holder that has gone, or one this process cannot see.
    if (pid <= 0) continue;
    if (id->major_number == major(device) && id->minor_number == minor(device)) return pid;
    ++inode_matches;
    by_inode = pid;
  }
  return inode_matches == 1 ? by_inode : std::nullopt;
}

std::optional<Holder> holder_of(dev_t device, ino_t inode) {
  std::optional<std::string> locks = read_small("/proc/locks");
  if (!locks) return std::nullopt;
  std::optional<pid_t> pid = pid_in(*locks, device, inode);
  // The process that took the lock may have ended, leaving it to a child
  // that kept the descriptor: the list still names the one that took it.
  if (!pid || access(("/proc/" + std::to_string(*pid)).c_str(), F_OK) != 0) return std::nullopt;
  return Holder{*pid, program_of(*pid)};
}

}  // namespace kinroll::system::lock_holder
