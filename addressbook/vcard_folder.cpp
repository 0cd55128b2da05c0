/*
 * Mirrors the record table into a folder of vCard files and lists such files for reading.
 * export_to_folder first writes a card for each record and collects the file names in use, then
 * goes through the folder and removes cards that are not in that set and that written_here
 * recognises. entries_of supplies the sorted listing both for this clean-up and for card_files.
 */
#include "addressbook/vcard_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "addressbook/shell_commands.h"
#include "model/failure.h"
#include "model/stable_uid.h"
#include "model/vcard.h"
#include "system/file_errors.h"
#include "system/file_reading.h"
#include "system/posix.h"

namespace kinroll::addressbook {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".vcf";

// The file's content, or nothing where it cannot be read.
std::optional<std::string> content_of(const std::string& path) {
  // An unreadable file is no error here: the export then writes the card anew, and written_here
  // answers false, so the file stays.
  try {
    system::file_io::FileInput input(path, std::source_location::current());
    return std::string(input.bytes());
  } catch (const model::Failure&) {
    return std::nullopt;
  }
}

// A card this program wrote: its name is one of the program's UIDs, and its
// PRODID line is the program's. Another program's card is never removed,
// whatever its name.
bool written_here(const fs::path& file) {
  std::string name = file.filename().string();
  if (!name.ends_with(kExtension)) return false;
  name.resize(name.size() - kExtension.size());
  if (!model::stable_uid_occurrence("contact", name)) return false;
  struct stat status;
  // lstat does not follow links, so a symbolic link is not a regular file here and is never
  // removed.
  if (lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::optional<std::string> content = content_of(file.string());
  if (!content) return false;
  std::string line = "PRODID:" + std::string(model::vcard::kProductId);
  for (std::size_t at = content->find(line); at != std::string::npos;
       at = content->find(line, at + 1)) {
    std::size_t end = at + line.size();
    // The text must fill a whole line. "X-PRODID:..." fails at the start and a longer product name
    // fails at the end; the search then goes on to the next occurrence.
    bool line_start = at == 0 || (*content)[at - 1] == '\n' || (*content)[at - 1] == '\r';
    bool line_end = end == content->size() || (*content)[end] == '\r' || (*content)[end] == '\n';
    if (line_start && line_end) return true;
  }
  return false;
}

void make_folder(const std::string& folder, std::source_location location) {
  // An existing folder is fine. Only the last part of the path is made, so a missing parent is a
  // failure.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    system::file_io::fail_with(errno, system::file_io::Action::create, location);
  }
}

// The removals reach the disk: a power cut cannot bring a removed card back.
void sync_folder(const std::string& folder, std::source_location location) {
  // Removing a file changes its folder's entries, so it is the folder itself that is synced.
  system::posix::FileDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || fsync(fd.get()) != 0) {
    system::file_io::fail_with(errno, system::file_io::Action::write, location);
  }
}

std::vector<fs::path> entries_of(const std::string& folder, std::source_location location) {
  std::error_code error;
  std::vector<fs::path> entries;
  // The whole list is gathered before it is returned, so the caller's removals cannot disturb the
  // walk. An error ends the loop and is reported below, so a partial list is never returned.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  if (error) system::file_io::fail_with(error.value(), system::file_io::Action::read, location);
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

bool names_folder(const std::string& target) {
  // The slash decides even when nothing exists there yet, which lets an export name a folder still
  // to be made.
  if (target.ends_with('/')) return true;
  struct stat status;
  return stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void export_to_folder(const book::RecordTable& table, const std::string& folder,
                      const model::CodePage& code_page, const model::CalendarDate& today) {
  auto location = std::source_location::current();
  make_folder(folder, location);
  std::set<std::string> kept;
  std::map<model::ContactRecord, int> copies;
  for (int row = 1; row <= table.count(); ++row) {
    const model::ContactRecord& record = table.row(row);
    // Identical records are numbered in table order: if rows 4 and 9 are equal, they pass 1 and 2,
    // and so get different UIDs and files.
    std::string uid = model::vcard::contact_uid(record, ++copies[record]);
    std::string card = model::vcard::write_vcard(record, code_page, today, uid);
    std::string name = uid + std::string(kExtension);
    std::string path = (fs::path(folder) / name).string();
    // Must come before the unchanged test: a card skipped there would otherwise be missing from
    // kept, and the loop below would remove it.
    kept.insert(name);
    // An unchanged card keeps its file: a synchronising program sees no change to send.
    if (content_of(path) == card) continue;
    write_out(path, card);
  }
  bool removed = false;
  // Runs after every row has been handled, since only then is kept complete.
  for (const fs::path& entry : entries_of(folder, location)) {
    if (kept.contains(entry.filename().string()) || !written_here(entry)) continue;
    if (unlink(entry.c_str()) != 0) {
      system::file_io::fail_with(errno, system::file_io::Action::replace, location);
    }
    removed = true;
  }
  if (removed) sync_folder(folder, location);
}

std::vector<std::string> card_files(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::path& entry : entries_of(folder, std::source_location::current())) {
    std::string name = entry.filename().string();
    struct stat status;
    if (name.starts_with('.') || !name.ends_with(kExtension)) continue;
    // stat follows links, so a link to a regular file is listed, while a dangling link is passed
    // over.
    if (stat(entry.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    files.push_back(entry.string());
  }
  return files;
}

}  // namespace kinroll::addressbook
