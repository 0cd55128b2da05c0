// The options of the commands for the shell: the days of --upcoming, and the
// batch commands' options word by word (values in both forms, the choice of
// records in the code page's bytes, and every refusal).
#include "addressbook/command_options.h"

#include <gtest/gtest.h>

namespace {

using kinroll::addressbook::BatchOption;
using kinroll::addressbook::BatchOptions;
using kinroll::addressbook::RecordSelection;
using Kind = RecordSelection::Kind;

// The default for read's second argument. A case passes a smaller set only where it checks that an
// option outside the set is refused.
const std::set<BatchOption> kEvery = {BatchOption::selection, BatchOption::from,
                                      BatchOption::sheet,     BatchOption::skip,
                                      BatchOption::output,    BatchOption::free_matter};

// The result holds either the options or the text of the problem, and std::get throws on the wrong
// one. The page is fixed at 437, so a name is expected in that page's bytes.
std::variant<BatchOptions, std::string> read(const std::vector<std::string>& words,
                                             const std::set<BatchOption>& taken = kEvery) {
  return kinroll::addressbook::read_batch_options(words, taken, kinroll::model::code_page_437());
}

TEST(UpcomingDays, AWholeNumberUpTo366OrFourteenWhenLeftOut) {
  const std::string problem = "DAYS is a whole number from 0 to 366";
  struct Case {
    std::optional<std::string> text;
    std::variant<int, std::string> days;
  };
  // Only plain digits count: "007" is 7, but a sign, a leading blank or a trailing letter is
  // refused, although strtol would read 3 from "+3", " 3" and "3d". A missing text means 14, while
  // an empty one is a problem.
  const Case cases[] = {
      {std::nullopt, 14}, {"0", 0},          {"007", 7},         {"366", 366},
      {"367", problem},   {"1000", problem}, {"99999", problem}, {"", problem},
      {"-1", problem},    {"+3", problem},   {" 3", problem},    {"3d", problem},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kinroll::addressbook::read_upcoming_days(c.text), c.days) << c.text.value_or("none");
  }
}

TEST(BatchOptions, ValuesComeAsTheNextWordOrAfterAnEqualsSign) {
  // After an equals sign a value may itself begin with two dashes, as --odd.pdf does. C3 BC is ü
  // in UTF-8, which page 437 holds as 81.
  auto read_options = read({"--name", "M\xC3\xBCLLER", "--sheet=l7160", "--skip", "4",
                            "--output=--odd.pdf", "--free-matter", "--from", "7"});
  // Stops the test on a problem, since std::get below would throw. The streamed text is evaluated
  // only on failure, when the string is the alternative held.
  ASSERT_TRUE(std::holds_alternative<BatchOptions>(read_options))
      << std::get<std::string>(read_options);
  const BatchOptions& options = std::get<BatchOptions>(read_options);
  EXPECT_EQ(options.selection.kind, Kind::name);
  EXPECT_EQ(options.selection.text, "M\x81LLER") << "in the bytes of code page 437";
  EXPECT_EQ(options.sheet, "l7160");
  EXPECT_EQ(options.skip, 4);
  EXPECT_EQ(options.output, "--odd.pdf");
  EXPECT_TRUE(options.free_matter);
  EXPECT_EQ(options.from, 7);
  EXPECT_EQ(std::get<BatchOptions>(read({})).from, 1) << "the first chosen, without --from";
}

TEST(BatchOptions, TheRecordsAreChosenByNameDateOrTheComingBirthdays) {
  struct Case {
    std::vector<std::string> words;
    Kind kind;
    std::string text;
    int days;
  };
  // An empty value after --name still chooses by name, unlike a missing one. The days of
  // --upcoming may be left out, which gives 14; the other kinds leave days at 0.
  const Case cases[] = {
      {{}, Kind::all, "", 0},
      {{"--name", ""}, Kind::name, "", 0},
      {{"--date=12/"}, Kind::date, "12/", 0},
      {{"--upcoming"}, Kind::upcoming, "", 14},
      {{"--upcoming", "0"}, Kind::upcoming, "", 0},
      {{"--upcoming=366", "--skip", "1"}, Kind::upcoming, "", 366},
  };
  for (const Case& c : cases) {
    auto read_options = read(c.words);
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(read_options)) << c.text;
    const RecordSelection& selection = std::get<BatchOptions>(read_options).selection;
    EXPECT_EQ(selection.kind, c.kind) << c.text;
    EXPECT_EQ(selection.text, c.text);
    EXPECT_EQ(selection.days, c.days);
  }
}

TEST(BatchOptions, AnythingElseIsAProblemForTheUsageLine) {
  struct Case {
    std::vector<std::string> words;
    std::set<BatchOption> taken;
    std::string problem;
  };
  // Two leading dashes keep "--date" from being the value of --name, whereas --skip takes "-1" and
  // then rejects it as a number. A lone FC and a C3 with nothing after it are malformed UTF-8; C3
  // B8 is well formed (ø) but has no code in page 437. For --from, 0 and -3 are too low and 1112
  // is too high.
  const Case cases[] = {
      {{"--bogus"}, kEvery, "unknown argument '--bogus'"},
      {{"5160"}, kEvery, "unknown argument '5160'"},
      {{"--sheet", "5160"}, {BatchOption::selection}, "unknown argument '--sheet'"},
      {{"--name"}, kEvery, "--name needs a value"},
      {{"--name", "--date", "1/"}, kEvery, "--name needs a value"},
      {{"--name", "A", "--date", "1/"},
       kEvery,
       "choose the records once: --name, --date or --upcoming"},
      {{"--skip", "1", "--skip=2"}, kEvery, "--skip is given twice"},
      {{"--skip", "-1"}, kEvery, "--skip takes the number of labels already used on the sheet"},
      {{"--skip", "x"}, kEvery, "--skip takes the number of labels already used on the sheet"},
      {{"--upcoming", "367"}, kEvery, "DAYS is a whole number from 0 to 366"},
      {{"--free-matter=yes"}, kEvery, "--free-matter takes no value"},
      {{"--name", "\xC3\xB8"}, kEvery, "--name holds a character that code page 437 lacks"},
      {{"--name", "M\xFCLLER"}, kEvery, "--name is not UTF-8 text"},
      {{"--date", "1/\xC3"}, kEvery, "--date is not UTF-8 text"},
      {{"--from", "0"},
       kEvery,
       "--from takes the number of the first record to print, among those chosen, from 1"},
      {{"--from", "1112"},
       kEvery,
       "--from takes the number of the first record to print, among those chosen, from 1"},
      {{"--from=-3"},
       kEvery,
       "--from takes the number of the first record to print, among those chosen, from 1"},
      {{"--from", "2", "--from", "3"}, kEvery, "--from is given twice"},
      {{"--from", "2"}, {BatchOption::sheet}, "unknown argument '--from'"},
  };
  for (const Case& c : cases) {
    auto read_options = read(c.words, c.taken);
    // Ends the test with the expected problem in the message when a case is wrongly accepted,
    // instead of an exception from std::get.
    ASSERT_TRUE(std::holds_alternative<std::string>(read_options)) << c.problem;
    EXPECT_EQ(std::get<std::string>(read_options), c.problem);
  }
}

}  // namespace
