// A program run under a time limit: what it writes to stderr is kept within
// bounds however much it writes, and what little it writes is kept whole;
// its input read from a file made beforehand.
#include "system/child_process.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace {

using kinroll::system::ChildResult;
using kinroll::system::kErrorsKept;
using kinroll::system::run_child;

ChildResult run_shell(const std::string& script) {
  return run_child("/bin/sh", {"sh", "-c", script});
}

TEST(ChildErrors, AShortMessageIsKeptWhole) {
  ChildResult result = run_shell("echo 'lp: Error - No default destination.' >&2; exit 1");
  EXPECT_FALSE(result.succeeded());
  EXPECT_EQ(result.errors, "lp: Error - No default destination.\n");
}

TEST(ChildErrors, AFloodKeepsItsBeginningAndItsLastLineAndSaysWhatWasCut) {
  struct Case {
    const char* name;
    std::string script;
    std::string beginning;
    std::string last_line;
  };
  // Five megabytes of 'x' lines, then the words that matter.
  const std::string flood = "yes xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx | head -c 5000000 >&2; ";
  const std::string flood_line = std::string(39, 'x') + "\n";
  const Case cases[] = {
      {"a last line", flood + "echo 'lp: the last words' >&2; exit 1", flood_line,
       "lp: the last words"},
      {"a last line without its line end", flood + "printf 'lp: no end' >&2; exit 1", flood_line,
       "lp: no end"},
      {"one line of it all", "head -c 5000000 /dev/zero | tr '\\0' y >&2; exit 1",
       std::string(40, 'y'), std::string(kErrorsKept, 'y')},
  };
  for (const Case& c : cases) {
    ChildResult result = run_shell(c.script);
    EXPECT_FALSE(result.succeeded()) << c.name;
    EXPECT_LT(result.errors.size(), 3 * kErrorsKept) << c.name;
    std::string beginning = result.errors.substr(0, 40);
    EXPECT_TRUE(beginning.starts_with(c.beginning)) << c.name << ": " << beginning;
    EXPECT_NE(result.errors.find("\n["), std::string::npos) << c.name;
    EXPECT_NE(result.errors.find(" more bytes of messages cut]\n"), std::string::npos) << c.name;
    EXPECT_TRUE(result.errors.ends_with("]\n" + c.last_line)) << c.name;
  }
}

// Within the bound all is kept.
TEST(ChildErrors, UpToTheBoundNothingIsCut) {
  ChildResult result =
      run_shell("head -c " + std::to_string(kErrorsKept) + " /dev/zero | tr '\\0' z >&2");
  EXPECT_TRUE(result.succeeded());
  EXPECT_EQ(result.errors, std::string(kErrorsKept, 'z'));
}

// What is not shown is counted: the line ends too.
TEST(ChildErrors, TheNumberCutCountsAllButTheHeadAndTheLastLine) {
  ChildResult result = run_shell("head -c " + std::to_string(kErrorsKept + 1000) +
                                 " /dev/zero | tr '\\0' a >&2; echo >&2; echo last >&2");
  EXPECT_EQ(result.errors,
            std::string(kErrorsKept, 'a') + "\n[1002 more bytes of messages cut]\nlast");
}

// A job made beforehand in a file is the program's stdin from the file's
// start, and a program that leaves part of it unread has not taken it.
TEST(ChildInputFile, IsReadFromItsStartAndAPartReadIsNoJobTaken) {
  int file = ::memfd_create("job", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  std::string job(100000, 'j');
  ASSERT_EQ(::write(file, job.data(), job.size()), static_cast<ssize_t>(job.size()));
  ChildResult whole =
      kinroll::system::run_child_on_file("/bin/sh", {"sh", "-c", "cat | wc -c"}, file);
  EXPECT_TRUE(whole.succeeded());
  EXPECT_EQ(whole.output, "100000\n");
  ChildResult part =
      kinroll::system::run_child_on_file("/bin/sh", {"sh", "-c", "head -c 10 > /dev/null"}, file);
  EXPECT_FALSE(part.input_taken);
  EXPECT_FALSE(part.succeeded());
  ::close(file);
}

}  // namespace
