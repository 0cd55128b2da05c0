/*
 * Checks how bytes are split into text and number items, how a field is written so that it reads
 * back as one item, and how data files on disk are opened, written and read. The in-memory tests
 * drive model::ItemReader and model::field_line on byte strings, largely from tables whose rows
 * pair the bytes with the expected items. The DataFiles tests go through DataFile in a scratch
 * directory. The two levels report the end differently: ItemReader returns nullopt, while DataFile
 * throws a model::Failure with the message "Input past end of file".
 */
#include "system/data_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "model/failure.h"
#include "system/file_errors.h"
#include "tests/support/byte_reader.h"
#include "tests/support/failure_of.h"
#include "tests/support/readable_text.h"

namespace kinroll::system {
namespace {

using namespace std::string_literals;
using Items = std::vector<std::string>;

// Every text item up to the end of file.
Items all_text_items(std::string_view bytes) {
  model::ItemReader reader(bytes);
  // An empty item is a value and only nullopt ends the loop, so blank lines in the middle of a
  // file are collected too.
  Items items;
  while (auto item = reader.text_item()) items.push_back(*item);
  return items;
}

// The items are the complete list expected from the bytes, so a surplus item fails a case just as
// a missing one does.
struct TextCase {
  const char* rule;
  std::string bytes;
  Items items;
};

// googletest finds this overload by argument type and shows the rule's wording as the parameter,
// instead of a dump of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.rule; }

class TextItems : public testing::TestWithParam<TextCase> {};

TEST_P(TextItems, FollowTheReadingRule) {
  EXPECT_EQ(all_text_items(GetParam().bytes), GetParam().items);
}

// An item ends at a comma as well as at a line end, so "Lee, Ann" CR LF "Main St" CR LF gives
// three items from two lines. A closing quote ends an item too: after "Bud" the blank goes and Lee
// starts the next item. The Ctrl-Z literal is written in two pieces because a hex escape takes
// every hex digit that follows, and the c and d of "cd" would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Consequences, TextItems,
    testing::Values(TextCase{"plain text reads back", "Ann Lee\r\n", {"Ann Lee"}},
                    TextCase{"empty line is an empty item", "\r\n", {""}},
                    TextCase{"blanks at both ends go", "  Ann  \r\n", {"Ann"}},
                    TextCase{"comma splits the field and shifts the rest",
                             "Lee, Ann\r\nMain St\r\n",
                             {"Lee", "Ann", "Main St"}},
                    TextCase{"blanks before the comma go", "Lee   ,Ann\r\n", {"Lee", "Ann"}},
                    TextCase{"leading quote keeps what is between the quotes",
                             "\"Bud\" Lee\r\nx\r\n",
                             {"Bud", "Lee", "x"}},
                    TextCase{"quote after the first character is kept", "O\"Neil\r\n", {"O\"Neil"}},
                    TextCase{"Ctrl-Z ends the file",
                             "ab\x1a"
                             "cd\r\nef\r\n",
                             {"ab"}},
                    TextCase{"Ctrl-Z at the start of a line", "ab\r\n\x1a\r\n", {"ab"}},
                    TextCase{"a blank and 12 read as the digits", " 12\r\n", {"12"}},
                    TextCase{"255 characters read back whole",
                             std::string(255, 'x') + "\r\n",
                             {std::string(255, 'x')}}));

// Between quotes commas, blanks, CR and LF are data; only the closing quote, Ctrl-Z or the end of
// the file ends the item. After the closing quote, blanks and then one comma or line end are
// consumed with the item, so "a"   ,b gives a and b with no empty item between them. The NUL case
// needs the s suffix, since a plain literal would be cut at the NUL when it becomes a std::string.
INSTANTIATE_TEST_SUITE_P(
    QuotedItems, TextItems,
    testing::Values(
        TextCase{"comma CR and LF belong to the item",
                 "\"a,b\r\nc\nd\"\r\nnext\r\n",
                 {"a,b\r\nc\nd", "next"}},
        TextCase{"blanks inside are kept", "\"  a  \"\r\n", {"  a  "}},
        TextCase{"blanks then comma after the quote", "\"a\"   ,b\r\n", {"a", "b"}},
        TextCase{"blanks then CR LF after the quote", "\"a\"  \r\nb\r\n", {"a", "b"}},
        TextCase{"other byte after the quote starts the next item", "\"a\"b\r\n", {"a", "b"}},
        TextCase{"end of file ends an open quote", "\"abc", {"abc"}},
        TextCase{"Ctrl-Z ends an open quote",
                 "\"ab\x1a"
                 "c\"",
                 {"ab"}},
        TextCase{"NUL inside is dropped", "\"a\0b\"\r\n"s, {"ab"}},
        TextCase{"empty quotes", "\"\"\r\nx\r\n", {"", "x"}},
        TextCase{"CR without LF after the quote", "\"a\"\rb\r\n", {"a", "b"}}));

// A bare LF does not end an unquoted item: it is dropped, together with one CR straight after it.
// In a LF CR CR b the first CR goes with the LF and the second ends the item, giving a and b; in a
// LF LF CR b nothing is left to end it, giving ab. A quote reached after a leading tab still
// quotes, but what follows its closing quote on that line is discarded, unlike after a quote in
// first position. Blanks alone make an empty item only when a line end follows them.
INSTANTIATE_TEST_SUITE_P(
    UnquotedItems, TextItems,
    testing::Values(
        TextCase{"LF-only lines run together", "abc\ndef\nghi\n", {"abcdefghi"}},
        TextCase{"LF-only lines run on to a comma", "ab\ncd,ef\ngh", {"abcd", "efgh"}},
        TextCase{"LFs and one CR after a bare LF go", "a\n\n\rb\r\n", {"ab"}},
        TextCase{"only one CR goes with a bare LF", "a\n\r\rb\r\n", {"a", "b"}},
        TextCase{"LF CR LF is dropped whole", "a\n\r\nb\r\n", {"ab"}},
        TextCase{"CR alone ends the line", "a\rb\r\n", {"a", "b"}},
        TextCase{"NUL is dropped", "a\0b\r\n"s, {"ab"}},
        TextCase{"leading tab goes", "\t abc\r\n", {"abc"}},
        TextCase{"trailing tab stays", "abc\t\r\n", {"abc\t"}},
        TextCase{"quote after a tab quotes the rest", "\t\"q\" x\r\ny\r\n", {"q", "y"}},
        TextCase{"quote after a tab runs to the line end", "\t\"q x\r\n", {"q x"}},
        TextCase{"blanks-only line is an empty item", "   \r\nx\r\n", {"", "x"}},
        TextCase{"last line without CR LF", "a\r\nb", {"a", "b"}},
        TextCase{"extra empty line is one more item", "a\r\n\r\n", {"a", ""}},
        TextCase{"comma at the end of a line leaves an empty item", "a,\r\nb\r\n", {"a", "", "b"}},
        TextCase{"blanks at the end of the file are no item", "a\r\n   ", {"a"}},
        TextCase{"empty file has no item", "", {}},
        TextCase{"high bytes are kept", "\xdb\x81\xff\r\n", {"\xdb\x81\xff"}}));

// The end must be sticky: once Ctrl-Z is reached, text and number reads in any order keep
// returning nullopt, and the b behind it never appears. The plain TEST can share the name
// TextItems with the parameterized suite because the latter's suites are registered under prefixed
// names such as Consequences/TextItems.
TEST(TextItems, CtrlZIsNeverConsumed) {
  model::ItemReader reader(
      "a\r\n\x1a"
      "b");
  EXPECT_EQ(reader.text_item(), "a");
  EXPECT_EQ(reader.text_item(), std::nullopt);
  EXPECT_EQ(reader.number_item(), std::nullopt);
  EXPECT_EQ(reader.text_item(), std::nullopt);
}

// The number alone would not show where the reader stopped, so each case also states what is still
// there to be read.
struct NumberCase {
  const char* rule;
  std::string bytes;
  double number;
  Items rest;  // the text items after the number
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.rule; }

class NumberItems : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberItems, FollowTheReadingRule) {
  model::ItemReader reader(GetParam().bytes);
  // The comparison is exact, and an empty result equals no number, so a case expecting 0 also
  // proves that an item was found.
  EXPECT_EQ(reader.number_item(), GetParam().number);
  Items rest;
  while (auto item = reader.text_item()) rest.push_back(*item);
  EXPECT_EQ(rest, GetParam().rest);
}

// A number ends at a blank, a comma, a line end or Ctrl-Z. From "1 2" the first read gives 1 and
// leaves 2 as the next item, whereas in "3X,y" the X belongs to the same item and is skipped,
// leaving y. Text that is no number still uses up its item and reads as 0. &H1F is 1 * 16 + 15 =
// 31. For 0.1 the expected value passes through float, because the nearest double to 0.1 would not
// compare equal.
INSTANTIATE_TEST_SUITE_P(
    CountLines, NumberItems,
    testing::Values(NumberCase{"count line as written", " 12 \r\nAnn\r\n", 12, {"Ann"}},
                    NumberCase{"two blanks, 3, two blanks, letters", "  3  abc", 3, {"abc"}},
                    NumberCase{"zero records", " 0 \r\n", 0, {}},
                    NumberCase{"no blank after the digits", "7\r\nx\r\n", 7, {"x"}},
                    NumberCase{"comma ends the number", "1,2\r\n", 1, {"2"}},
                    NumberCase{"blanks then comma", "4  ,x\r\n", 4, {"x"}},
                    NumberCase{"a blank ends the number", "1 2\r\n", 1, {"2"}},
                    NumberCase{"not a number reads as 0", "abc\r\nx\r\n", 0, {"x"}},
                    NumberCase{"no quoting for numbers", "\"5\"\r\n", 0, {}},
                    NumberCase{"text after the number is ignored", "3X,y\r\n", 3, {"y"}},
                    NumberCase{
                        "rounded to single precision", "0.1\r\n", static_cast<float>(0.1), {}},
                    NumberCase{"hexadecimal", "&H1F\r\n", 31, {}},
                    NumberCase{"LF-only file", " 2 \nAnn\nLee\n", 2, {"AnnLee"}},
                    NumberCase{"last line without CR LF", " 5 ", 5, {}},
                    NumberCase{"Ctrl-Z ends the number",
                               "12\x1a"
                               "3",
                               12,
                               {}}));

// Blanks with nothing behind them are the end of the file, not an item that reads as 0; contrast
// "abc", which does read as 0.
TEST(NumberItems, EndOfFileBeforeTheItemIsNone) {
  for (std::string bytes : {""s, "   "s,
                            "\x1a"
                            "5"s}) {
    EXPECT_EQ(model::ItemReader(bytes).number_item(), std::nullopt) << bytes;
  }
}

// Compares only the message, not the detail or location. The ASSERT returns from this helper
// alone, so the calling test goes on to its next check.
void expect_failure(const std::function<void()>& action, const std::string& message) {
  std::optional<model::Failure> failure = testing_support::failure_of(action);
  ASSERT_TRUE(failure) << "no failure, expected " << message;
  EXPECT_EQ(failure->message, message);
}

// 1E39 fits a double but exceeds the largest float, about 3.4E38; 1E400 exceeds even a double. The
// two must fail alike, whichever conversion gives up first.
TEST(NumberItems, BeyondSinglePrecisionOverflows) {
  expect_failure([] { model::ItemReader("1E39\r\n").number_item(); }, "Overflow");
  expect_failure([] { model::ItemReader("1E400\r\n").number_item(); }, "Overflow");
}

TEST(ItemLimit, AnItemLongerThanTheLimitRunsOutOfStringSpace) {
  // Two over the limit, so that when the first byte becomes a quote below, limit + 1 characters
  // still remain inside the quotes.
  std::string bytes(model::ItemReader::kItemLimit + 2, 'a');
  expect_failure([&] { model::ItemReader(bytes).text_item(); }, "Out of string space");
  bytes[0] = '"';
  expect_failure([&] { model::ItemReader(bytes).text_item(); }, "Out of string space");
  // NULs are dropped from the item but still count towards the limit, so a run of them that would
  // yield no text fails as well.
  bytes.assign(model::ItemReader::kItemLimit + 1, '\0');
  expect_failure([&] { model::ItemReader(bytes).text_item(); }, "Out of string space");
}

// The accepting side of the boundary: the limit is inclusive, and the end of the file may end such
// an item.
TEST(ItemLimit, AnItemOfExactlyTheLimitReads) {
  std::string bytes(model::ItemReader::kItemLimit, 'a');
  EXPECT_EQ(model::ItemReader(bytes).text_item()->size(), model::ItemReader::kItemLimit);
}

// Inputs made of the bytes the reading rule treats apart, in every order the
// generator reaches, plus long runs that cross the scanner's searches.
TEST(ScannerAgainstReference, SameItemsAndFailuresOnGeneratedFiles) {
  // The s suffix keeps the NUL and the characters after it; a plain literal would end the alphabet
  // at Ctrl-Z.
  const std::string alphabet = " ,\r\n\"\t\x1a\0a1E&H.-"s;
  // The standard fixes this generator's sequence for a given seed, so a failing file turns up
  // again at the same step of every run.
  std::mt19937 random(14);
  for (int file = 0; file < 20000; ++file) {
    std::string bytes;
    // The target is 0 to 47 bytes, but the last append may overshoot it: from 46 bytes a run of
    // 300 gives 346. A length of 0 tests the empty file.
    std::size_t length = random() % 48;
    while (bytes.size() < length) {
      char byte = alphabet[random() % alphabet.size()];
      bytes.append(random() % 8 == 0 ? 1 + random() % 300 : 1, byte);
    }
    for (bool number_first : {true, false}) {
      std::string difference = testing_support::compare_readers(bytes, number_first);
      // Stops at the first difference, printing the bytes in escaped form so that the file can be
      // turned into a table case.
      ASSERT_EQ(difference, "") << testing::PrintToString(bytes);
    }
  }
}

// Quotes are added only where reading would otherwise change the field: a comma or LF inside, a
// blank at either end, or a leading tab. A trailing tab needs none because the reader keeps it,
// and an empty field needs none because an empty line reads back as an empty item.
TEST(FieldLine, AwkwardFieldsAreQuoted) {
  EXPECT_EQ(model::field_line("Ann Lee"), "Ann Lee");
  EXPECT_EQ(model::field_line(""), "");
  EXPECT_EQ(model::field_line("Lee, Ann"), "\"Lee, Ann\"");
  EXPECT_EQ(model::field_line(" Ann"), "\" Ann\"");
  EXPECT_EQ(model::field_line("Ann "), "\"Ann \"");
  EXPECT_EQ(model::field_line("\tAnn"), "\"\tAnn\"");
  EXPECT_EQ(model::field_line("Ann\t"), "Ann\t");
  EXPECT_EQ(model::field_line("a\nb"), "\"a\nb\"");
}

// The reader ends a quoted item at the next double quote and knows no escape, so enclosing such a
// field would cut it short. The price is that one with a comma or outer blanks does not read back
// as it was: Lee, "Bud" splits at the comma.
TEST(FieldLine, AFieldWithADoubleQuoteIsWrittenAsItIs) {
  EXPECT_EQ(model::field_line("\"Bud\" Lee"), "\"Bud\" Lee");
  EXPECT_EQ(model::field_line("Lee, \"Bud\""), "Lee, \"Bud\"");
  EXPECT_EQ(model::field_line(" O\"Neil "), " O\"Neil ");
}

// A type of its own lets the list below mix literals with std::string values and gives PrintTo
// something to overload.
struct Field {
  Field(std::string bytes) : text(std::move(bytes)) {}
  std::string text;
};

void PrintTo(const Field& field, std::ostream* os) {
  *os << testing_support::readable_text(field.text);
}

class FieldRoundTrip : public testing::TestWithParam<Field> {};

TEST_P(FieldRoundTrip, ReadsBackAsWritten) {
  // field_line returns no line end, so the test adds it. The second item shows that the field used
  // up exactly its own line: a CR LF b written without quotes would come back as a, b, next.
  std::string file = model::field_line(GetParam().text) + "\r\n" + "next\r\n";
  EXPECT_EQ(all_text_items(file), (Items{GetParam().text, "next"}));
}

// The values holding a double quote are ones that survive unquoted: the quote is not first, and
// there is no comma, line break or outer blank. Any other value with a quote would fail here by
// the rule above.
INSTANTIATE_TEST_SUITE_P(AwkwardFields, FieldRoundTrip,
                         testing::Values("", "Ann Lee", " lead", "trail ", "  both  ", " ", "   ",
                                         "Lee, Ann", ",", ",,", "a\r\nb", "a\nb", "a\rb", "\r",
                                         "\n", "\r\n", "\tlead tab", "\t", "\t ", " \t",
                                         "trail tab\t", "O\"Neil", "12\" ruler", "a, b\r\n c ",
                                         std::string(255, 'x'), std::string(300, ' '),
                                         "\xdb\xb0\x81", "1,234.50", "    12"));

// A directory of its own for each test, removed afterwards.
class DataFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the finished name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/kinroll-data-file-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    directory_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  void put(const std::string& name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes it
    // before the test opens the file.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string directory_;
};

// A count is written with a blank on each side, an empty field as a bare CR LF, and quotes follow
// field_line's rule. The bytes are compared only after close_file, so nothing is claimed about
// what is on disk before then.
TEST_F(DataFiles, WritesLinesByteForByte) {
  DataFile file = DataFile::open_for_output(path("kinroll.fls"));
  file.write_count_line(2);
  for (const char* field : {"Ann", "", "Lee, Ann", " x", "\"Bud\" Lee"}) {
    file.write_text_line(field);
  }
  file.close_file();
  EXPECT_EQ(contents("kinroll.fls"), " 2 \r\nAnn\r\n\r\n\"Lee, Ann\"\r\n\" x\"\r\n\"Bud\" Lee\r\n");
}

TEST_F(DataFiles, CountLinesHoldTheWholeCount) {
  for (double count : {0.0, 7.0, 12.0, 1111.0}) {
    DataFile file = DataFile::open_for_output(path("count"));
    file.write_count_line(count);
    file.close_file();
    EXPECT_EQ(contents("count"), " " + std::to_string(static_cast<int>(count)) + " \r\n");
  }
}

TEST_F(DataFiles, LongLinesAreNeverBroken) {
  std::string expected;
  DataFile file = DataFile::open_for_output(path("long"));
  for (int length : {511, 1, 510, 2000, 0, 512, 100000}) {
    // The letter depends on the length, 511 giving r and 510 giving q, so a mismatch shows which
    // line it lies in. Letters also keep field_line from adding quotes, and length 0 gives an
    // empty line.
    std::string line(length, static_cast<char>('a' + length % 26));
    file.write_text_line(line);
    expected += line + "\r\n";
  }
  file.close_file();
  EXPECT_EQ(contents("long"), expected);
}

TEST_F(DataFiles, ReadsBackWhatWasWrittenAcrossReadBlocks) {
  std::vector<std::string> fields;
  for (int i = 0; i < 5000; ++i)
    fields.push_back("field " + std::to_string(i) + " x" + std::string(i % 40, 'y'));
  DataFile out = DataFile::open_for_output(path("big"));
  out.write_count_line(static_cast<double>(fields.size()));
  for (const std::string& field : fields) out.write_text_line(field);
  out.close_file();
  // Guards the premise of the test: the fields come to about 166,000 bytes, and if someone
  // shortened them the file might no longer span several read blocks.
  ASSERT_GT(contents("big").size(), 128u * 1024);

  DataFile in = DataFile::open_for_input(path("big"));
  EXPECT_EQ(in.read_count_item(), 5000);
  // ASSERT rather than EXPECT, since one lost byte could shift every later field and report
  // thousands of failures.
  for (const std::string& field : fields) ASSERT_EQ(in.read_text_item(), field);
  in.close_file();
}

TEST_F(DataFiles, CtrlZAtABlockBoundaryEndsTheFile) {
  // 65,534 letters plus CR LF fill exactly 64 KiB, which puts Ctrl-Z at offset 65,536, the first
  // byte of the next block.
  std::string bytes(64 * 1024 - 2, 'a');
  bytes +=
      "\r\n\x1a"
      "b\r\n";
  put("z", bytes);
  DataFile in = DataFile::open_for_input(path("z"));
  EXPECT_EQ(in.read_text_item().size(), 64u * 1024 - 2);
  expect_failure([&] { in.read_text_item(); }, "Input past end of file");
  expect_failure([&] { in.read_count_item(); }, "Input past end of file");
}

TEST_F(DataFiles, ReadingPastTheEndFailsAtTheCallersLine) {
  put("short", " 1 \r\n");
  DataFile in = DataFile::open_for_input(path("short"));
  EXPECT_EQ(in.read_count_item(), 1);
  // Taken on a different line from the call, so the check passes only if the failure carries the
  // location handed in, not one captured at the call or inside the reader.
  auto here = std::source_location::current();
  try {
    in.read_text_item(here);
    FAIL() << "no failure";
  } catch (const model::Failure& failure) {
    EXPECT_EQ(failure.message, "Input past end of file");
    EXPECT_EQ(failure.location.line(), here.line());
  }
}

// A missing count is a failure, never a count of 0, which would pass for a valid file without
// records.
TEST_F(DataFiles, AnEmptyFileHasNoCount) {
  put("empty", "");
  DataFile in = DataFile::open_for_input(path("empty"));
  expect_failure([&] { in.read_count_item(); }, "Input past end of file");
}

// The system reports ENOENT both for a missing file and for a missing folder, so the messages can
// differ only if the folder is looked at separately. Opening a folder read-only succeeds on Linux,
// so that refusal cannot rest on open failing. A dangling link counts as a missing file because
// the folder holding it exists.
TEST_F(DataFiles, OpeningForInputFailsByCause) {
  mkdir(path("folder").c_str(), 0755);
  expect_failure([&] { DataFile::open_for_input(path("kinroll.fls")); }, "File not found");
  expect_failure([&] { DataFile::open_for_input(path("gone/kinroll.fls")); }, "Path not found");
  expect_failure([&] { DataFile::open_for_input(path("folder")); }, "Path/File access error");
  put("plain", "x");
  expect_failure([&] { DataFile::open_for_input(path("plain/kinroll.fls")); }, "Path not found");
  symlink("nowhere", path("dangling").c_str());
  expect_failure([&] { DataFile::open_for_input(path("dangling")); }, "File not found");
}

TEST_F(DataFiles, ARelativeNameIsFoundInTheCurrentDirectory) {
  put("kinroll.fl2", "Ann\r\nMain St\r\nTown\r\n");
  // The current directory belongs to the whole process, so it is put back before TearDown removes
  // the directory and before other tests run.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory_);
  DataFile in = DataFile::open_for_input("kinroll.fl2");
  EXPECT_EQ(in.read_text_item(), "Ann");
  in.close_file();
  expect_failure([] { DataFile::open_for_input("kinroll.fls"); }, "File not found");
  std::filesystem::current_path(before);
}

// Lowers the limit on open files so that the next open fails; restores it.
class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // open returns the lowest free descriptor. If 0 to 4 are in use it returns 5, and a limit of 5
    // then allows only 0 to 4, so the next open fails with EMFILE.
    int lowest_free = open("/dev/null", O_RDONLY);
    close(lowest_free);
    rlimit lowered = saved_;
    // Only the soft limit is lowered; the hard limit stays, which lets the destructor raise it
    // again without privileges.
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoFreeDescriptor() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(DataFiles, NoFreeDescriptorIsTooManyFiles) {
  put("kinroll.fls", " 0 \r\n");
  // Must come after put, which needs a descriptor itself. As a local it is destroyed before
  // TearDown, whose remove_all needs descriptors again.
  NoFreeDescriptor limit;
  expect_failure([&] { DataFile::open_for_input(path("kinroll.fls")); }, "Too many files");
  expect_failure([&] { DataFile::open_for_output(path("kinroll.fls")); }, "Too many files");
}

struct ErrnoCase {
  int error;
  file_io::Action action;
  const char* message;
};

// The message depends on the action as well as the error. ENOSPC is "Too many files" when creating
// but "Disk full" when writing or replacing; EIO is "Disk-media error" when reading or opening for
// input but "Device I/O error" when writing, creating or replacing. A new row should therefore
// name the action it was observed with.
TEST(ErrnoMessages, EachErrorHasItsMessage) {
  using file_io::Action;
  const ErrnoCase cases[] = {
      {ENOENT, Action::create, "Path not found"},
      {ENOTDIR, Action::open_input, "Path not found"},
      {ENAMETOOLONG, Action::create, "Path not found"},
      {EACCES, Action::open_input, "Path/File access error"},
      {EPERM, Action::replace, "Path/File access error"},
      {EISDIR, Action::open_input, "Path/File access error"},
      {ELOOP, Action::create, "Path/File access error"},
      {EROFS, Action::create, "Permission denied"},
      {EAGAIN, Action::open_input, "Permission denied"},
      {EMFILE, Action::open_input, "Too many files"},
      {ENFILE, Action::create, "Too many files"},
      {ENOSPC, Action::create, "Too many files"},
      {ENOSPC, Action::write, "Disk full"},
      {ENOSPC, Action::replace, "Disk full"},
      {EDQUOT, Action::write, "Disk full"},
      {EFBIG, Action::write, "Disk full"},
      {EIO, Action::write, "Device I/O error"},
      {EIO, Action::read, "Disk-media error"},
      {EIO, Action::open_input, "Disk-media error"},
      {EIO, Action::create, "Device I/O error"},
      {EIO, Action::replace, "Device I/O error"},
      {ENXIO, Action::open_input, "Disk not ready"},
      {ENODEV, Action::open_input, "Disk not ready"},
      {ENOMEDIUM, Action::read, "Disk not ready"},
      {EBADMSG, Action::read, "Disk-media error"},
      {EUCLEAN, Action::read, "Disk-media error"},
      {EOVERFLOW, Action::read, "Device I/O error"},
  };
  for (const ErrnoCase& c : cases) {
    // The added text names the error but not the action, so rows sharing an errno are told apart
    // by the expected message.
    EXPECT_EQ(file_io::message_for(c.error, c.action), c.message) << strerror(c.error);
  }
}

}  // namespace
}  // namespace kinroll::system
