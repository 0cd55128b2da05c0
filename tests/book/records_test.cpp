/*
 * Checks the record table in memory and then the file it is saved to and loaded from. The table
 * tests change rows and compare them through expect_rows. The file tests put exact bytes into a
 * folder of their own, load them, and expect either the rows or a failure message; many refusals
 * also check that the bytes on disk are unchanged. The last group compares saves with
 * written_by_lines, a plain field-by-field rendering, and looks at how loaded fields share the
 * bytes of the file.
 */
#include "book/records.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/failure.h"
#include "model/item_reader.h"

namespace kinroll::book {
namespace {

// The comma in the town makes each such record carry a field that is quoted in the file, so the
// round trips below pass through the quoting too.
model::ContactRecord person(const std::string& name) {
  return {name, name + " Street 1", "Town, ST 12345", "05-07-1950", "555-0100"};
}

// Rows count from 1, so row n is names[n - 1]. A wrong count ends this helper at once, which keeps
// that index in range; the calling test still goes on.
void expect_rows(const RecordTable& table, const std::vector<std::string>& names) {
  ASSERT_EQ(table.count(), static_cast<int>(names.size()));
  for (int row = 1; row <= table.count(); ++row) {
    EXPECT_EQ(table.row(row)[model::field::name], names[row - 1]) << "row " << row;
  }
  EXPECT_EQ(table.row(0), model::ContactRecord{});
  // In a full table the row after the last would be kCapacity + 1, and asking for that throws
  // instead of giving an empty record.
  if (table.count() < model::kCapacity) {
    EXPECT_EQ(table.row(table.count() + 1), model::ContactRecord{});
  }
}

// Rows 0 to kCapacity can be read whatever the count is, and come back empty when unused; the
// first number beyond them throws.
TEST(RecordTable, StartsEmpty) {
  RecordTable table;
  expect_rows(table, {});
  EXPECT_FALSE(table.full());
  EXPECT_EQ(table.row(model::kCapacity), model::ContactRecord{});
  EXPECT_THROW(table.row(model::kCapacity + 1), std::out_of_range);
}

TEST(RecordTable, AppendFillsTheNextRow) {
  RecordTable table;
  table.append(person("Ann"));
  table.append(person("Bob"));
  expect_rows(table, {"Ann", "Bob"});
  EXPECT_EQ(table.row(2), person("Bob"));
}

TEST(RecordTable, RemoveMovesLaterRowsUpAndEmptiesTheFormerLast) {
  for (int removed = 1; removed <= 3; ++removed) {
    RecordTable table;
    for (const char* name : {"Ann", "Bob", "Cy"}) table.append(person(name));
    table.remove(removed);
    std::vector<std::string> left = {"Ann", "Bob", "Cy"};
    // The row number becomes an index from 0: removing row 2 erases index 1 and leaves Ann and Cy.
    left.erase(left.begin() + removed - 1);
    expect_rows(table, left);
    EXPECT_EQ(table.row(3), model::ContactRecord{});
  }
}

// Texts set, removed and set again reuse the room of those that went; no
// field ever shows another's text, in the table or in a copy of it.
TEST(RecordTable, SetFieldsStayTheirOwnThroughChanges) {
  RecordTable table;
  for (const char* name : {"Ann", "Bob", "Cy"}) table.append(person(name));
  table.set_field(2, model::field::name, "Bea");
  table.set_field(2, model::field::name, "Bee");
  // With Ann gone, Bee is row 1 and Cy row 2, so Dee lands in row 3 and the phone number set next
  // belongs to Bee.
  table.remove(1);
  table.append(person("Dee"));
  table.set_field(1, model::field::phone_number, "555-0101");
  // Taken before row 3 is renamed: the copy must keep Dee while the table shows Di.
  RecordTable copy = table;
  table.set_field(3, model::field::name, "Di");
  expect_rows(table, {"Bee", "Cy", "Di"});
  expect_rows(copy, {"Bee", "Cy", "Dee"});
  // Only the name and the phone number of this row were set, so its street is still the one made
  // for Bob.
  model::ContactRecord bee = person("Bee");
  bee[model::field::street_address] = "Bob Street 1";
  bee[model::field::phone_number] = "555-0101";
  EXPECT_EQ(copy.row(1), bee);
  EXPECT_EQ(copy.row(3), person("Dee"));
}

TEST(RecordTable, AssignReplacesEverything) {
  RecordTable table;
  for (const char* name : {"Ann", "Bob", "Cy"}) table.append(person(name));
  table.assign({person("Dee")});
  expect_rows(table, {"Dee"});
  // Rows 2 and 3 held Bob and Cy; a lower count alone would not do, their texts must be gone as
  // well.
  EXPECT_EQ(table.row(2), model::ContactRecord{});
  EXPECT_EQ(table.row(3), model::ContactRecord{});
}

TEST(RecordTable, FullAtCapacity) {
  RecordTable table;
  for (int i = 0; i < model::kCapacity; ++i) table.append(person(std::to_string(i)));
  EXPECT_TRUE(table.full());
  // The names start at "0", so the last row holds the capacity less one.
  EXPECT_EQ(table.row(model::kCapacity)[model::field::name], std::to_string(model::kCapacity - 1));
  table.remove(1);
  EXPECT_FALSE(table.full());
  EXPECT_EQ(table.row(model::kCapacity), model::ContactRecord{});
}

class RecordFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the Xs, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/kinroll-records-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    // Only a path so far: no file exists until a test calls put or write_records, and the
    // missing-file test relies on that.
    file_ = std::string(name) + "/kinroll.fls";
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(file_).parent_path());
  }

  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // next call reads them. Binary mode leaves line ends as given.
  void put(const std::string& bytes) const { std::ofstream(file_, std::ios::binary) << bytes; }
  std::string contents() const {
    std::ifstream in(file_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Compares the message alone; the detail of a failure has its own test. An exception of another
  // type is not caught here and fails the test.
  void expect_failure(const std::string& message) const {
    try {
      read_record_file(file_);
      ADD_FAILURE() << "no failure, expected " << message;
    } catch (const model::Failure& failure) {
      EXPECT_EQ(failure.message, message);
    }
  }

  std::string file_;
};

TEST_F(RecordFiles, WritesTheCountLineAndFiveLinesPerRecord) {
  RecordTable table;
  table.append({"Ann Lee", "1 Main St", "Town, ST 12345", "05-07-1950", "555-0100"});
  table.append({"Bob", "", "", "12/25", ""});
  write_records(table, file_);
  EXPECT_EQ(contents(),
            " 2 \r\nAnn Lee\r\n1 Main St\r\n\"Town, ST 12345\"\r\n05-07-1950\r\n555-0100\r\n"
            "Bob\r\n\r\n\r\n12/25\r\n\r\n");
}

TEST_F(RecordFiles, ZeroRecordsIsTheCountLineAlone) {
  write_records(RecordTable{}, file_);
  EXPECT_EQ(contents(), " 0 \r\n");
  expect_rows(read_record_file(file_), {});
}

TEST_F(RecordFiles, ReadsBackWhatWasWritten) {
  RecordTable table;
  // One awkward text per field: a comma, blanks at both ends, a line break, a leading tab and a
  // quote in the middle.
  table.append({"Lee, Ann", " padded ", "a\r\nb", "\tx", "O\"Neil"});
  table.append(person(std::string(255, 'n')));
  for (int i = 0; i < 100; ++i) table.append(person("P" + std::to_string(i)));
  write_records(table, file_);
  RecordTable back = read_record_file(file_);
  ASSERT_EQ(back.count(), table.count());
  // Runs past the count up to the capacity, so the unused rows of the loaded table must be empty
  // too.
  for (int row = 0; row <= model::kCapacity; ++row) ASSERT_EQ(back.row(row), table.row(row)) << row;
}

// A count equal to the capacity must still load; only a larger one is too many.
TEST_F(RecordFiles, AFullTableRoundTrips) {
  RecordTable table;
  for (int i = 0; i < model::kCapacity; ++i) table.append(person(std::to_string(i)));
  write_records(table, file_);
  RecordTable back = read_record_file(file_);
  EXPECT_TRUE(back.full());
  EXPECT_EQ(back.row(model::kCapacity), table.row(model::kCapacity));
}

// What old editors leave after the last line loads; so does a count line
// with text after its number.
TEST_F(RecordFiles, OldLayoutsRead) {
  // Has no line end of its own, so each case below decides what follows the last field, down to
  // nothing at all.
  const std::string record = "Ann\r\nMain\r\nTown\r\n01-02\r\n555";
  for (const std::string& bytes : std::vector<std::string>{
           " 1 \r\n" + record, " 1 \r\n" + record + "\r\n\r\n", "  1  \r\n" + record + "\r\n\x1a",
           " 1 \r\n" + record + "\r\n\x1a\x1a\x1a",
           " 1 \r\n" + record + "\r\n\n \t\r\n" + std::string(3, '\0') + "\x1a",
           "1\r\n" + record + "\r\n", "1X\r\n" + record + "\r\n", "&H1\r\n" + record + "\r\n",
           " +1 \r\n" + record + "\r\n"}) {
    put(bytes);
    try {
      expect_rows(read_record_file(file_), {"Ann"});
    } catch (const model::Failure& failure) {
      ADD_FAILURE() << failure.message << " for " << testing::PrintToString(bytes);
    }
  }
}

// Such a file would lose records at its next save: it is refused, and left as it is.
TEST_F(RecordFiles, CountLinesThatAreNotNumbersAreRefused) {
  const std::string records = "Ann\r\nMain\r\nTown\r\n01-02\r\n555\r\n";
  // The last literal is split because a hex escape takes every hex digit after it: written
  // together, the 1 would become part of the escape.
  for (std::string count_line :
       {"\xef\xbb\xbf 1 ", "", "   ", "abc", "one", "-", "+", ".", "&", "&H", "\t",
        "\xef\xbb\xbf"
        "1"}) {
    std::string bytes = count_line + "\r\n" + records;
    put(bytes);
    expect_failure("Bad record count");
    EXPECT_EQ(contents(), bytes) << count_line;
  }
}

TEST_F(RecordFiles, AnythingButPaddingAfterTheLastRecordIsRefused) {
  // In the last case the unquoted comma makes Lee and Ann two fields, so the record is full at
  // 01-02 and 555 is left over.
  const std::string record = "Ann\r\nMain\r\nTown\r\n01-02\r\n555\r\n";
  for (const std::string& bytes : std::vector<std::string>{
           " 1 \r\n" + record + record, " 0 \r\n" + record, " 1 \r\n" + record + "\r\nBob\r\n",
           " 1 \r\n" + record + "\x1b", " 2 \r\n" + record + record + "x\x1a",
           // A comma shifts every later field: the last one would be lost.
           " 1 \r\nLee, Ann\r\nMain\r\nTown\r\n01-02\r\n555\r\n"}) {
    put(bytes);
    expect_failure("Bad record count");
    EXPECT_EQ(contents(), bytes);
  }
}

// A Ctrl-Z ends the file, and nothing after it is read; were the file taken
// in, the next save would drop what follows unseen, so it is refused whole.
TEST_F(RecordFiles, TextAfterACtrlZRunsPastTheEndAndTheLineOfTheCtrlZIsNamed) {
  const std::string record = "Ann\r\nMain\r\nTown\r\n01-02\r\n555\r\n";
  struct Case {
    std::string bytes;
    std::size_t line;
  };
  const Case cases[] = {
      // A Ctrl-Z typed into the last phone number by an old program.
      {" 1 \r\nAnn\r\nMain\r\nTown\r\n01-02\r\n555\x1a-0142\r\n", 6},
      {" 1 \r\n" + record + "\x1a" + record, 7},
      {" 1 \r\n" + record + "\x1a\r\nx", 7},
      {" 1 \r\n" + record + "\x1a\x1a\r\n\x1a x", 7},
      // In a field before the last: the fields after it are missing.
      {" 1 \r\nAnn\r\nMa\x1ain\r\nTown\r\n01-02\r\n555\r\n", 3},
      {" 2 \r\n" + record + "\x1a" + record, 7},
      // Too few records, and no Ctrl-Z to blame.
      {" 2 \r\n" + record, 0},
      {" 2 \r\n" + record + "\x1a\r\n", 0},
  };
  for (const Case& c : cases) {
    put(c.bytes);
    try {
      read_record_file(file_);
      ADD_FAILURE() << "no failure for " << testing::PrintToString(c.bytes);
    } catch (const model::Failure& failure) {
      EXPECT_EQ(failure.message, "Input past end of file");
      std::string note = file_ + ": a Ctrl-Z in line " + std::to_string(c.line) +
                         " ends the file, and more follows it; delete that byte to read the rest";
      EXPECT_EQ(failure.detail, c.line == 0 ? "" : note) << testing::PrintToString(c.bytes);
    }
    EXPECT_EQ(contents(), c.bytes);
  }
}

TEST_F(RecordFiles, OnlyPaddingAfterACtrlZReadsTheWholeFile) {
  const std::string record = "Ann\r\nMain\r\nTown\r\n01-02\r\n555\r\n";
  // The NUL is added as a string of length 1, since a literal converted from a pointer would end
  // at it.
  const std::string padding = "\x1a\r\n\x1a" + std::string(1, '\0') + " \t";
  // In the last case the Ctrl-Z stands directly behind 555 and so ends the final field in place of
  // its line end.
  for (const std::string& bytes :
       std::vector<std::string>{" 1 \r\n" + record + "\x1a", " 1 \r\n" + record + padding,
                                " 1 \r\nAnn\r\nMain\r\nTown\r\n01-02\r\n555\x1a\r\n"}) {
    put(bytes);
    expect_rows(read_record_file(file_), {"Ann"});
  }
}

TEST_F(RecordFiles, FewerRecordsThanTheCountRunPastTheEnd) {
  put(" 3 \r\nAnn\r\nMain\r\nTown\r\n01-02\r\n555\r\nBob\r\n");
  expect_failure("Input past end of file");
  // A file without any bytes runs past the end, unlike one whose first line is empty, which has a
  // bad count.
  put("");
  expect_failure("Input past end of file");
  put(" 1 \r\nAnn\r\nMa\x1ain\r\nTown\r\n01-02\r\n555\r\n");
  expect_failure("Input past end of file");
}

TEST_F(RecordFiles, CountsOutsideTheFormatAreRefusedAndTheFileLeftAlone) {
  struct Case {
    const char* count_line;
    const char* message;
  };
  // The count is judged before any field is read: a single line follows it here, yet the message
  // is not the one for a short file. 1E30 is beyond the range of an int and must still come out as
  // too many, and 2.5 is refused, not rounded.
  for (Case c : {Case{" 1112 ", "Too many records"}, Case{" 99999 ", "Too many records"},
                 Case{"1E30", "Too many records"}, Case{"-1", "Bad record count"},
                 Case{" 2.5 ", "Bad record count"}, Case{"-0.5", "Bad record count"}}) {
    std::string bytes = std::string(c.count_line) + "\r\nAnn\r\n";
    put(bytes);
    expect_failure(c.message);
    EXPECT_EQ(contents(), bytes) << c.count_line;
  }
}

// The record file as the line writer makes it: each field through field_line.
std::string written_by_lines(const RecordTable& table) {
  std::string bytes = " " + std::to_string(table.count()) + " \r\n";
  for (int row = 1; row <= table.count(); ++row) {
    RecordView record = table.row(row);
    for (int field = 0; field < model::kFieldCount; ++field) {
      bytes += model::field_line(record[field]) + "\r\n";
    }
  }
  return bytes;
}

// The pieces a content is fed in.
struct Pieces final : model::ByteSink {
  // Copies the bytes, as the view need not outlive the call. One entry is kept per call, so the
  // number of entries tells how many runs were fed.
  void put(std::string_view bytes) override { pieces.emplace_back(bytes); }
  std::vector<std::string> pieces;
};

// Files whose lines are not all as the writer would write their fields:
// each save must still write every field as the line writer does.
using namespace std::string_literals;
// The suffix s on the third file keeps its whole length; without it the string would stop at the
// first NUL.
const std::vector<std::string> kOddFiles = {
    " 1 \r\nAnn\r\nMain\r\nTown\r\n01-02\r\n555\r\n",
    " 2 \r\n  Ann  \r\n\"Lee, Ann\"\r\n\"Bob\"\r\n\" x \"\r\n\tTab\r\n"
    "Tab\t\r\nO\"Neil\r\n\r\n\t\"quoted\" after\r\nlast",
    " 1 \r\nN\0ul\r\nbare\nLF\r\n\"q\0uote\"\r\n\"a\r\nb\"\r\n555\r\n\r\n\x1a"s,
    " 1 X\r\nLee, Ann\r\nMain\r\nTown\r\n", "  1  \r\nAnn\r\nMain\r\nTown\r\n01-02\r\n555"};

std::string file_text(const std::string& bytes) { return testing::PrintToString(bytes); }

TEST_F(RecordFiles, ASaveWritesEveryFieldAsTheLineWriterWould) {
  struct Change {
    const char* name;
    // A plain function pointer is enough because none of the changes captures anything.
    void (*apply)(RecordTable&);
  };
  const Change changes[] = {
      {"none", [](RecordTable&) {}},
      {"a field set",
       [](RecordTable& table) { table.set_field(1, model::field::city_state_zip, " a,b "); }},
      {"a field set to what it was",
       [](RecordTable& table) {
         // The text is copied out first, so what is passed in does not hang on the field being
         // replaced.
         table.set_field(1, model::field::name, std::string(table.row(1)[model::field::name]));
       }},
      {"the first row removed", [](RecordTable& table) { table.remove(1); }},
      {"a record added", [](RecordTable& table) { table.append(person(" Cy")); }},
      {"the rows turned round",
       [](RecordTable& table) {
         // Lists the present row numbers from last to first: {2, 1} for two records, {1} for one.
         std::vector<int> order;
         for (int row = table.count(); row >= 1; --row) order.push_back(row);
         table.reorder(order);
       }},
  };
  for (const std::string& bytes : kOddFiles) {
    for (const Change& change : changes) {
      SCOPED_TRACE(file_text(bytes) + ", change: " + change.name);
      put(bytes);
      try {
        RecordTable table = read_record_file(file_);
        change.apply(table);
        // Worked out from the table in memory before the save, so it owes nothing to the file
        // being checked.
        std::string expected = written_by_lines(table);
        write_records(table, file_);
        EXPECT_EQ(contents(), expected);
        // Loading the saved file must give the same fields again, so a second save would change
        // nothing.
        EXPECT_EQ(written_by_lines(read_record_file(file_)), expected);
      } catch (const model::Failure& failure) {
        ADD_FAILURE() << failure.message;
      }
    }
  }
}

// No second copy of the records: the fields stay in the file's bytes, and an
// unchanged table goes out as the count line and one run of those bytes,
// the quotes of the fields that need them included.
TEST_F(RecordFiles, LoadedFieldsLieInTheFileAndGoOutAsOneRun) {
  RecordTable table;
  // Each record takes more than 600 bytes, over 180,000 for the 300, and the letter changes from
  // row to row so that a text taken from the wrong place shows.
  for (int i = 0; i < 300; ++i) {
    std::string text(200, static_cast<char>('a' + i % 26));
    table.append({text, text + " ", "Lee, " + text, "05-07-1950", ""});
  }
  write_records(table, file_);
  RecordTable loaded = read_record_file(file_);
  for (int row = 1; row <= loaded.count(); ++row) {
    // A field that is not owned has no string of its own and still points into the loaded bytes.
    for (const FieldText& text : loaded.stored(row)) ASSERT_FALSE(text.owned()) << row;
  }
  Pieces fed;
  RecordFileBytes(loaded).feed(fed);
  // An assertion, because the lines below index the second piece.
  ASSERT_EQ(fed.pieces.size(), 2u);
  EXPECT_EQ(fed.pieces[0], " 300 \r\n");
  EXPECT_EQ(fed.pieces[0] + fed.pieces[1], contents());

  // One changed field splits the single run in two; with the count line that makes four pieces.
  loaded.set_field(150, model::field::phone_number, "555-0199");
  fed.pieces.clear();
  RecordFileBytes(loaded).feed(fed);
  EXPECT_EQ(fed.pieces.size(), 4u) << "the run before the new field, the field, the run after";
}

TEST_F(RecordFiles, ACopyOfALoadedTableStandsAlone) {
  put(kOddFiles[1]);
  // Held by pointer so that the loaded table can be destroyed halfway through the test.
  auto copy = std::make_unique<RecordTable>(read_record_file(file_));
  RecordTable original = *copy;
  std::string before = written_by_lines(original);
  copy->set_field(1, model::field::name, "Zed");
  EXPECT_EQ(original.row(1)[model::field::name], "Ann");
  RecordTable again;
  // Assignment onto an existing table, where the copy above was a construction; both must hold.
  again = *copy;
  // The table that did the loading is gone from here on, so the bytes its fields lay in must live
  // as long as either copy needs them.
  copy.reset();
  write_records(original, file_);
  EXPECT_EQ(contents(), before);
  EXPECT_EQ(again.row(1)[model::field::name], "Zed");
  EXPECT_EQ(again.row(2)[model::field::street_address], "O\"Neil");
}

TEST_F(RecordFiles, AMissingFileIsNotFound) { expect_failure("File not found"); }

}  // namespace
}  // namespace kinroll::book
