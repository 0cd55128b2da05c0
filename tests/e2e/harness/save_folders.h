#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/pty_session.h"

// The three kinds of folder a save meets, as the crash tests set them up:
// a plain one, where the file is replaced; one where the file has another
// hard link; and the family's folder, where it is another member's (both
// rewritten in place, under a journal).
namespace e2e {

enum class FolderKind { replacement, hard_link, family };
inline constexpr FolderKind kFolderKinds[] = {FolderKind::replacement, FolderKind::hard_link,
                                              FolderKind::family};

// "Replacement", "HardLink", "FamilyFolder": the part of a case's name.
const char* kind_name(FolderKind kind);

// A scratch folder of a kind, `data/`, with `links/` beside it for the other
// hard link. The family's folder needs root: the caller skips without it.
class SaveFolder {
 public:
  explicit SaveFolder(FolderKind kind);

  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& other_link() const { return other_link_; }

  // The folder holding these files alone (and `linked` its other link, in
  // that kind); in the family's folder another member's, the family's to write.
  void put(const std::vector<std::pair<std::string, std::string>>& files,
           const std::string& linked) const;
  // A program in the folder, as the writer: this user, or a member of the family.
  Launch launch(const std::string& program, const std::vector<std::string>& arguments) const;

 private:
  FolderKind kind_;
  TempDirectory top_;
  std::filesystem::path folder_;
  std::filesystem::path other_link_;
};

// Records with long fields, about 1 KB each: a few make a file of several
// 4 KiB blocks. Unless sortable, none has a birthday on any day, so that no
// reminder stands between the title and the menu.
std::vector<Record> long_records(int count, bool sortable);

}  // namespace e2e
