#pragma once

// The roll-forward journal of a file rewritten in place: the whole new
// content, its length and its checksum, written and synced beside the file
// before the first byte of the file is written, and removed once the rewrite
// is synced. A journal found complete is finished (the file rewritten from it);
// one found incomplete is removed, and the file, never touched, stays old.
//
//   ".NAME.journal" in the folder of NAME:
//   "KINROLL journal 1\n", the length in decimal, " ", the CRC-32 of the
//   content in eight lower-case hex digits, "\n", then the content.

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "model/byte_stream.h"
#include "system/posix.h"

namespace kinroll::system::journal {

// The CRC-32 of IEEE 802.3, as zlib and PNG compute it.
unsigned long crc32(std::string_view bytes);

// The same, of a content fed in pieces: the sink passes every piece on.
class ChecksumSink final : public model::ByteSink {
 public:
  explicit ChecksumSink(model::ByteSink& next) : next_(next) {}
  void put(std::string_view bytes) override;
  unsigned long value() const { return crc_ ^ 0xFFFFFFFFU; }

 private:
  model::ByteSink& next_;
  std::uint32_t crc_ = 0xFFFFFFFFU;
};

// The journal's bytes for a content, and the content back from a journal's
// bytes when they are complete: the header, the length and the checksum agree.
std::string encode(std::string_view content);
std::optional<std::string_view> decode(std::string_view journal);

// The journal of one in-place rewrite, from its writing to its removal. A
// journal given up before the file was first written is removed; one given
// up after (a signal, a write that failed half-way) is left whole, for the
// next program that locks the file to finish.
class Journal {
 public:
  // Writes and syncs the journal, and the folder's entry of it. A folder that
  // takes no new file fails with "Permission denied", a full disk or a
  // file-size limit with "Disk full": the file is untouched either way.
  // `mode` is the file's: the journal is readable by whoever may read it.
  // The content is written as it is made, its checksum taken on the way.
  Journal(const std::string& file, const model::ByteSource& content, unsigned mode,
          std::source_location location);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The first byte of the file is about to be written: from here the
  // journal outlives any failure and any ending signal.
  void begin_file_writes();
  // The file is as it was again (a growth that failed, cut back and synced):
  // the journal is removed, as one never needed.
  void file_restored();
  // The rewrite is synced: the journal is removed, and its removal synced.
  void finish(std::source_location location);
  // The length of the content the journal holds.
  std::size_t content_size() const { return content_size_; }

 private:
  // Where the journal is in its life; each step checks the one before it.
  enum class State {
    being_written,  // ours and incomplete: removed on a failure, and by a signal's ending
    complete,       // whole and synced, the file untouched: removed on a failure
    file_changing,  // the file may hold a mix: kept through any ending, for the next start
    gone,           // removed: given up before the file changed, or finished and synced
  };

  void remove() noexcept;

  std::string path_;
  std::string folder_;
  std::size_t content_size_ = 0;
  State state_ = State::being_written;
};

// What became of a journal found beside a file.
enum class Recovery { none, finished, removed, left };

// Finishes or removes the journal of a file, if there is one. Only the
// holder of the file's lock may call it. A complete journal this user may
// not apply (the file is not writable to it) is left for one who may; one
// whose owner could not have written the file (neither root, this user, the
// file's owner, nor of a group or the world the file is writable to; the
// group counts only in a folder that not everyone may write), or one with
// more than one link, is never applied, nor read.
Recovery recover(const std::string& file, std::source_location location);

// The new content of a complete journal beside the file, if there is one: a
// reader that meets a rewrite in progress (or a writer killed in it) reads
// the content the rewrite is bringing.
std::optional<std::string> complete_content(const std::string& file);

}  // namespace kinroll::system::journal
