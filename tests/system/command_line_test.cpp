/*
 * Checks how the words of a command line become a status, output text and at most one call of a
 * command. The helper run passes its words to run_command_line with two commands, captures both
 * output streams and hands everything back as one Outcome, which the tests compare mostly with
 * exact text. The capture covers stdout and stderr of the whole process, so one run must end
 * before the next begins. The tests for a record file and for free options call run_command_line
 * themselves, as they need other settings or commands.
 */
#include "system/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace kinroll::system {
namespace {

// No record_file is set here, so --init is an unknown argument and kUsage does not list it.
const ProgramInfo kInfo{
    "prog", "PROG    ", "Does one thing.", {{"prog.dat", "its data"}}, {{"PRINTER", "the queue"}}};

struct Outcome {
  int status = -1;
  std::string out, err;
  int runs = 0;
  std::optional<std::string> argument;
  int code_page = 0;
};

// Runs the command line with two commands that note how they were called.
Outcome run(std::vector<const char*> words) {
  Outcome outcome;
  // Both commands share this handler, which holds outcome by reference and so must not be called
  // after run returns.
  auto note = [&outcome](const Invocation& invocation) {
    ++outcome.runs;
    outcome.argument = invocation.argument;
    outcome.code_page = invocation.code_page.number();
    // 7 differs from the 0 of help and the 2 of a usage error, which shows that the command's own
    // status is passed on.
    return 7;
  };
  std::vector<Command> commands{
      {"--export", Command::Argument::optional, "FILE", "write the records to FILE", note},
      {"--import", Command::Argument::required, "FILE", "read records from FILE", note},
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The last argument is what would run on the terminal; reaching it fails the test.
  outcome.status = run_command_line(kInfo, words, commands, [](Console&) { FAIL(); });
  outcome.out = testing::internal::GetCapturedStdout();
  outcome.err = testing::internal::GetCapturedStderr();
  return outcome;
}

constexpr std::string_view kUsage =
    "usage: prog [--help | --version | --export [FILE] | --import FILE]\n";

TEST(CommandLine, CommandsGetTheirArguments) {
  struct Case {
    std::vector<const char*> words;
    std::optional<std::string> argument;
  };
  // --export= gives an empty argument while --export gives none. The first = splits the word, so
  // --import=a=b yields a=b, and after the = even --help is plain text.
  const Case cases[] = {
      {{"--export"}, std::nullopt},
      {{"--export", "book.vcf"}, "book.vcf"},
      {{"--export=book.vcf"}, "book.vcf"},
      {{"--export="}, ""},
      {{"--import", "-"}, "-"},
      {{"--import=a=b"}, "a=b"},
      {{"--import=--help"}, "--help"},
  };
  for (const Case& c : cases) {
    Outcome outcome = run(c.words);
    EXPECT_EQ(outcome.status, 7) << c.words[0];
    EXPECT_EQ(outcome.runs, 1) << c.words[0];
    EXPECT_EQ(outcome.argument, c.argument) << c.words[0];
    EXPECT_EQ(outcome.out + outcome.err, "") << c.words[0];
  }
}

TEST(CommandLine, AnythingElseIsAUsageErrorWithStatusTwo) {
  struct Case {
    std::vector<const char*> words;
    std::string problem;
  };
  // A following word that begins with -- is not taken as the argument: --import then lacks its
  // FILE, and after --export the word is left over. Names cannot be shortened, so --exp is
  // unknown.
  const Case cases[] = {
      {{"--bogus"}, "unknown argument '--bogus'"},
      {{"-help"}, "unknown argument '-help'"},
      {{"-h", "now"}, "unexpected argument 'now'"},
      {{"--init"}, "unknown argument '--init'"},
      {{"export"}, "unknown argument 'export'"},
      {{""}, "unknown argument ''"},
      {{"--exp"}, "unknown argument '--exp'"},
      {{"--import"}, "--import needs FILE"},
      {{"--import", "--export"}, "--import needs FILE"},
      {{"--help=all"}, "--help takes no value"},
      {{"--version", "now"}, "unexpected argument 'now'"},
      {{"--export", "a.vcf", "b.vcf"}, "unexpected argument 'b.vcf'"},
      {{"--export", "--help"}, "unexpected argument '--help'"},
  };
  for (const Case& c : cases) {
    Outcome outcome = run(c.words);
    EXPECT_EQ(outcome.status, 2) << c.problem;
    EXPECT_EQ(outcome.runs, 0) << c.problem;
    EXPECT_EQ(outcome.out, "") << c.problem;
    // kUsage brings the line end, so the problem and the usage make one line.
    EXPECT_EQ(outcome.err, "prog: " + c.problem + "; " + std::string(kUsage)) << c.problem;
  }
}

TEST(CommandLine, HelpListsFilesOptionsEnvironmentAndTheManualPage) {
  Outcome outcome = run({"--help"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  // The texts line up two blanks after the longest entry: --export [FILE] has 15 characters, so
  // the text of an option starts 17 characters after the indent.
  EXPECT_EQ(outcome.out,
            "Usage: prog [OPTION]\n"
            "Does one thing.\n"
            "Without an option it runs on the terminal, in the current folder.\n"
            "Files in the current folder:\n"
            "  prog.dat  its data\n"
            "Options:\n"
            "  -h, --help       show this help and end\n"
            "  --version        show the version and end\n"
            "  --export [FILE]  write the records to FILE\n"
            "  --import FILE    read records from FILE\n"
            "Environment:\n"
            "  KINROLL_CODEPAGE  437 (the default), 850, 852, 858, 865 or 866: the letters\n"
            "  TERM              the terminal type; it must move the cursor by ANSI sequences\n"
            "  LANG, LC_ALL      a UTF-8 locale or C, as the terminal must show UTF-8\n"
            "  PRINTER           the queue\n"
            "See man prog for more.\n");
  EXPECT_EQ(run({"-h"}).out, outcome.out);
}

TEST(CommandLine, AProgramWithARecordFileTakesInitAndNamesItFirst) {
  ProgramInfo info = kInfo;
  info.record_file = "prog.fls";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const char* help[] = {"--help"};
  EXPECT_EQ(run_command_line(info, help, {}, [](Console&) { FAIL(); }), 0);
  std::string out = testing::internal::GetCapturedStdout();
  const char* bogus[] = {"--bogus"};
  EXPECT_EQ(run_command_line(info, bogus, {}, [](Console&) { FAIL(); }), 2);
  // stderr was captured over both calls, so the comparison below also shows that help wrote
  // nothing there.
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      out.starts_with("Usage: prog [OPTION]\n"
                      "Does one thing.\n"
                      "First, in the folder that is to hold the records: prog --init\n"))
      << out;
  // Without commands the longest entry is "-h, --help" with 10 characters, so --init is padded to
  // 12.
  EXPECT_NE(out.find("  --init      make an empty record file in the current folder\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(err, "prog: unknown argument '--bogus'; usage: prog [--help | --version | --init]\n");
}

TEST(CommandLine, VersionIsOneLineOnStdout) {
  Outcome outcome = run({"--version"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out.starts_with("prog ")) << outcome.out;
  EXPECT_EQ(outcome.out.find('\n'), outcome.out.size() - 1);
  EXPECT_EQ(outcome.err, "");
}

// The environment belongs to the whole process, so the variable is removed near the end; otherwise
// later tests would run with it.
TEST(CommandLine, CommandsReadTheCodePageFromTheEnvironment) {
  ASSERT_EQ(setenv("KINROLL_CODEPAGE", "852", 1), 0);
  EXPECT_EQ(run({"--export"}).code_page, 852);
  // An empty value counts as unset and gives 437, while an unknown name is refused with status 2
  // and the command is not called.
  ASSERT_EQ(setenv("KINROLL_CODEPAGE", "", 1), 0);
  EXPECT_EQ(run({"--export"}).code_page, 437);
  ASSERT_EQ(setenv("KINROLL_CODEPAGE", "latin1", 1), 0);
  Outcome refused = run({"--export"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.runs, 0);
  EXPECT_EQ(refused.err,
            "prog: KINROLL_CODEPAGE=latin1 names no code page; use 437, 850, 852, 858, 865 or "
            "866\n");
  EXPECT_EQ(run({"--help"}).status, 0) << "help needs no code page";
  ASSERT_EQ(unsetenv("KINROLL_CODEPAGE"), 0);
  EXPECT_EQ(run({"--export"}).code_page, 437);
}

TEST(CommandLine, ACommandWithOptionsGetsEveryWordAfterItAndReadsThemItself) {
  std::vector<std::string> seen;
  int runs = 0;
  std::vector<Command> commands{{"--labels", Command::Argument::options, "[--sheet NAME]",
                                 "print labels", [&](const Invocation& invocation) {
                                   ++runs;
                                   seen = invocation.options;
                                   return 0;
                                 }}};
  // Captures stderr to keep the usage message of the refused call out of the test's output.
  auto status = [&](std::vector<const char*> words) {
    testing::internal::CaptureStderr();
    int result = run_command_line(kInfo, words, commands, [](Console&) { FAIL(); });
    testing::internal::GetCapturedStderr();
    return result;
  };
  EXPECT_EQ(status({"--labels"}), 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(status({"--labels", "--sheet", "5160", "--name=A B", "x"}), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"--sheet", "5160", "--name=A B", "x"}));
  // seen starts out empty, so the first comparison would pass even without a call; the count shows
  // that both calls happened.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(status({"--labels=5160"}), 2) << "the options follow as words of their own";
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(usage_line(kInfo, commands),
            "usage: prog [--help | --version | --labels [--sheet NAME]]");
}

}  // namespace
}  // namespace kinroll::system
