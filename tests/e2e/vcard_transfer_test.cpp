// kinroll --export and --import through the real binary: the records out as
// vCards and back byte for byte, the exports of other programs in, the
// summary and exit status, malformed files, and the failures that must leave
// the record file as it was.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "model/code_page.h"
#include "model/item_reader.h"
#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/write_paths.h"
#include "tests/support/fault_disks.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

// The largest runs here (1111 records, a 100 MiB line refused at 8 MiB) take
// well under a second; this leaves room for a loaded machine.
constexpr milliseconds kLongestRun{10000};

// kinroll with the arguments in the directory, in the harness's environment
// and the test's `environment` entries; `input` and then `filler` bytes of
// "n" on its standard input, as far as it reads them.
CommandResult kinroll(const fs::path& directory, std::vector<std::string> arguments,
                      const std::string& input = "", std::size_t filler = 0,
                      std::vector<std::string> environment = {}) {
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = std::move(arguments);
  launch.directory = directory;
  launch.environment = std::move(environment);
  // The filler is a byte count, so a case can ask for 100 MiB without holding it in its own data;
  // the full input is built in memory here. With the default of 0, standard input is just `input`,
  // and an empty one is an immediate end of file.
  return run_command(launch, input + std::string(filler, 'n'), kLongestRun);
}

// The record file as the program writes it: a field that would not read back
// as it is stands between double quotes.
std::string stored(const std::vector<Record>& records) {
  // The count stands between two blanks on the first line, then five lines follow for one record.
  // An empty field still takes its line, a bare CR LF, because the fields are told apart by
  // position alone.
  std::string bytes = " " + std::to_string(records.size()) + " \r\n";
  for (const Record& record : records) {
    for (const std::string& field : record) bytes += kinroll::model::field_line(field) + "\r\n";
  }
  return bytes;
}

// What stored() gives for no records: a count of zero and no field lines.
const std::string kEmpty = " 0 \r\n";

std::string fixture(const std::string& name) {
  return read_file(fs::path(KINROLL_FIXTURES) / "vcard" / name);
}

// The export side and the import side are separate folders, so an import can't meet the records it
// came from and skip them as duplicates. Googletest builds a new fixture object for each test, so
// no test sees another's files.
class VcardTransfer : public testing::Test {
 protected:
  TempDirectory from_;
  TempDirectory to_;
};

// Records of every shape the program stores: quoted fields, code page 437
// letters and glyphs, dates with and without a year, dates the sorter reads
// its own way, and texts that are no date.
std::vector<Record> shapes() {
  // The commas, semicolons and backslashes are characters a vCard has to escape, and 1961 had no
  // 29 February. The all-empty record must come back too, though a card of another program without
  // a name is skipped. A \x escape swallows all the hex digits after it, so a letter from A to F
  // must not follow one directly in these texts.
  return {
      {"JOHN DOE", "1 ELM ST", "TOWN ST 12345", "5/7/1960", "555-0101"},
      {"Doe, Jane", "The \"Elms\" Apt 2", "Town, ST 12345-6789", "12/25", "(555) 010-2000"},
      {"MARY O'NEIL", "", "", "N/A", ""},
      {"\x84MILE \x90TIENNE", "RUE \x87\x80 1", "75004 PARIS", "03/15/1960", "+33 1 55"},
      {"\x01 GLYPHS \x03", "\xb3\xb4\xb5", "\xb0\xb1\xb2", "?", "\xe0\xe1\xe2"},
      {"  BLANKS  ", " a ", "b ", " 5/7 ", " "},
      {"", "", "", "", ""},
      {"A;B\\C", "x,y", "p;q", "5/7/60", "1,2"},
      {"NOVEMBER CHILD", "", "", "Nov 5", ""},
      {"LEAP", "", "", "2/29/1961", ""},
  };
}

TEST_F(VcardTransfer, ExportThenImportGivesTheRecordsBackByteForByte) {
  // 1111 records are as many as the file can hold. The last pair differs in address and telephone,
  // so both must survive: a duplicate is a record with all five fields the same.
  const std::vector<std::vector<Record>> sets = {
      shapes(),
      many_records(1111),
      {person("ANN", "1/1/1950"), person("BOB", "2/2/1960"), person("CY", "12/31/1999")},
      // One person's home and work entries: one name and birth date.
      {person("ANN", "1/1/1950"), {"ANN", "9 WORK RD", "CITY ST 54321", "1/1/1950", "555-0202"}},
  };
  for (const std::vector<Record>& records : sets) {
    // Both files are rewritten on each pass. Without the fresh empty target, the previous set's
    // records would remain and throw off the counts and the final comparison.
    write_file(from_ / "kinroll.fls", stored(records));
    write_file(to_ / "kinroll.fls", kEmpty);
    CommandResult exported = kinroll(from_.path(), {"--export"});
    // An assertion and not an expectation, since the import below is fed from this output.
    ASSERT_EQ(exported.exit_status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    // Checked before the import runs, so a difference can only come from the export.
    EXPECT_EQ(read_file(from_ / "kinroll.fls"), stored(records)) << "the export changed the file";
    CommandResult imported = kinroll(to_.path(), {"--import", "-"}, exported.out);
    // Status 0 means that nothing was altered or skipped. The tests below get 3 when a card was
    // changed or left out, and 1 when nothing was added at all.
    EXPECT_EQ(imported.exit_status, 0) << imported.err;
    EXPECT_EQ(imported.err, "kinroll: " + std::to_string(records.size()) +
                                " cards read from standard input, " +
                                std::to_string(records.size()) + " added, 0 skipped\n");
    EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored(records));
  }
}

// The cards of an export, one file each, as a folder of a synchronised
// address book (a vdir) holds them.
void write_vdir(const std::string& cards, const fs::path& folder) {
  fs::create_directory(folder);
  int number = 0;
  // Each pass cuts one card from `start` up to and including its end line, then goes on from
  // there. The text must be a whole export, ending with END:VCARD and CR LF, so that the search
  // finds an end for each card.
  for (std::size_t start = 0; start < cards.size();) {
    std::string end_line = "END:VCARD\r\n";
    std::size_t end = cards.find(end_line, start) + end_line.size();
    write_file(folder / (std::to_string(++number) + ".vcf"), cards.substr(start, end - start));
    start = end;
  }
}

// khard, the address book of the console that syncs with phones, lists every
// card of an export (it refuses a card without a UID), names as written.
TEST_F(VcardTransfer, KhardListsEveryExportedCard) {
  // The shapes include an empty name and one with blanks at both ends, and both must be listed as
  // they are stored.
  const std::vector<Record> records = shapes();
  write_file(from_ / "kinroll.fls", stored(records));
  CommandResult exported = kinroll(from_.path(), {"--export"});
  ASSERT_EQ(exported.exit_status, 0) << exported.err;
  write_vdir(exported.out, to_ / "book");
  write_file(to_ / "khard.conf", "[addressbooks]\n[[book]]\npath = " + (to_ / "book").string() +
                                     "\n[general]\ndefault_action = list\n");
  Launch launch;
  launch.program = KHARD_PROGRAM;
  // The configuration file is named relative to the launch directory. The parsable list has one
  // line a card, with the UID, the name and the book separated by tabs.
  launch.arguments = {"-c", "khard.conf", "list", "--parsable", "--display", "formatted_name"};
  launch.directory = to_.path();
  CommandResult listed = run_command(launch, "", kLongestRun);
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  EXPECT_EQ(listed.err, "");
  // A multiset ignores the order khard lists in but still counts, so a card listed twice or lost
  // shows up.
  std::multiset<std::string> names;
  for (std::size_t start = 0; start < listed.out.size();) {
    std::size_t end = listed.out.find('\n', start);
    std::string line = listed.out.substr(start, end - start);
    // The name begins after the first tab. A line with no tab gives npos + 1, which is 0, so the
    // prefix is empty and the check below fails.
    std::size_t name = line.find('\t') + 1;
    EXPECT_THAT(line.substr(0, name), StartsWith("kinroll-contact-")) << line;
    EXPECT_THAT(line, testing::EndsWith("\tbook")) << line;
    // The name ends at the last tab. In "kinroll-contact-1\tANN\tbook" the name starts at 18 and
    // the last tab is at 21, which leaves the three letters of ANN.
    names.insert(line.substr(name, line.rfind('\t') - name));
    start = end + 1;
  }
  std::multiset<std::string> wanted;
  for (const Record& record : records) {
    // The records hold code page 437 bytes while khard prints UTF-8, so the wanted names are
    // converted before they are compared.
    wanted.insert(kinroll::model::bytes_to_utf8(kinroll::model::code_page_437(), record[0]));
  }
  EXPECT_EQ(names, wanted);
}

// The names of a folder's files and their contents.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename()] = read_file(entry.path());
  }
  return files;
}

// A folder as khard and vdirsyncer keep an address book: one card a record,
// named after its UID; the export mirrors the records there, and leaves
// every file it did not write as it is.
TEST_F(VcardTransfer, ExportToAFolderWritesACardARecordAndMirrorsOnlyItsOwn) {
  std::vector<Record> records = shapes();
  records.push_back(records.front());
  write_file(from_ / "kinroll.fls", stored(records));
  CommandResult exported = kinroll(from_.path(), {"--export", "book/"});
  ASSERT_EQ(exported.exit_status, 0) << exported.err;
  EXPECT_EQ(exported.out + exported.err, "");
  std::map<std::string, std::string> cards = files_in(from_ / "book");
  std::string together;
  for (const auto& [name, card] : cards) {
    std::size_t uid = card.find("UID:") + 4;
    EXPECT_EQ(name, card.substr(uid, card.find("\r\n", uid) - uid) + ".vcf");
    EXPECT_EQ(card.rfind("BEGIN:VCARD"), 0u) << name;
    together += card;
  }
  ASSERT_EQ(cards.size(), records.size());
  CommandResult whole = kinroll(from_.path(), {"--export"});
  EXPECT_EQ(together.size(), whole.out.size());

  const std::string ours_gone = cards.begin()->second;
  const std::map<std::string, std::string> others = {
      {"notes.txt", "not a card"},
      {"phone-7f3a.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Phone Only\r\nEND:VCARD\r\n"},
      // Named as this program names its cards, but another program's.
      {"kinroll-contact-0123456789abcdef.vcf",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//EN\r\nFN:Kept\r\nEND:VCARD\r\n"},
      // This program's card, under a name it would not give it.
      {"copy of ann.vcf", ours_gone},
  };
  for (const auto& [name, content] : others) write_file(from_ / "book" / name, content);
  // A card this program wrote of a record that is gone since.
  write_file(from_ / "book" / "kinroll-contact-00000000000000aa-3.vcf", ours_gone);
  fs::path unchanged = from_ / "book" / std::prev(cards.end())->first;
  struct stat before {};
  ASSERT_EQ(stat(unchanged.c_str(), &before), 0);

  records.erase(records.begin() + 1);
  write_file(from_ / "kinroll.fls", stored(records));
  CommandResult again = kinroll(from_.path(), {"--export", "book"});
  ASSERT_EQ(again.exit_status, 0) << again.err;
  std::map<std::string, std::string> after = files_in(from_ / "book");
  for (const auto& [name, content] : others) EXPECT_EQ(after[name], content) << name;
  for (const auto& [name, content] : others) after.erase(name);
  EXPECT_EQ(after.size(), records.size());
  for (const auto& [name, card] : after) EXPECT_EQ(cards.at(name), card) << name;
  struct stat now {};
  ASSERT_EQ(stat(unchanged.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, before.st_ino) << "an unchanged card was written again";
}

// An import of a folder reads its vCard files in name order as one import.
TEST_F(VcardTransfer, ImportOfAFolderReadsEveryCardFileAsOneImport) {
  std::vector<Record> records = shapes();
  records.push_back(records.front());
  write_file(from_ / "kinroll.fls", stored(records));
  ASSERT_EQ(kinroll(from_.path(), {"--export", "book/"}).exit_status, 0);
  write_file(from_ / "book" / "notes.txt", "not a card");
  write_file(from_ / "book" / ".hidden.vcf", "half a card");
  fs::create_directory(from_ / "book" / "inner.vcf");
  write_file(to_ / "kinroll.fls", kEmpty);
  CommandResult imported = kinroll(to_.path(), {"--import", (from_ / "book").string()});
  EXPECT_EQ(imported.exit_status, 0) << imported.err;
  EXPECT_EQ(imported.err, "kinroll: " + std::to_string(records.size()) + " cards read from " +
                              (from_ / "book").string() + ", " + std::to_string(records.size()) +
                              " added, 0 skipped\n");
  // In the order of the UIDs, which follow no order of the records: the
  // records as a set, each as the file stores it (no field here holds a line end).
  auto lines_of = [](const std::string& bytes) {
    std::multiset<std::string> lines;
    for (std::size_t at = bytes.find("\r\n") + 2; at < bytes.size();) {
      std::size_t end = at;
      for (int field = 0; field < 5; ++field) end = bytes.find("\r\n", end) + 2;
      lines.insert(bytes.substr(at, end - at));
      at = end;
    }
    return lines;
  };
  EXPECT_EQ(lines_of(read_file(to_ / "kinroll.fls")), lines_of(stored(records)));

  // One file that is no card refuses the whole folder, naming the file.
  write_file(from_ / "book" / "broken.vcf", "BEGIN:VCARD\r\nFN:Half\r\n");
  write_file(to_ / "kinroll.fls", kEmpty);
  CommandResult refused =
      kinroll(to_.path(), {"--import", "../" + from_.path().filename().string() + "/book/"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_THAT(refused.err,
              testing::EndsWith("book/broken.vcf: line 1: the card that begins here has no "
                                "END:VCARD; nothing was added\n"));
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), kEmpty);
}

TEST_F(VcardTransfer, ExportToAFileIsVersion3WithCrLfAndFoldedLines) {
  write_file(from_ / "kinroll.fls", stored({person("ANN LEE", "5/7/1960")}));
  CommandResult run = kinroll(from_.path(), {"--export", "ann.vcf"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  // The last word of the name becomes the family name, and "TOWN ST 12345" is split into town,
  // state and code in ADR while LABEL keeps it whole. 5/7/1960 is month first, so it becomes
  // 1960-05-07. The UID is compared literally, so it has to come out the same on every run and
  // can't be random or taken from the clock.
  EXPECT_EQ(
      read_file(from_ / "ann.vcf"),
      "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//KINROLL//Address book//EN\r\n"
      "UID:kinroll-contact-7e67ae388997e90e\r\nFN:ANN LEE\r\nN:LEE;ANN;;;\r\n"
      "ADR;TYPE=HOME:;;1 ELM ST;TOWN;ST;12345;\r\nLABEL;TYPE=HOME:1 ELM ST\\nTOWN ST 12345\r\n"
      "BDAY:1960-05-07\r\nTEL;TYPE=HOME,VOICE:555-0101\r\nEND:VCARD\r\n");
}

TEST_F(VcardTransfer, ExportRefusesToOverwriteADataFile) {
  write_file(from_ / "kinroll.fls", stored({person("ANN", "5/7/1960")}));
  // The leading "./" makes the argument differ from the plain file name, so comparing the two
  // texts would not be enough to refuse it.
  CommandResult run = kinroll(from_.path(), {"--export", "./kinroll.fls"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.err, StartsWith("kinroll: the export would replace kinroll.fls; usage: "));
  EXPECT_EQ(read_file(from_ / "kinroll.fls"), stored({person("ANN", "5/7/1960")}));
}

TEST_F(VcardTransfer, ExportRefusesTheNameOfADataFileNotWrittenYet) {
  write_file(from_ / "kinroll.fls", stored({person("ANN", "5/7/1960")}));
  // This file does not exist, so the refusal has to rest on the name; looking for an existing file
  // to protect would let the export through.
  CommandResult run = kinroll(from_.path(), {"--export", "kinroll.fl2"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.err, StartsWith("kinroll: the export would replace kinroll.fl2; usage: "));
  // The refusal must also come before the target is opened for writing, or an empty file would be
  // left here.
  EXPECT_FALSE(fs::exists(from_ / "kinroll.fl2"));
}

TEST_F(VcardTransfer, ExportsOfOtherProgramsAreAddedWithEveryChangeListed) {
  const std::vector<Record> on_file = {person("JOHN DOE", "5/7/1960")};
  write_file(to_ / "kinroll.fls", stored(on_file));
  CommandResult run =
      kinroll(to_.path(), {"--import", fs::path(KINROLL_FIXTURES) / "vcard/phone_2_1.vcf"});
  EXPECT_EQ(run.exit_status, 3);
  std::string source = (fs::path(KINROLL_FIXTURES) / "vcard/phone_2_1.vcf").string();
  // Code page 437 has ë and å but no ø, so the list shows just the ø in three fields. The second
  // card needs no change and gets no line. The source is named by the path as it was given.
  EXPECT_EQ(run.err, "kinroll: 2 cards read from " + source +
                         ", 2 added, 0 skipped\n"
                         "  Zoë Søndergård (line 1): name: ø -> o\n"
                         "  Zoë Søndergård (line 1): street address: ø -> o\n"
                         "  Zoë Søndergård (line 1): city-state-zip: ø -> o\n");
  std::vector<Record> expected = on_file;
  // The new records go after those on file, in the order of the cards.
  expected.push_back(
      {"Zo\x89 Sonderg\x86rd", "Norregade 12", "Kobenhavn 1165", "5/7/1960", "+45 33 12 34 56"});
  expected.push_back({"Chidi Okafor", "", "", "", "555-0142"});
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored(expected));
}

TEST_F(VcardTransfer, EveryFixtureImportsIntoAnEmptyFile) {
  for (const char* name :
       {"phone_2_1.vcf", "phone_3_0.vcf", "webmail_3_0.vcf", "desktop_2_1.vcf", "desktop_4_0.vcf",
        "cyrillic_windows_1251.vcf", "polish_windows_1250_qp.vcf", "koi8_r.vcf", "glyphs.vcf",
        "same_person_twice.vcf", "note_control_byte.vcf", "base64_name.vcf", "fax_before_voice.vcf",
        "nfd_name.vcf"}) {
    // Reset for each fixture, so that the last check below shows this fixture added something.
    write_file(to_ / "kinroll.fls", kEmpty);
    CommandResult run = kinroll(to_.path(), {"--import", "-"}, fixture(name));
    // Either status will do, as some fixtures hold letters the code page lacks. Status 1 would
    // mean that nothing was added.
    EXPECT_THAT(run.exit_status, testing::AnyOf(0, 3)) << name << "\n" << run.err;
    EXPECT_THAT(run.err, StartsWith("kinroll: ")) << name;
    EXPECT_NE(read_file(to_ / "kinroll.fls"), kEmpty) << name;
  }
}

TEST_F(VcardTransfer, TheCodePageChosenKeepsItsLetters) {
  write_file(to_ / "kinroll.fls", kEmpty);
  // The card has a name and nothing else, so the file expected below has the name line and four
  // empty ones.
  std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Łukasz Żółkiewski\r\nEND:VCARD\r\n";
  CommandResult run = kinroll(to_.path(), {"--import", "-"}, card, 0, {"KINROLL_CODEPAGE=852"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Code page 852: Ł 157, Ż 189, ó 162, ł 136.
  EXPECT_EQ(read_file(to_ / "kinroll.fls"),
            " 1 \r\n\x9dukasz \xbd\xa2\x88kiewski\r\n\r\n\r\n\r\n\r\n");
  // The record file does not say which code page its bytes are in, so the export needs the same
  // setting to turn them back into these letters.
  CommandResult exported = kinroll(to_.path(), {"--export"}, "", 0, {"KINROLL_CODEPAGE=852"});
  EXPECT_THAT(exported.out, HasSubstr("FN:Łukasz Żółkiewski\r\n"));
}

// The program reads a card's character set through the C library, and a
// glyph that would act on the screen never reaches the record file.
TEST_F(VcardTransfer, CharacterSetsAndControlGlyphsThroughTheProgram) {
  write_file(to_ / "kinroll.fls", kEmpty);
  CommandResult russian =
      kinroll(to_.path(), {"--import", "-"}, fixture("cyrillic_windows_1251.vcf"), 0,
              {"KINROLL_CODEPAGE=866"});
  EXPECT_EQ(russian.exit_status, 0) << russian.err;
  // Code page 866: И 136, в 162, а 160, н 173, Ж 134, у 227, к 170, о 174.
  EXPECT_THAT(read_file(to_ / "kinroll.fls"),
              StartsWith(" 1 \r\n\x88\xa2\xa0\xad \x86\xe3\xaa\xae\xa2\r\n"));
  // Emptied again, since the Russian record would otherwise stay in front of the one compared
  // below.
  write_file(to_ / "kinroll.fls", kEmpty);
  CommandResult glyphs = kinroll(to_.path(), {"--import", "-"}, fixture("glyphs.vcf"));
  EXPECT_EQ(glyphs.exit_status, 3);
  // Code page 437 draws ♪ at 13 and • at 7, which are also carriage return and bell. Stored as
  // they are, the first would look like part of a line end in the file and the second would sound
  // on the screen.
  EXPECT_THAT(glyphs.err, HasSubstr("(line 1): name: ♪ -> ?, • -> *\n"));
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored({{"DJ ? Mix * Master", "Flat 2 * 10 High St",
                                                     "Leeds LS1 1AA", "", "? 0113 496 0000"}}));
}

TEST_F(VcardTransfer, DuplicatesAndCardsBeyondTheLimitAreListedAndNothingIsHalfAdded) {
  // Three below the limit of 1111, so exactly three more cards fit.
  std::vector<Record> on_file = many_records(1108);
  write_file(to_ / "kinroll.fls", stored(on_file));
  auto card = [](const std::string& name, const std::string& bday, const std::string& tel) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nBDAY:" + bday + "\r\nTEL:" + tel +
           "\r\nEND:VCARD\r\n";
  };
  const Record& first = on_file.front();
  // The cards below write this birth date out by hand. If the generated record had another, the
  // first card would no longer be a duplicate and the test would fail for the wrong reason.
  ASSERT_EQ(first[3], "1/1/1901");
  // The first record again, with its address; then the same person at work.
  std::string cards = "BEGIN:VCARD\r\nFN:" + first[0] + "\r\nADR:;;" + first[1] +
                      ";SPRINGFIELD;IL;62701;\r\nBDAY:1901-01-01\r\nTEL:" + first[4] +
                      "\r\nEND:VCARD\r\n" + card(first[0], "1901-01-01", "555-9999") +
                      card("NEW ONE", "1970-01-01", "1") + card("NEW ONE", "1970-01-01", "1") +
                      "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n" + card("NEW TWO", "--0202", "2") +
                      card("NEW THREE", "1980-03-03", "3");
  CommandResult run = kinroll(to_.path(), {"--import", "-"}, cards);
  EXPECT_EQ(run.exit_status, 3);
  EXPECT_EQ(run.err,
            "kinroll: 7 cards read from standard input, 3 added, 4 skipped\n"
            "  PERSON NUMBER 0001 (line 1): skipped, a record with the same five fields is on "
            "file\n"
            "  NEW ONE (line 19): skipped, a record with the same five fields is on file\n"
            "  (no name) (line 25): skipped, the card has no name\n"
            "  NEW THREE (line 34): not added, the record file holds 1111 records, as many as it "
            "can\n");
  std::vector<Record> expected = on_file;
  // The same name and birth date as the first record, but no address and another telephone, so it
  // is a record of its own.
  expected.push_back({first[0], "", "", "1/1/1901", "555-9999"});
  expected.push_back({"NEW ONE", "", "", "1/1/1970", "1"});
  expected.push_back({"NEW TWO", "", "", "2/2", "2"});
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored(expected));
}

TEST_F(VcardTransfer, NothingAddedIsStatusOneAndLeavesTheFile) {
  write_file(to_ / "kinroll.fls", stored({person("ANN", "5/7/1960")}));
  // The date has no dashes and the address is in parts, yet once converted all five fields equal
  // those of the record on file. The comparison must therefore be made on the converted fields and
  // not on the card's text.
  CommandResult run = kinroll(to_.path(), {"--import", "-"},
                              "BEGIN:VCARD\r\nFN:ANN\r\nADR:;;1 ELM ST;TOWN;ST;12345;\r\n"
                              "BDAY:19600507\r\nTEL:555-0101\r\nEND:VCARD\r\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored({person("ANN", "5/7/1960")}));
}

struct Malformed {
  const char* name;
  std::string input;
  std::size_t filler;
  std::string message;
};

// Googletest finds this through the namespace of Malformed, so it has to stay beside the type.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }

// The parameter is added to the existing fixture through the interface class; TestWithParam would
// bring in testing::Test a second time.
class MalformedFiles : public VcardTransfer, public testing::WithParamInterface<Malformed> {};

TEST_P(MalformedFiles, AreRefusedWithTheLineAndAddNothing) {
  const std::string records = stored({person("ANN", "5/7/1960")});
  write_file(to_ / "kinroll.fls", records);
  CommandResult run = kinroll(to_.path(), {"--import", "-"}, GetParam().input, GetParam().filler);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "kinroll: standard input: " + GetParam().message + "; nothing was added\n");
  // In two of the inputs a complete card comes before the fault. It must not be added either: a
  // file is taken whole or not at all.
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), records);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedFiles,
    testing::Values(
        Malformed{"NotVcard", "name,phone\nAnn,555\n", 0,
                  "line 1: not a vCard file (BEGIN:VCARD expected)"},
        Malformed{"CardWithoutEnd", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\n",
                  0, "line 4: the card that begins here has no END:VCARD"},
        Malformed{"BinaryData",
                  "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n" + std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                  0, "line 4: binary data, not text"},
        Malformed{"HundredMegabyteLine", "BEGIN:VCARD\r\nNOTE:", 100u << 20,
                  "line 2: a line longer than 8 MiB"},
        Malformed{"Empty", "", 0, "line 1: no card in the file"}));

TEST_F(VcardTransfer, AMissingSourceOrRecordFileIsOneLine) {
  write_file(to_ / "kinroll.fls", kEmpty);
  CommandResult missing_source = kinroll(to_.path(), {"--import", "nowhere.vcf"});
  EXPECT_EQ(missing_source.exit_status, 1);
  EXPECT_EQ(missing_source.err, "kinroll: nowhere.vcf: File not found; nothing was added\n");
  // A missing folder in the path is reported in other words than a missing file.
  CommandResult missing_folder = kinroll(to_.path(), {"--import", "nowhere/a.vcf"});
  EXPECT_EQ(missing_folder.exit_status, 1);
  EXPECT_EQ(missing_folder.err, "kinroll: nowhere/a.vcf: Path not found; nothing was added\n");
  fs::remove(to_ / "kinroll.fls");
  // The source exists this time, so the failure can only be about the record file.
  write_file(to_ / "a.vcf", fixture("phone_3_0.vcf"));
  CommandResult no_records = kinroll(to_.path(), {"--import", "a.vcf"});
  EXPECT_EQ(no_records.exit_status, 1);
  EXPECT_THAT(no_records.err, OneReport("File not found"));
  // An import does not start a new record file when there is none.
  EXPECT_FALSE(fs::exists(to_ / "kinroll.fls"));
  CommandResult no_export = kinroll(to_.path(), {"--export"});
  EXPECT_EQ(no_export.exit_status, 1);
  EXPECT_THAT(no_export.err, OneReport("File not found"));
  EXPECT_EQ(no_export.out, "");
}

// The process that holds the file open, found by its descriptors as fuser
// finds it, once one does; none when `ended` comes first.
std::optional<pid_t> holder_of(const fs::path& file, const std::atomic<bool>& ended) {
  while (!ended) {
    for (const auto& process : fs::directory_iterator("/proc")) {
      std::error_code error;
      for (const auto& fd : fs::directory_iterator(process.path() / "fd", error)) {
        if (fs::read_symlink(fd.path(), error) == file) {
          return std::stoi(process.path().filename().string());
        }
      }
    }
    std::this_thread::yield();
  }
  return std::nullopt;
}

// Whether the process sleeps (waits for an event) or has ended.
bool asleep_or_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  char state = line.at(line.rfind(')') + 2);
  return state == 'S' || state == 'Z';
}

// A named pipe is read as cat reads it: its writer may come well after the
// import has opened it and found nothing there yet.
TEST_F(VcardTransfer, ANamedPipeIsReadOnceItsWriterComes) {
  write_file(to_ / "kinroll.fls", kEmpty);
  fs::path pipe = to_ / "in.fifo";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  CommandResult run;
  std::atomic<bool> ended = false;
  std::thread import([&] {
    run = kinroll(to_.path(), {"--import", "in.fifo"});
    ended = true;
  });
  if (std::optional<pid_t> reader = holder_of(pipe, ended)) {
    while (!asleep_or_gone(*reader)) std::this_thread::yield();
  }
  int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nTEL:555\r\nEND:VCARD\r\n";
    EXPECT_EQ(write(writer, card.data(), card.size()), static_cast<ssize_t>(card.size()));
    close(writer);
  }
  import.join();
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "kinroll: 1 card read from in.fifo, 1 added, 0 skipped\n");
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), stored({{"Ann Lee", "", "", "", "555"}}));
}

TEST_F(VcardTransfer, ALockedFolderIsRefusedNamingItsHolderAndTheFileStays) {
  const std::string records = stored({person("ANN", "5/7/1960")});
  write_file(to_ / "kinroll.fls", records);
  write_file(to_ / "a.vcf", fixture("phone_3_0.vcf"));
  // Another program of the folder holds the records' lock.
  int folder = open((to_ / ".kinroll.fls.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  CommandResult run = kinroll(to_.path(), {"--import", "a.vcf"});
  EXPECT_EQ(run.exit_status, 1);
  // The holder is this test, by the name the kernel keeps for it (at most 15 letters).
  std::string holder = std::string(program_invocation_short_name).substr(0, 15);
  EXPECT_THAT(run.err,
              ReportThenLine("Permission denied", "kinroll: kinroll.fls is in use by " + holder +
                                                      " (pid " + std::to_string(getpid()) + ")"));
  EXPECT_EQ(read_file(to_ / "kinroll.fls"), records);
  // An export changes nothing, so it goes ahead.
  CommandResult exported = kinroll(to_.path(), {"--export", "out.vcf"});
  EXPECT_EQ(exported.exit_status, 0) << exported.err;
  close(folder);
}

TEST_F(VcardTransfer, AFullDiskIsOneLineAndTheFileStays) {
  testing_support::Mount mount("kinroll-vcard", "tmpfs", 0, "mode=0755,size=1m");
  // Mounting needs rights that not every machine gives the tests, so the test is skipped with the
  // reason where it can't be done.
  if (!mount.mounted()) GTEST_SKIP() << mount.why_not();
  const std::string records = stored({person("ANN", "5/7/1960")});
  write_file(mount.file("kinroll.fls"), records);
  std::string cards;
  for (const Record& record : many_records(1000)) {
    cards += "BEGIN:VCARD\r\nFN:" + record[0] + "\r\nTEL:" + record[4] + "\r\nEND:VCARD\r\n";
  }
  // Filled after the record file is written, so that file has its room. The cards arrive on
  // standard input and take none; a thousand names of 18 letters with their line ends are already
  // 20,000 bytes, far more than the 4096 left.
  testing_support::fill_leaving(mount.path(), 4096);
  CommandResult run = kinroll(mount.path(), {"--import", "-"}, cards);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, OneReport("Disk full"));
  // The old records survive a write that ran out of room, so the new contents can't have been
  // written straight over them.
  EXPECT_EQ(read_file(mount.file("kinroll.fls")), records);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(mount.path())) {
    left.push_back(entry.path().filename());
  }
  // A directory iterator gives no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  // No half-written file may stay behind. The lock file is expected to remain after the program
  // ends.
  EXPECT_EQ(left, (std::vector<std::string>{".kinroll.fls.lock", "filler", "kinroll.fls"}));
}

}  // namespace
}  // namespace e2e
