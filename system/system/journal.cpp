#include "system/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "model/failure.h"
#include "system/descriptor_sink.h"
#include "system/file_attributes.h"
#include "system/file_errors.h"
#include "system/side_names.h"
#include "system/signal_endings.h"

namespace kinroll::system::journal {
namespace {

constexpr std::string_view kHeader = "KINROLL journal 1\n";
// The longest content a journal holds: what a data file may be read as.
constexpr std::size_t kContentLimit = file_io::kFileLimit;

// The CRC's table for one byte (row 0), and for a byte followed by 1 to 7
// more (rows 1-7), so that eight bytes are taken at a time.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables crc_tables() {
  CrcTables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t row = 1; row < tables.size(); ++row) {
    for (std::size_t n = 0; n < 256; ++n) {
      std::uint32_t before = tables[row - 1][n];
      tables[row][n] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

std::uint32_t little_endian(const unsigned char* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The removal of a journal, or its creation, lasts only once its folder's entry is on the disk.
int sync_folder(const std::string& folder) {
  posix::FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that may be written but not read cannot be opened to be synced.
  if (!fd.valid()) return 0;
  if (fsync(fd.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

[[noreturn]] void fail_with(int error, std::source_location location) {
  // A folder that takes no new file cannot hold the journal that makes the rewrite safe.
  if (error == EACCES || error == EPERM || error == EROFS)
    model::fail("Permission denied", location);
  model::fail(std::string(file_io::message_for(error, file_io::Action::write)), location);
}

// Whether the journal's writer could have written the file itself: else
// anyone who may add a file to a shared folder could change, through a
// journal, a file they may not write. In a folder that anyone may add a file
// to, a journal's group tells nothing of its writer: a setgid folder gives
// its own group to everyone's new files, and whether another uid is in a
// group is the user database's to say, which a program here cannot ask.
bool written_by_a_writer_of(const struct stat& journal, const std::string& file) {
  struct stat status;
  struct stat folder;
  if (stat(file.c_str(), &status) != 0 ||
      stat(side_names::directory_of(file).c_str(), &folder) != 0) {
    return false;
  }
  if (journal.st_uid == 0 || journal.st_uid == geteuid() || journal.st_uid == status.st_uid) {
    return true;
  }
  // Under an ACL the group bits are its mask: the owning group's own entry
  // tells, and a user it names may write too.
  std::optional<file_attributes::AclWriters> acl =
      file_attributes::acl_writers(file, journal.st_uid);
  bool group_writes = acl ? acl->owning_group : (status.st_mode & S_IWGRP) != 0;
  if ((folder.st_mode & S_IWOTH) != 0) group_writes = false;
  return (status.st_mode & S_IWOTH) != 0 || (group_writes && journal.st_gid == status.st_gid) ||
         (acl && acl->named_user);
}

// The whole of a journal of the file, or nothing when it cannot be read as one.
std::optional<std::string> read_journal(const std::string& path, const std::string& file) {
  posix::FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  // A second name of the journal is another file of its owner's, put there
  // by someone who may write that one: whose content it holds says nothing.
  if (!fd.valid() || fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_nlink != 1 || static_cast<std::size_t>(status.st_size) > kContentLimit + 64 ||
      !written_by_a_writer_of(status, file)) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t size = 0;
  while (size < bytes.size()) {
    ssize_t length = posix::retry_interrupted(
        [&] { return pread(fd.get(), bytes.data() + size, bytes.size() - size, size); });
    if (length <= 0) break;
    size += static_cast<std::size_t>(length);
  }
  bytes.resize(size);
  return bytes;
}

// Rewrites the file with the content, from its first byte, and syncs it: 0 or the errno.
int apply(const std::string& file, std::string_view content) {
  posix::FileDescriptor fd(open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return errno;
  if (lseek(fd.get(), 0, SEEK_SET) < 0) return errno;
  posix::WriteResult written = posix::write_all(fd.get(), content);
  if (!written.complete) return written.error != 0 ? written.error : ENOSPC;
  if (ftruncate(fd.get(), static_cast<off_t>(content.size())) != 0) return errno;
  if (fsync(fd.get()) != 0) return errno;
  return fd.close();
}

// The journal's first two lines: its kind, then the content's length and checksum.
std::string header(std::size_t size, unsigned long crc) {
  char line[48];
  int length = std::snprintf(line, sizeof line, "%zu %08lx\n", size, crc);
  std::string bytes(kHeader);
  bytes.append(line, static_cast<std::size_t>(length));
  return bytes;
}

}  // namespace

// Eight bytes at a time: a save in place checksums the whole record file.
void ChecksumSink::put(std::string_view bytes) {
  static constexpr CrcTables kTables = crc_tables();
  std::uint32_t crc = crc_;
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  for (; left >= 8; left -= 8, at += 8) {
    std::uint32_t low = little_endian(at) ^ crc;
    std::uint32_t high = little_endian(at + 4);
    crc = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
          kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
          kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
  }
  for (; left > 0; --left, ++at) crc = kTables[0][(crc ^ *at) & 0xFF] ^ (crc >> 8);
  crc_ = crc;
  next_.put(bytes);
}

unsigned long crc32(std::string_view bytes) {
  model::CountingSink nowhere;
  ChecksumSink checksum(nowhere);
  checksum.put(bytes);
  return checksum.value();
}

std::string encode(std::string_view content) {
  std::string bytes = header(content.size(), crc32(content));
  bytes += content;
  return bytes;
}

std::optional<std::string_view> decode(std::string_view journal) {
  if (!journal.starts_with(kHeader)) return std::nullopt;
  std::string_view rest = journal.substr(kHeader.size());
  std::size_t size = 0;
  unsigned long crc = 0;
  const char* end = rest.data() + rest.size();
  auto [size_end, size_error] = std::from_chars(rest.data(), end, size);
  // The input need not end in a NUL: nothing is read at its end.
  if (size_error != std::errc() || size_end == rest.data() || size_end == end || *size_end != ' ') {
    return std::nullopt;
  }
  const char* crc_begin = size_end + 1;
  auto [crc_end, crc_error] = std::from_chars(crc_begin, end, crc, 16);
  if (crc_error != std::errc() || crc_end - crc_begin != 8 || crc_end == end || *crc_end != '\n') {
    return std::nullopt;
  }
  std::string_view content = rest.substr(static_cast<std::size_t>(crc_end + 1 - rest.data()));
  if (content.size() != size || crc32(content) != crc) return std::nullopt;
  return content;
}

// The content goes in after room for the header, which is written last, once
// the checksum is known: the length, and so the header's size, is known first.
Journal::Journal(const std::string& file, const model::ByteSource& content, unsigned mode,
                 std::source_location location)
    : path_(side_names::journal_for(file)), folder_(side_names::directory_of(file)) {
  model::CountingSink counted;
  content.feed(counted);
  content_size_ = counted.size();
  posix::FileDescriptor fd(
      open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) fail_with(errno, location);
  // Removed, incomplete, should a signal end a command before it is complete.
  signal_endings::remove_on_signal(path_);
  auto header_size = static_cast<off_t>(header(content_size_, 0).size());
  posix::WriteResult result{0, 0, true};
  unsigned long crc = 0;
  if (lseek(fd.get(), header_size, SEEK_SET) < 0) {
    result = {0, errno, false};
  } else {
    DescriptorSink sink(fd.get());
    ChecksumSink checksum(sink);
    content.feed(checksum);
    result = sink.finish();
    crc = checksum.value();
  }
  if (result.complete && lseek(fd.get(), 0, SEEK_SET) < 0) result = {0, errno, false};
  if (result.complete) result = posix::write_all(fd.get(), header(content_size_, crc));
  int error = result.complete ? 0 : (result.error != 0 ? result.error : ENOSPC);
  // Readable where the file is, so that another member of the folder can
  // finish it: by the file's ACL too, its owner among them, where it has one.
  if (error == 0 && fchmod(fd.get(), mode & 0666) != 0) error = errno;
  if (error == 0) file_attributes::share_reading(file, fd.get());
  if (error == 0 && fsync(fd.get()) != 0) error = errno;
  if (error == 0) error = fd.close();
  if (error == 0) error = sync_folder(folder_);
  if (error != 0) {
    remove();
    fail_with(error, location);
  }
  state_ = State::complete;
}

Journal::~Journal() {
  if (state_ == State::being_written || state_ == State::complete) remove();
}

void Journal::begin_file_writes() {
  assert(state_ == State::complete);
  state_ = State::file_changing;
  // A command killed from here on leaves it for the next start to finish.
  signal_endings::forget(path_);
}

void Journal::file_restored() {
  assert(state_ == State::file_changing);
  remove();
}

void Journal::finish(std::source_location location) {
  assert(state_ == State::file_changing);
  if (unlink(path_.c_str()) != 0) fail_with(errno, location);
  state_ = State::gone;
  if (int error = sync_folder(folder_)) fail_with(error, location);
}

void Journal::remove() noexcept {
  unlink(path_.c_str());
  state_ = State::gone;
  signal_endings::forget(path_);
}

Recovery recover(const std::string& file, std::source_location location) {
  std::string path = side_names::journal_for(file);
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return Recovery::none;
  // One its writer could not have made of the file is removed as a torn one is.
  std::optional<std::string> bytes = read_journal(path, file);
  std::optional<std::string_view> content;
  if (bytes) content = decode(*bytes);
  if (content) {
    if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return Recovery::left;
    if (int error = apply(file, *content)) fail_with(error, location);
  } else if (!S_ISREG(status.st_mode)) {
    return Recovery::left;  // not a journal these programs wrote
  }
  if (unlink(path.c_str()) != 0) {
    // An incomplete journal of another user in a sticky folder is theirs to remove.
    if (content) fail_with(errno, location);
    return Recovery::left;
  }
  if (int error = sync_folder(side_names::directory_of(file))) fail_with(error, location);
  return content ? Recovery::finished : Recovery::removed;
}

std::optional<std::string> complete_content(const std::string& file) {
  std::optional<std::string> bytes = read_journal(side_names::journal_for(file), file);
  if (!bytes) return std::nullopt;
  std::optional<std::string_view> content = decode(*bytes);
  if (!content) return std::nullopt;
  return std::string(*content);
}

}  // namespace kinroll::system::journal
