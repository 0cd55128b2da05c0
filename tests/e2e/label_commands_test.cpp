// kinroll --labels, --return-labels and --envelopes run as a shell runs them,
// the PDFs read back with pdfinfo and pdftotext -bbox: every word on the
// label of its own record, on every sheet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "model/label_sheet.h"
#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/private_scheduler.h"

namespace kinroll::model {
// Runs the program in a temporary folder with known data files, then measures where the words of
// the resulting PDF stand against the label geometry of the model. The fixture writes the records
// and remembers them, a run leaves its exit status and messages in a CommandResult and its PDF in
// out.pdf or on standard output, and the checks map a word's page and position back to a record.
// Records must be written before a test asks whether the folder is untouched, since that check
// compares with the remembered ones. The last test draws a sheet over its label outlines and
// compares the picture with the one in docs. This printer stands in the namespace of LabelSheet
// because gtest finds it by argument-dependent lookup.
void PrintTo(const LabelSheet& sheet, std::ostream* out) { *out << sheet.code; }
}  // namespace kinroll::model

namespace e2e {
namespace {

namespace fs = std::filesystem;
using kinroll::model::LabelSheet;

// pdftotext writes six decimals of the positions the page gives with two.
constexpr double kTolerance = 0.05;

// A record whose every word names it: "P7" begins its name.
Record tagged(int number, std::size_t name_length = 0, std::size_t street_length = 0) {
  // The number goes into the name, the street and the town alike, so a line printed on a
  // neighbour's label is noticed whichever of the three it is.
  std::string tag = std::to_string(number);
  std::string name = "P" + tag + " NAME" + tag;
  std::string street = tag + " ELM ST";
  // Grows a field to the length asked, with a space wherever the size reaches a multiple of nine,
  // so filler comes in runs of at most eight letters and the field still breaks into words. A
  // length of 0, or one the field already has, leaves it as it is.
  auto pad = [&](std::string field, std::size_t length, char filler) {
    while (field.size() < length) field += field.size() % 9 == 0 ? ' ' : filler;
    return field;
  };
  return {pad(name, name_length, 'N'), pad(street, street_length, 'S'), "TOWN" + tag + " ST 12345",
          "1/1/1950", "555-0100"};
}

// Joins the three fields a label shows. Birth date and phone stay out, so a label that printed
// 555-0100 would fail the check in every_word_on_its_label.
std::string address_of(const Record& record) {
  return record[0] + " " + record[1] + " " + record[2];
}

// The words of every page of the PDF.
std::vector<testing_support::TextBox> words_in(const std::string& pdf) {
  std::string why_not;
  std::vector<testing_support::TextBox> words = testing_support::text_boxes(pdf, why_not);
  EXPECT_EQ(why_not, "");
  return words;
}

// Both boxes are measured from the top left corner with y growing downwards, and the word must lie
// within all four edges. A word that straddles two labels is therefore inside neither.
bool inside(const testing_support::TextBox& word, const kinroll::model::Box& box) {
  return word.x_min >= box.left - kTolerance && word.x_max <= box.right() + kTolerance &&
         word.y_min >= box.top - kTolerance && word.y_max <= box.bottom() + kTolerance;
}

// Where the words of a sheet's PDF stand: the label each lies in whole, by
// page and index, and whose record's words they are, the labels filled in
// order from `skip`.
testing::AssertionResult every_word_on_its_label(const std::string& pdf, const LabelSheet& sheet,
                                                 const std::vector<Record>& records, int skip) {
  std::string why_not;
  std::vector<testing_support::TextBox> words = testing_support::text_boxes(pdf, why_not);
  if (!why_not.empty()) return testing::AssertionFailure() << why_not;
  // Collects the records that had at least one word on their label. The loop only judges words
  // that were printed, so without this set a record left out altogether would go unnoticed.
  std::set<std::size_t> labelled;
  for (const testing_support::TextBox& word : words) {
    // The index ends equal to the number of labels when no label holds the whole word, which is
    // the failure tested next.
    int index = 0;
    while (index < sheet.labels() && !inside(word, sheet.label(index))) ++index;
    if (index == sheet.labels()) {
      return testing::AssertionFailure()
             << "'" << word.word << "' on page " << word.page << " at " << word.x_min << ","
             << word.y_min << " lies on no label whole";
    }
    // Turns page and label into a position in the records. With 30 labels and 2 skipped, label 1
    // of page 2 gives 30 + 1 - 2 = 29, the thirtieth record. The result is signed because a word
    // on a skipped label gives a negative number.
    long slot = (word.page - 1) * sheet.labels() + index - skip;
    // Below zero the word stands on a label that had to stay free; at the size or above it stands
    // behind the last record. Both must be caught before the slot is used as an index.
    if (slot < 0 || slot >= static_cast<long>(records.size())) {
      return testing::AssertionFailure() << "'" << word.word << "' on label " << index
                                         << " of page " << word.page << ", which is no record's";
    }
    // A substring is enough, so a word that the program cut short still counts as its record's
    // own.
    if (address_of(records[slot]).find(word.word) == std::string::npos) {
      return testing::AssertionFailure() << "'" << word.word << "' on the label of record "
                                         << slot + 1 << ": " << address_of(records[slot]);
    }
    labelled.insert(static_cast<std::size_t>(slot));
  }
  if (labelled.size() != records.size()) {
    return testing::AssertionFailure()
           << labelled.size() << " of " << records.size() << " records have words on a label";
  }
  return testing::AssertionSuccess();
}

// The fixture of these tests: gtest builds a new one for each test, so each starts in a fresh
// folder with a return address and no records.
class LabelCommands : public testing::Test {
 protected:
  void SetUp() override {
    write_file(folder_ / "kinroll.fl2", "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
  }

  void write_records(const std::vector<Record>& records) {
    // Kept for expect_folder_untouched, which encodes the records again and compares the bytes.
    records_ = records;
    write_file(folder_ / "kinroll.fls", record_file(records));
  }

  // The paper is set by default, so that the default sheet does not hang on the locale of the
  // machine. A caller that passes its own list replaces that setting and does not add to it.
  CommandResult kinroll(std::vector<std::string> arguments,
                        std::vector<std::string> environment = {"PAPERSIZE=letter"}) {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = std::move(arguments);
    launch.environment = std::move(environment);
    launch.directory = folder_.path();
    // The clock is fixed because --upcoming counts from today; the expected birthdays hold for 5
    // May only.
    launch.fake_time = "2026-05-05 10:00:00";
    return run_command(launch);
  }

  std::string output() const { return read_file(folder_ / "out.pdf"); }

  // The data files as written, and nothing else in the folder but `also`.
  void expect_folder_untouched(const std::set<std::string>& also = {}) {
    EXPECT_EQ(read_file(folder_ / "kinroll.fls"), record_file(records_));
    std::set<std::string> names = also;
    names.insert({"kinroll.fls", "kinroll.fl2"});
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path())) {
      found.insert(entry.path().filename().string());
    }
    // The sets must be equal, so a name in `also` has to exist, and a temporary file left behind
    // fails the test as well.
    EXPECT_EQ(found, names);
  }

  // The tags ("P7") on the labels of the sheet, label by label.
  std::vector<std::string> names_on_labels(const LabelSheet& sheet) {
    // The key is page, then label index, so walking the map gives the names in the order the
    // labels are filled, whatever the order of the words in the PDF.
    std::map<std::pair<int, int>, std::string> by_label;
    for (const testing_support::TextBox& word : words_in(output())) {
      // Only tags of two characters are taken, so tests that use this must number their records 1
      // to 9: P10 would be passed over. Another two-letter word that begins with P, such as PO,
      // would be taken for a tag.
      if (word.word.size() != 2 || word.word[0] != 'P') continue;
      for (int index = 0; index < sheet.labels(); ++index) {
        if (inside(word, sheet.label(index))) by_label[{word.page, index}] = word.word;
      }
    }
    std::vector<std::string> names;
    for (const auto& [label, name] : by_label) names.push_back(name);
    return names;
  }

  TempDirectory folder_;
  std::vector<Record> records_;
};

// Takes WithParamInterface and not TestWithParam, since LabelCommands already is a testing::Test
// and a second such base would be ambiguous.
class EverySheet : public LabelCommands, public testing::WithParamInterface<LabelSheet> {};

// More records than a sheet holds, from the third label on, with fields as
// long as an answer can be: every word on its record's label, and the cut
// lines listed.
TEST_P(EverySheet, RecordsFillMoreThanOnePageAndEveryWordLiesOnItsOwnLabel) {
  const LabelSheet& sheet = GetParam();
  std::vector<Record> records;
  for (int number = 1; number <= sheet.labels(); ++number) {
    // The remainders vary the lengths separately: names are padded to 0, 12, 24, 36 or 48
    // characters and streets to 0 up to 54 in steps of nine. Record 9 gets a name of 48 and a
    // street of 18.
    records.push_back(tagged(number, number % 5 * 12, number % 7 * 9));
  }
  // One record more than the sheet has labels. With two labels skipped, a sheet of 30 needs 33
  // places and so a second page, and the 255 characters make sure that a line is cut.
  records.push_back(tagged(sheet.labels() + 1, 255, 255));
  write_records(records);

  CommandResult result = kinroll(
      {"--labels", "--sheet", std::string(sheet.code), "--skip", "2", "--output", "out.pdf"});
  std::string whose = "kinroll: record " + std::to_string(records.size()) + " (P";
  // Status 3 tells that the PDF was written but lines in it were cut, so the file is still read
  // and checked below.
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_NE(result.err.find(whose), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("): name cut to "), std::string::npos) << result.err;

  testing_support::PrintedPage page = testing_support::read_printed_page(output());
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_EQ(page.pages, 2);
  EXPECT_NEAR(page.width, sheet.paper.size.width, 0.01);
  EXPECT_NEAR(page.height, sheet.paper.size.height, 0.01);
  EXPECT_TRUE(every_word_on_its_label(output(), sheet, records, 2));
  expect_folder_untouched({"out.pdf"});
}

// Begin and end come from two separate calls, which works only while label_sheets() gives the same
// range both times.
std::vector<LabelSheet> all_sheets() {
  return {kinroll::model::label_sheets().begin(), kinroll::model::label_sheets().end()};
}

INSTANTIATE_TEST_SUITE_P(Sheets, EverySheet, testing::ValuesIn(all_sheets()));

TEST_F(LabelCommands, RecordsAreChosenAsRecallAndUpcomingChooseThem) {
  // Puts a name and a birth date of the test's choice into a tagged record. The name has to carry
  // the tag itself, because names_on_labels looks for it there.
  auto named = [](std::string name, std::string birth_date, int number) {
    Record record = tagged(number);
    record[0] = std::move(name);
    record[3] = std::move(birth_date);
    return record;
  };
  write_records({named("SMITH JOHN P1", "5/10/1950", 1), named("smith jane P2", "5/1", 2),
                 named("SMITHERS ANN P3", "5/7/60", 3), named("JONES AMY P4", "5/6", 4),
                 named("SMIT P5", "12/1", 5)});
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> labels;  // the tag of each name, label by label
  };
  // Names match by their beginning and by case: SMITH finds SMITHERS but neither "smith jane" nor
  // SMIT. Dates match as text too, so 5/1 also finds 5/10/1950. An empty name chooses everybody,
  // and --upcoming orders by the next birthday, not by place in the file.
  const Case cases[] = {
      {{}, {"P1", "P2", "P3", "P4", "P5"}},
      {{"--name", "SMITH"}, {"P1", "P3"}},
      {{"--name=smith"}, {"P2"}},
      {{"--name", ""}, {"P1", "P2", "P3", "P4", "P5"}},
      {{"--date", "5/1"}, {"P1", "P2"}},
      {{"--date=5/"}, {"P1", "P2", "P3", "P4"}},
      // On 5 May: 5/6 tomorrow, then 5/7 and 5/10; 5/1 is a year away.
      {{"--upcoming", "3"}, {"P4", "P3"}},
      {{"--upcoming=30"}, {"P4", "P3", "P1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--labels", "--output", "out.pdf"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    CommandResult result = kinroll(arguments);
    std::string what = c.options.empty() ? "all" : c.options[0];
    ASSERT_EQ(result.exit_status, 0) << what << ": " << result.err;
    // No --sheet is given, so this relies on 5160 being the default for Letter paper. Each run
    // replaces the out.pdf of the one before.
    EXPECT_EQ(names_on_labels(*kinroll::model::label_sheet("5160")), c.labels) << what;
  }
  expect_folder_untouched({"out.pdf"});
}

// --from counts among the records chosen, and its record takes the first
// label that --skip leaves free.
TEST_F(LabelCommands, FromBeginsAtTheNthChosenRecordOnTheFirstFreeLabel) {
  std::vector<Record> records;
  for (int number = 1; number <= 12; ++number) records.push_back(tagged(number));
  write_records(records);
  const LabelSheet& sheet = *kinroll::model::label_sheet("5160");
  // The prefix P1 also matches P10, P11 and P12. Starting from the second of those four leaves
  // records[9] to records[11], which go on the labels with index 4, 5 and 6.
  CommandResult result = kinroll({"--labels", "--name", "P1", "--from", "2", "--skip", "4",
                                  "--sheet", "5160", "--output", "out.pdf"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  // P1, P10, P11 and P12 are chosen; from the second on.
  EXPECT_TRUE(every_word_on_its_label(output(), sheet, {records[9], records[10], records[11]}, 4));

  CommandResult beyond = kinroll({"--labels", "--name", "P1", "--from", "5", "--output", "x.pdf"});
  EXPECT_EQ(beyond.exit_status, 1);
  EXPECT_EQ(beyond.err, "kinroll: --from 5: only 4 records are chosen\n");
  expect_folder_untouched({"out.pdf"});
}

TEST_F(LabelCommands, ASelectionOfNoRecordEndsWithOneLineAndStatusOne) {
  write_records({tagged(1), tagged(2)});
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // The p1 case finds nobody although P1 is there, since names are compared by case. Each line
  // quotes the selection as it was typed.
  const Case cases[] = {
      {{"--labels", "--name", "ZED"}, "kinroll: no record's name begins with \"ZED\"\n"},
      {{"--labels", "--date", "13/"}, "kinroll: no record's birth date begins with \"13/\"\n"},
      {{"--envelopes", "--upcoming", "3"}, "kinroll: no birthday in the next 3 days\n"},
      {{"--envelopes", "--name", "p1"}, "kinroll: no record's name begins with \"p1\"\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", "out.pdf"});
    CommandResult result = kinroll(arguments);
    EXPECT_EQ(result.exit_status, 1) << c.line;
    EXPECT_EQ(result.err, c.line);
    EXPECT_EQ(result.out, "");
  }
  expect_folder_untouched();
}

TEST_F(LabelCommands, BadOptionsGiveTheUsageAndStatusTwoAndWriteNothing) {
  write_records({tagged(1)});
  // Among the cases are a skip that leaves no label free (30 on the default sheet of 3 x 10),
  // options that belong to another command, an option given twice, and an output that would
  // overwrite one of the data files.
  const std::vector<std::string> cases[] = {
      {"--labels", "--sheet", "L9999"},
      {"--labels", "--skip", "30"},
      {"--labels", "--sheet", "L7173", "--skip", "10"},
      {"--labels", "--skip", "-1"},
      {"--labels", "--name", "A", "--date", "1/"},
      {"--labels", "--free-matter"},
      {"--labels", "--output", "kinroll.fls"},
      {"--labels", "--output", "kinroll.fl2"},
      {"--labels", "--output"},
      {"--labels", "--upcoming", "367"},
      {"--return-labels", "--name", "A"},
      {"--envelopes", "--sheet", "5160"},
      {"--envelopes", "--output", "kinroll.fls"},
      {"--envelopes", "--output", "out.pdf", "--output", "x.pdf"},
      {"--labels=5160"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    CommandResult result = kinroll(arguments);
    std::string what = arguments.back();
    EXPECT_EQ(result.exit_status, 2) << what;
    EXPECT_NE(result.err.find("usage: kinroll"), std::string::npos) << result.err;
    // Exactly one newline means that the whole usage message is a single line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  expect_folder_untouched();
}

TEST_F(LabelCommands, SheetListNamesEverySheetWithItsSize) {
  // No records were written here, so the list has to work without kinroll.fls.
  CommandResult result = kinroll({"--labels", "--sheet", "list"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.err, "");
  for (const LabelSheet& sheet : kinroll::model::label_sheets()) {
    // The space after the code keeps a code from being found as the mere beginning of a longer
    // one.
    EXPECT_NE(result.out.find(std::string(sheet.code) + " "), std::string::npos) << sheet.code;
    EXPECT_NE(result.out.find(std::string(sheet.label_size)), std::string::npos);
  }
  EXPECT_NE(result.out.find("5160   Letter   3 x 10  2-5/8 x 1 in"), std::string::npos)
      << result.out;
  EXPECT_EQ(kinroll({"--return-labels", "--sheet=list"}).out, result.out);
}

TEST_F(LabelCommands, TheDefaultSheetFollowsThePaperAndDashIsStandardOutput) {
  write_records({tagged(1)});
  struct Case {
    std::string setting;
    double width, height;
  };
  // Sizes are in points, 72 to the inch: 612 x 792 is Letter, 595.28 x 841.89 is A4. The last two
  // cases set no PAPERSIZE, so the paper has to come from the country in LANG.
  for (const Case& c :
       {Case{"PAPERSIZE=letter", 612, 792}, Case{"PAPERSIZE=a4", 595.28, 841.89},
        Case{"LANG=en_US.UTF-8", 612, 792}, Case{"LANG=de_DE.UTF-8", 595.28, 841.89}}) {
    CommandResult result = kinroll({"--labels", "--output", "-"}, {c.setting});
    EXPECT_EQ(result.exit_status, 0) << c.setting;
    testing_support::PrintedPage page = testing_support::read_printed_page(result.out);
    EXPECT_NEAR(page.width, c.width, 0.01) << c.setting;
    EXPECT_NEAR(page.height, c.height, 0.01) << c.setting;
  }
  // With nothing named in the call, this also fails if a file called "-" was created.
  expect_folder_untouched();
}

TEST_F(LabelCommands, ALineTooLongEvenCondensedIsCutAndListedWithItsRecord) {
  // The street "2 ELM ST" is padded with S to 60 characters, with spaces at positions 9, 18, 27,
  // 36 and so on, counted from 0.
  Record long_street = tagged(2, 0, 60);
  write_records({tagged(1), long_street});
  CommandResult result = kinroll({"--labels", "--sheet", "5160", "--output", "out.pdf"});
  EXPECT_EQ(result.exit_status, 3);
  EXPECT_EQ(result.err, "kinroll: record 2 (P2 NAME2): street address cut to 42 characters\n");
  std::string shown;
  for (const testing_support::TextBox& word : words_in(output())) {
    shown += word.word + " ";
  }
  // The first 42 characters end in a run of five S. The search for 43 below would need a sixth, so
  // the two together pin the cut to the exact character. Trailing spaces are trimmed because
  // pdftotext reports words only.
  std::string kept = long_street[1].substr(0, 42);
  EXPECT_NE(shown.find(kept.substr(0, kept.find_last_not_of(' ') + 1)), std::string::npos) << shown;
  EXPECT_EQ(shown.find(long_street[1].substr(0, 43)), std::string::npos) << shown;
}

TEST_F(LabelCommands, ReturnLabelsFillTheSheetBehindTheSkippedOnes) {
  // This record must appear nowhere: its words are not in the owner's address, so one of them on a
  // label would fail the check.
  write_records({tagged(1)});
  const LabelSheet& sheet = *kinroll::model::label_sheet("L7163");
  // All entries are alike, so the check here is mainly one of count: 14 labels must carry words,
  // and after the skip the last 10, with the first four empty.
  std::vector<Record> own(14, Record{"ANN OWNER", "7 HOME ST", "MYTOWN ST 11111", "", ""});
  ASSERT_EQ(kinroll({"--return-labels", "--sheet", "L7163", "--output", "out.pdf"}).exit_status, 0);
  EXPECT_TRUE(every_word_on_its_label(output(), sheet, own, 0));
  own.resize(10);
  ASSERT_EQ(
      kinroll({"--return-labels", "--sheet=7163", "--skip=4", "--output=out.pdf"}).exit_status, 0);
  EXPECT_TRUE(every_word_on_its_label(output(), sheet, own, 4));
  EXPECT_EQ(testing_support::read_printed_page(output()).pages, 1);

  // Without the return address the command fails with status 1. Only the start and the end of the
  // message are compared; what stands between is left open.
  fs::remove(folder_ / "kinroll.fl2");
  CommandResult missing = kinroll({"--return-labels", "--output", "out.pdf"});
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_THAT(missing.err, testing::StartsWith("File not found in module KINROLL  at address "));
  EXPECT_THAT(missing.err, testing::EndsWith("; 'ownlabel' makes one there\n"));
}

// A page of the sheet's paper with each label's outline, to lay under a
// printed sheet in a picture: the labels as they are cut on the sheet.
std::string outlines_of(const LabelSheet& sheet) {
  // Sets a light grey stroke and a thin line for all the rectangles that follow.
  std::string drawing = "0.75 G 0.5 w\n";
  for (int index = 0; index < sheet.labels(); ++index) {
    kinroll::model::Box box = sheet.label(index);
    // A PDF page has its origin at the bottom left, while the label boxes count from the top. The
    // lower edge is therefore the paper height less bottom().
    drawing += std::to_string(box.left) + " " +
               std::to_string(sheet.paper.size.height - box.bottom()) + " " +
               std::to_string(box.width) + " " + std::to_string(box.height) + " re S\n";
  }
  // The position in this list is the object number, starting at 1, and the references "2 0 R", "3
  // 0 R" and "4 0 R" depend on it. Another object would also change the 5 in the table head and in
  // the trailer, which counts the free entry 0.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(sheet.paper.size.width) +
          " " + std::to_string(sheet.paper.size.height) + "] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "endstream",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t id = 1; id <= objects.size(); ++id) {
    // The offset must be taken before the object is appended, since the table gives the byte at
    // which each object begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(id) + " 0 obj\n" + objects[id - 1] + "\nendobj\n";
  }
  std::size_t table = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // An entry of the table has to be exactly 20 bytes: ten digits, a space, five digits, a space,
    // the n, a space and the newline. With the closing zero, 21 of the 24 bytes are used.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  return pdf + "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(table) +
         "\n%%EOF\n";
}

// The picture of docs/ and the README: a sheet as it is printed, on its labels.
TEST_F(LabelCommands, ThePictureOfASheetIsTheRealOutput) {
  // The hex escapes end only because R and L are no hex digits; a name whose next letter is A to F
  // would need the literal split there.
  write_records({
      {"ANN EXAMPLE", "12 MAPLE AVENUE", "SPRINGFIELD IL 62701", "12/30/1950", ""},
      {"BO AND CY YEAREND", "4 HARBOR VIEW TERRACE APARTMENT 12B", "PORTLAND ME 04101", "1/3", ""},
      {"DI TOMORROW", "PO BOX 77", "AUSTIN TX 78701", "12/31/60", ""},
      {"J\x9aRGEN M\x99LLER", "HAUPTSTRASSE 5", "20354 HAMBURG GERMANY", "3/1", ""},
      {"THE RIVERA FAMILY", "901 SUNSET BOULEVARD", "LOS ANGELES CA 90028", "7/4", ""},
      {"GRANDMA ROSE", "3 ORCHARD LANE", "BURLINGTON VT 05401", "5/7/1931", ""},
      {"DR. KIM NA", "55 UNIVERSITY PLACE SUITE 1400 FACULTY OF MEDICINE", "NEW YORK NY 10003",
       "2/29/1960", ""},
  });
  // Status 3 is expected: the address of 50 characters is there to show a line that is cut.
  ASSERT_EQ(kinroll({"--labels", "--sheet", "5160", "--output", "out.pdf"}).exit_status, 3);
  const LabelSheet& sheet = *kinroll::model::label_sheet("5160");
  write_file(folder_ / "outlines.pdf", outlines_of(sheet));
  auto qpdf = testing_support::find_program("qpdf");
  ASSERT_TRUE(qpdf) << "qpdf (Debian qpdf) is not installed";
  // The outlines go beneath the printed page, so the grey lines never cover the text.
  ASSERT_EQ(testing_support::run(
                {qpdf->string(), (folder_ / "out.pdf").string(), "--underlay",
                 (folder_ / "outlines.pdf").string(), "--", (folder_ / "sheet.pdf").string()},
                folder_ / "qpdf.log"),
            0)
      << read_file(folder_ / "qpdf.log");
  std::string picture = testing_support::png_of(read_file(folder_ / "sheet.pdf"), 60);
  ASSERT_FALSE(picture.empty()) << "pdftoppm (Debian poppler-utils) cannot draw it";
  // With the variable set, the test writes the picture and returns without comparing, so such a
  // run proves nothing about docs/labels.png.
  if (const char* target = std::getenv("KINROLL_WRITE_SCREENSHOTS")) {
    write_file(fs::path(target) / "labels.png", picture);
    return;
  }
  // Three steps up from this source file, through tests/e2e and tests, lead to the top folder. The
  // path comes from the compiler, so it must still be valid where the test runs.
  fs::path docs = fs::path(__FILE__).parent_path().parent_path().parent_path() / "docs";
  // The bytes are compared inside EXPECT_TRUE, so a failure does not print two binary files.
  EXPECT_TRUE(read_file(docs / "labels.png") == picture)
      << "docs/labels.png differs from the printed sheet: make screenshots draws it again";
}

}  // namespace
}  // namespace e2e
