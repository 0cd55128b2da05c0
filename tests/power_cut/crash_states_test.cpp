// The power-cut model on fixed call logs: the states each rule allows, no
// more and no fewer. Files here are named by small inode numbers; the folder
// is inode 1, and "f" (inode 10) holds OLD at the start.

#include "tests/power_cut/crash_states.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace power_cut {
namespace {

using testing::UnorderedElementsAreArray;

constexpr Inode kFolder = 1;

// The content is the one thing the cases vary: the owner (0, 0) and the mode 0644 stay fixed, so a
// summary of names and bytes is enough to tell two states apart.
Folder start(const std::string& content = "OLD") {
  Folder folder;
  folder.names["f"] = 10;
  folder.files[10] = {content, 0, 0, 0644};
  return folder;
}

// A file's bytes as runs: "A4096 B10" for 4096 A then 10 B; zeros as "0".
std::string runs(const std::string& bytes) {
  // Walks the bytes one run at a time: "NEW" becomes "N1 E1 W1" and three zero bytes become "03".
  // A zero byte and the character '0' are told alike, so the contents used here have no '0' in
  // them.
  std::string told;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find_first_not_of(bytes[at], at);
    // The last run reaches the end of the bytes, where the search finds nothing.
    if (end == std::string::npos) end = bytes.size();
    if (!told.empty()) told += ' ';
    told += (bytes[at] == '\0' ? '0' : bytes[at]) + std::to_string(end - at);
    at = end;
  }
  // An empty file needs a word of its own, so that "t=empty" differs from a state in which t has
  // no name at all.
  return told.empty() ? "empty" : told;
}

// Each state as "name=runs ..." and "!" where the writer had ended.
std::vector<std::string> summaries(const std::string& log, const Folder& before = start(),
                                   bool ended_well = true, Bounds bounds = {}) {
  // Keeps the states in the order they are visited and keeps repeats, so a state visited twice
  // shows up as one element too many in the comparisons below.
  std::vector<std::string> told;
  visit_states(
      kFolder, before, read_call_log(log), ended_well,
      [&](const CrashState& state) {
        std::string line = state.after_exit ? "!" : "";
        for (const auto& [name, inode] : state.folder.names) {
          // The space goes between names only, not after the "!" of an end state: a folder with no
          // names gives "" or "!" alone. The map of names is ordered, so the same folder gives the
          // same line each time.
          line += (line.empty() || line == "!" ? "" : " ") + name + "=" +
                  runs(state.folder.files.at(inode).bytes);
        }
        told.push_back(line);
      },
      bounds);
  return told;
}

// The byte count in the header tells the reader where the content ends, so the bytes may contain
// newlines; the newline after them closes the record.
std::string write(Inode inode, std::size_t offset, const std::string& bytes) {
  return "write " + std::to_string(inode) + " " + std::to_string(offset) + " " +
         std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

// Makes t as inode 20 in the folder, empty, so the cases that write to it have both a new size and
// a new block to lose.
const std::string kMakeTemporary = "create 1 t 20 0 0 644\n";

// One log and exactly the states it may leave, in any order. `before` is last and has a default,
// so only the cases that need other content than OLD give it.
struct ModelCase {
  std::string name;
  std::string log;
  std::vector<std::string> states;
  Folder before = start();
};

// Found by googletest through the argument's namespace; a failure then shows the case's name.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class Model : public testing::TestWithParam<ModelCase> {};

// The matcher compares as a multiset: a missing state, an extra one and a repeated one each fail,
// but the order of visits does not matter here.
TEST_P(Model, GivesEveryStateTheRulesAllowAndNoOther) {
  EXPECT_THAT(summaries(GetParam().log, GetParam().before),
              UnorderedElementsAreArray(GetParam().states));
}

const std::string kNew = "NEW";

// Writing NEW to the empty t leaves two choices, its size and its block 0. Their four combinations
// give three states: with the old size t is empty whether or not the block persisted, with the new
// size it is "03" or "N1 E1 W1". An overwrite of 8192 bytes keeps the size, so its two blocks
// alone give four states. Cutting OLD to 2 bytes gives "O1 L1 01" when the block persisted but the
// old size of 3 stayed. States with "!" come from the cut after the end, where only what is still
// unsynced can vary.
INSTANTIATE_TEST_SUITE_P(
    Rules, Model,
    testing::ValuesIn(std::vector<ModelCase>{
        {"a synced replacement leaves the old or the new file, the new once ended",
         kMakeTemporary + write(20, 0, kNew) + "sync 20\nrename 1 t 1 f\nsync 1\n",
         {"f=O1 L1 D1", "f=O1 L1 D1 t=empty", "f=O1 L1 D1 t=03", "f=O1 L1 D1 t=N1 E1 W1",
          "f=N1 E1 W1", "!f=N1 E1 W1"}},
        {"a rename lasts only once the folder is synced",
         kMakeTemporary + write(20, 0, kNew) + "sync 20\nrename 1 t 1 f\n",
         {"f=O1 L1 D1", "f=O1 L1 D1 t=empty", "f=O1 L1 D1 t=03", "f=O1 L1 D1 t=N1 E1 W1",
          "f=N1 E1 W1", "!f=O1 L1 D1", "!f=O1 L1 D1 t=N1 E1 W1", "!f=N1 E1 W1"}},
        {"a file renamed before its sync may be found empty or its block zero",
         kMakeTemporary + write(20, 0, kNew) + "rename 1 t 1 f\nsync 1\n",
         {"f=O1 L1 D1", "f=O1 L1 D1 t=empty", "f=O1 L1 D1 t=N1 E1 W1", "f=O1 L1 D1 t=03", "f=empty",
          "f=N1 E1 W1", "f=03", "!f=empty", "!f=N1 E1 W1", "!f=03"}},
        {"an overwrite in place persists block by block",
         write(10, 0, std::string(8192, 'B')) + "sync 10\n",
         {"f=A8192", "f=B4096 A4096", "f=A4096 B4096", "f=B8192", "!f=B8192"},
         start(std::string(8192, 'A'))},
        {"a file made longer keeps its old size or takes the new one, zeros where lost",
         write(10, 4096, "BB") + "sync 10\n",
         {"f=A4096", "f=A4096 02", "f=A4096 B2", "!f=A4096 B2"},
         start(std::string(4096, 'A'))},
        {"a file cut short keeps its old size or takes the new one",
         "truncate 10 2\nsync 10\n",
         {"f=O1 L1 D1", "f=O1 L1 01", "f=O1 L1", "!f=O1 L1"}},
        {"a removal lasts once the folder is synced; the file of the start is kept",
         "unlink 1 f\n",
         {"f=O1 L1 D1", "!f=O1 L1 D1", "", "!"}},
        {"the folder's operations persist in their order",
         "create 1 x 20 0 0 644\ncreate 1 y 21 0 0 644\n",
         {"f=O1 L1 D1", "f=O1 L1 D1 x=empty", "f=O1 L1 D1 x=empty y=empty", "!f=O1 L1 D1",
          "!f=O1 L1 D1 x=empty", "!f=O1 L1 D1 x=empty y=empty"}},
        {"a sync of everything leaves the new state alone",
         kMakeTemporary + write(20, 0, kNew) + "rename 1 t 1 f\nsync-all\n",
         {"f=O1 L1 D1", "f=O1 L1 D1 t=empty", "f=O1 L1 D1 t=N1 E1 W1", "f=O1 L1 D1 t=03", "f=empty",
          "f=N1 E1 W1", "f=03", "!f=N1 E1 W1"}},
        {"the calls on files elsewhere change nothing here",
         "create 2 x 30 0 0 644\n" + write(30, 0, kNew) + "rename 2 x 2 y\nunlink 2 y\n",
         {"f=O1 L1 D1", "!f=O1 L1 D1"}},
    }));

// The sync has nothing to persist, so the folder is the same before, after and at the end. The
// ending is part of what makes a state distinct, hence two visits and not one.
TEST(Model, AStateMetAgainAfterTheEndIsVisitedAgainAsAnEndState) {
  std::vector<std::string> states = summaries("sync 10\n");
  EXPECT_THAT(states, UnorderedElementsAreArray({"f=O1 L1 D1", "!f=O1 L1 D1"}));
}

// With `ended_well` false there is no cut after the end, so no state carries "!". The write
// replaces one byte of three and leaves the size alone, which makes block 0 the only choice.
TEST(Model, AWriterThatFailedHasNoEndState) {
  EXPECT_THAT(summaries(write(10, 0, "N"), start(), false),
              UnorderedElementsAreArray({"f=O1 L1 D1", "f=N1 L1 D1"}));
}

// Twenty blocks changed: 2^20 combinations, of which the bound draws 16 at
// the moment of the write (the two extremes among them) and the same 16 each
// time the log is read.
TEST(Model, BeyondTheBoundTheSameStatesAreDrawnEveryTime) {
  // The write covers the whole file without changing its size, so the choices are the 20 blocks
  // and no size.
  std::string log = write(10, 0, std::string(20 * 4096, 'B')) + "sync 10\n";
  Folder before = start(std::string(20 * 4096, 'A'));
  Bounds bounds{16};
  std::vector<std::string> first = summaries(log, before, true, bounds);
  // Compares the lists in order, so the draw must repeat the sequence of states as well as the
  // set.
  EXPECT_EQ(first, summaries(log, before, true, bounds));
  // The untouched start is one of the 16, as the extreme where nothing persisted, and the state
  // after the sync is the other extreme. Neither adds a visit; the one more is the end state.
  EXPECT_THAT(first, testing::SizeIs(16 + 1));
  EXPECT_THAT(first, testing::Contains("f=A81920"));
  EXPECT_THAT(first, testing::Contains("f=B81920"));
  EXPECT_THAT(first, testing::Contains("!f=B81920"));
}

// A file that another hard link holds outside the folder stays in every
// state, so that its bytes can be checked when its name here is gone.
TEST(Model, KeepsTheFilesOfTheStartWhenNoNameHereHoldsThem) {
  // Three visits are expected: the start, the folder without f after the unlink, and that folder
  // again after the end. The sync only settles the removal, a state already visited.
  std::vector<Folder> folders;
  visit_states(kFolder, start(), read_call_log("unlink 1 f\nsync 1\n"), true,
               [&](const CrashState& state) { folders.push_back(state.folder); });
  ASSERT_THAT(folders, testing::SizeIs(3));
  for (const Folder& folder : folders) {
    // Asserted before the read, since at() would throw for an inode that is not there.
    ASSERT_TRUE(folder.files.contains(10));
    EXPECT_EQ(folder.files.at(10).bytes, "OLD");
  }
}

// The order counts here. The write gives one new state, block 0 persisted ("0+"), because losing
// it equals the start. The sync gives none, and at the end no block is open to choice, so the last
// moment names no file.
TEST(Model, TellsEachStateByItsMoment) {
  std::vector<std::string> moments;
  visit_states(kFolder, start(), read_call_log(write(10, 0, "N") + "sync 10\n"), true,
               [&](const CrashState& state) { moments.push_back(state.moment); });
  EXPECT_THAT(moments, testing::ElementsAre(
                           "before the first call; 0 of 0 folder operations since its sync",
                           "after call 1; 0 of 0 folder operations since its sync; f: 0+",
                           "after the writer's end; 0 of 0 folder operations since its sync"));
}

// Needs no crash states, so the visitor does nothing and only the replay's final folder is
// checked. The write at offset 2 of an empty file fills the gap with two zeros, and the rename
// carries content, owner and mode from t to g.
TEST(Model, WhatTheProgramSawIsEveryCallApplied) {
  Replay replay = visit_states(
      kFolder, start(),
      read_call_log(kMakeTemporary + "meta 20 7 8 600\n" + write(20, 2, "W") + "rename 1 t 1 g\n"),
      true, [](const CrashState&) {});
  ASSERT_NE(replay.seen.find("g"), nullptr);
  // The length is given because the literal would otherwise end at its first zero byte.
  EXPECT_EQ(*replay.seen.find("g"), (File{std::string("\0\0W", 3), 7, 8, 0600}));
  EXPECT_EQ(replay.seen.find("t"), nullptr);
}

// Names are percent-escaped in the log ("%20" a space, "%25" a percent sign) and modes are octal.
// The write's content holds a newline, which must not end its record.
TEST(CallLog, ReadsEveryKindOfRecord) {
  std::vector<Call> calls =
      read_call_log("create 1 .a%20b%25 20 5 6 640\n" + write(20, 4096, "x\ny") +
                    "truncate 20 3\nallocate 20 9\nsync 20\nsync-all\nrename 1 a 2 b\nunlink 1 c\n"
                    "link 1 d 20\nmeta 20 1 2 755\nanonymous 21 0 0 600\n");
  ASSERT_THAT(calls, testing::SizeIs(11));
  EXPECT_EQ(calls[0].name, ".a b%");
  EXPECT_EQ(calls[0].mode, 0640u);
  EXPECT_EQ(calls[0].gid, 6u);
  EXPECT_EQ(calls[1].bytes, "x\ny");
  EXPECT_EQ(calls[1].offset, 4096u);
  EXPECT_EQ(calls[2].size, 3u);
  EXPECT_EQ(calls[6].to_folder, 2u);
  EXPECT_EQ(calls[6].to_name, "b");
  EXPECT_EQ(calls[8].inode, 20u);
  EXPECT_EQ(calls[9].mode, 0755u);
  EXPECT_EQ(calls[10].kind, Call::Kind::anonymous);
}

TEST(CallLog, RefusesARecordItCannotRead) {
  // In turn: fields missing, content shorter than its count of 10, a word where an inode belongs,
  // an unknown kind of call, and a last record without its newline.
  for (std::string log :
       {"create 1 a\n", "write 20 0 10\nshort\n", "sync x\n", "fsync 3\n", "sync 3"}) {
    EXPECT_THROW(read_call_log(log), std::runtime_error) << log;
  }
}

}  // namespace
}  // namespace power_cut
