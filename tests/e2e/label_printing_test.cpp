// kinroll --labels and --envelopes printed: to stand-ins for lp and
// lpoptions that record what they are given, and to a private scheduler's
// raw queue and PDF queue.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "model/label_sheet.h"
#include "tests/e2e/harness/command_run.h"
#include "tests/e2e/harness/files.h"
#include "tests/e2e/harness/pty_session.h"
#include "tests/support/office_scheduler_suite.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/private_scheduler.h"
#include "tests/support/privileges.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs the kinroll binary in a temporary folder that holds three records and a return address,
// then checks its exit status, its messages and the bytes that reached a print queue.
// PrintedBatches puts shell scripts named lp and lpoptions first on PATH: what lpoptions answers
// steers the batch, and jobs() reads back what lp wrote down. BatchEndedBySignal swaps in a script
// that hangs, so that a signal finds the program waiting. SpooledBatches uses the real tools and
// reads the jobs its scheduler captured. Both routes compare with envelope(), which has to follow
// any change to the printed form.
const std::string kIndent(26, ' ');
const Record kSmith = {"SMITH JOHN", "12 MAIN ST", "SPRINGFIELD IL 62701", "5/7/1950", "555-0100"};
const Record kJones = {"JONES AMY", "", "BOX 12 CAPITAL CITY", "1/2", ""};
// The bytes are code page 437: 9A is a capital U umlaut and E1 a sharp s. The street is split into
// two literals because a hex escape takes in every hex digit after it, so an E straight after E1
// would become part of the number.
const Record kMueller = {"M\x9aLLER J\x9aRGEN",
                         "GRO\xE1"
                         "E BLEICHEN 5",
                         "20354 HAMBURG", "3/1", ""};

// The ten printed lines of mode 6: return address, four empty lines, the addressee indented.
std::string envelope(const Record& to, bool free_matter) {
  // The padding sets the two marks nearly under each other: 9 letters and 57 spaces put FREE
  // MATTER at column 67, 9 letters and 56 spaces put FOR THE BLIND at column 66.
  std::string bytes = free_matter
                          ? "ANN OWNER" + std::string(57, ' ') + "FREE MATTER\r\n7 HOME ST" +
                                std::string(56, ' ') + "FOR THE BLIND\r\n"
                          : "ANN OWNER\r\n7 HOME ST\r\n";
  // The first line end closes the town's line and the other four are the empty lines, which makes
  // 3 + 4 + 3 = 10 lines with the addressee.
  bytes += "MYTOWN ST 11111\r\n\r\n\r\n\r\n\r\n";
  // Birthday and phone, fields 3 and 4, stay off the envelope. An empty field keeps its line: the
  // street of kJones comes out as 26 spaces and a line end.
  for (int field = 0; field < 3; ++field) bytes += kIndent + to[field] + "\r\n";
  return bytes;
}

// Takes each job on stdin into printed/jobN and its arguments into printed/argsN.
constexpr std::string_view kRecordingLp = R"(#!/bin/sh
n=1
while [ -e "$PRINTED/job$n" ]; do n=$((n+1)); done
printf '%s\n' "$@" > "$PRINTED/args$n"
exec /bin/cat > "$PRINTED/job$n"
)";

// lpoptions of a destination with a driver, or without one.
constexpr std::string_view kDriverQueue =
    "#!/bin/sh\necho \"printer-make-and-model='Generic PDF Printer' media=letter\"\n";
constexpr std::string_view kRawQueue =
    "#!/bin/sh\necho \"printer-make-and-model='Local Raw Printer'\"\n";

// lpoptions of a driven queue that takes letter-sized paper and envelopes alone.
constexpr std::string_view kLetterQueue = R"(#!/bin/sh
if [ "$1" = -p ]; then echo "PageSize/Media Size: *Letter Legal Env10"; exit 0; fi
echo "printer-make-and-model='Generic PDF Printer' printer-uri-supported=ipp://localhost/printers/office"
)";

// Each test has a folder of its own, so job numbers start at 1 in every test. SetUp installs lp
// alone; a test that depends on the kind of queue installs the lpoptions script it needs.
class PrintedBatches : public testing::Test {
 protected:
  void SetUp() override {
    // The order of the records is the order in which their envelopes are expected, and also the
    // numbering that --from uses.
    write_file(folder_ / "kinroll.fls", record_file({kSmith, kJones, kMueller}));
    write_file(folder_ / "kinroll.fl2", "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
    fs::create_directories(folder_ / "bin");
    fs::create_directories(folder_ / "printed");
    install("lp", kRecordingLp);
  }

  // Writes a script under the name of a tool, in place of one installed before. It needs the
  // execute bits, because a search of PATH does not run a file without them.
  void install(const std::string& name, std::string_view script) {
    write_file(folder_ / "bin" / name, script);
    ::chmod((folder_ / "bin" / name).c_str(), 0755);
  }

  CommandResult kinroll(std::vector<std::string> arguments, std::vector<std::string> more = {}) {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = std::move(arguments);
    // The folder's bin comes first so that its scripts are found before the system's tools; the
    // system folders stay because the scripts call cat, sleep and others. PRINTED has to pass
    // through kinroll to reach the scripts, which write there.
    launch.environment = {"PATH=" + (folder_ / "bin").string() + ":/usr/bin:/bin",
                          "PRINTED=" + (folder_ / "printed").string(), "PAPERSIZE=letter"};
    launch.environment.insert(launch.environment.end(), more.begin(), more.end());
    launch.directory = folder_.path();
    return run_command(launch);
  }

  // What the stand-in lp took, job by job: its arguments and its input.
  std::vector<std::pair<std::string, std::string>> jobs() const {
    std::vector<std::pair<std::string, std::string>> taken;
    // Counts up from job1 and stops at the first number that is absent, so removing job1 hides
    // whatever follows it. The script writes argsN before it opens jobN, so a job that is found
    // has its arguments beside it.
    for (int n = 1; fs::exists(folder_ / "printed" / ("job" + std::to_string(n))); ++n) {
      taken.emplace_back(read_file(folder_ / "printed" / ("args" + std::to_string(n))),
                         read_file(folder_ / "printed" / ("job" + std::to_string(n))));
    }
    return taken;
  }

  TempDirectory folder_;
};

TEST_F(PrintedBatches, EachEnvelopeIsModeSixsOwnRawJob) {
  CommandResult result = kinroll({"--envelopes", "--free-matter"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  auto taken = jobs();
  ASSERT_EQ(taken.size(), 3u);
  // One job per record, in file order. The text of kMueller is expected byte for byte, with its
  // code page 437 letters unchanged, as a raw queue passes on what it gets.
  const Record* records[] = {&kSmith, &kJones, &kMueller};
  for (std::size_t job = 0; job < taken.size(); ++job) {
    EXPECT_EQ(taken[job].first, "-s\n-o\nraw\n") << job;
    EXPECT_EQ(taken[job].second, envelope(*records[job], true)) << job;
  }
  ASSERT_EQ(kinroll({"--envelopes", "--name", "SMITH"}).exit_status, 0);
  // The three jobs of the first run are still in the folder, so the one chosen by name is the
  // fourth, at index 3.
  ASSERT_EQ(jobs().size(), 4u);
  EXPECT_EQ(jobs()[3].second, envelope(kSmith, false));
}

TEST_F(PrintedBatches, ARawQueueCannotTakeASheetOfLabels) {
  // The empty view stands for having no lpoptions script: the second round takes away the one that
  // the first round installed.
  for (std::string_view lpoptions : {kRawQueue, std::string_view()}) {
    if (lpoptions.empty()) {
      fs::remove(folder_ / "bin" / "lpoptions");  // a queue whose kind nobody tells is raw
    } else {
      install("lpoptions", lpoptions);
    }
    CommandResult result = kinroll({"--labels"});
    EXPECT_EQ(result.exit_status, 1);
    // A single line end means a single line of report, without the "Device ..." line that failures
    // of lp begin with.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("use --output FILE, or another queue"), std::string::npos)
        << result.err;
    // The refusal comes before lp is run; a job sent and then reported as failed would show up
    // here.
    EXPECT_TRUE(jobs().empty());
  }
}

TEST_F(PrintedBatches, AQueueWithADriverGetsTheSheetsAsOnePdfJobOnTheirPaper) {
  install("lpoptions", kDriverQueue);
  CommandResult result = kinroll({"--labels", "--sheet", "L7160"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  auto taken = jobs();
  ASSERT_EQ(taken.size(), 1u);
  // The paper comes from the sheet and not from PAPERSIZE, which kinroll() sets to letter: L7160
  // is an A4 sheet, so A4 is what lp is told.
  EXPECT_EQ(taken[0].first,
            "-s\n-t\nLabels\n-o\nmedia=iso_a4_210x297mm\n-o\ndocument-format=application/pdf\n");
  testing_support::PrintedPage page = testing_support::read_printed_page(taken[0].second);
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_EQ(page.pages, 1);
  // A4 is 210 mm wide, and 210 / 25.4 * 72 gives 595.28 points.
  EXPECT_NEAR(page.width, 595.28, 0.01);
  ASSERT_EQ(kinroll({"--labels", "--output", "out.pdf", "--sheet", "L7160"}).exit_status, 0);
  // Two separate runs have to give the same bytes, so the PDF can hold nothing that differs from
  // run to run, such as the time it was made.
  EXPECT_EQ(read_file(folder_ / "out.pdf"), taken[0].second) << "the file is what is printed";
}

TEST_F(PrintedBatches, TheSheetGoesByTheQueuesNameForItsPaperAndAPaperItLacksIsSaid) {
  install("lpoptions", kLetterQueue);
  ASSERT_EQ(kinroll({"--labels", "--sheet", "5160"}).exit_status, 0);
  auto taken = jobs();
  ASSERT_EQ(taken.size(), 1u);
  // The script lists its papers when called with -p, and Letter is the name it gives there. The
  // line ends on both sides make sure that this is the whole argument and not the start of a
  // longer one.
  EXPECT_NE(taken[0].first.find("\nmedia=Letter\n"), std::string::npos) << taken[0].first;

  // L7160 needs A4, which is not among Letter, Legal and Env10. The name "office" in the report is
  // the last part of the printer URI that the script prints.
  CommandResult a4 = kinroll({"--labels", "--sheet", "L7160"});
  EXPECT_EQ(a4.exit_status, 1);
  EXPECT_THAT(a4.err, testing::StartsWith("Device I/O error in module KINROLL  at address "));
  EXPECT_NE(a4.err.find("\nThe queue office takes no paper of 210 x 297 mm"), std::string::npos)
      << a4.err;
  // Still the one job of the 5160 sheet: the paper is checked before anything is handed to lp.
  EXPECT_EQ(jobs().size(), 1u);
}

// lp that takes the first job and refuses the second, recording as kRecordingLp does.
constexpr std::string_view kSecondJobFailingLp = R"(#!/bin/sh
n=1
while [ -e "$PRINTED/job$n" ]; do n=$((n+1)); done
if [ "$n" = 2 ]; then cat > /dev/null; echo 'lp: Error - paper jam' >&2; exit 1; fi
printf '%s\n' "$@" > "$PRINTED/args$n"
exec /bin/cat > "$PRINTED/job$n"
)";

// The batch stops at the envelope that failed, says whose it was and how
// many went before it, and --from goes on from there.
TEST_F(PrintedBatches, AFailedEnvelopeIsNamedAndFromGoesOnFromIt) {
  install("lp", kSecondJobFailingLp);
  CommandResult result = kinroll({"--envelopes"});
  EXPECT_EQ(result.exit_status, 1);
  // MatchesRegex has to match the whole text, so a further line or a second report would fail
  // here. The two groups of four hex digits are left open, as the address is not what is tested.
  EXPECT_THAT(result.err,
              testing::MatchesRegex("Device I/O error in module KINROLL  at address "
                                    "[0-9A-F]{4}:[0-9A-F]{4}\nlp: Error - paper jam\n"
                                    "kinroll: the envelope of record 2 \\(JONES AMY\\), the "
                                    "2nd of the 3 chosen, was not printed; 1 envelope was sent "
                                    "before it; --from 2 goes on from there\n"));
  auto taken = jobs();
  ASSERT_EQ(taken.size(), 1u) << "nothing is tried after the failure";
  EXPECT_EQ(taken[0].second, envelope(kSmith, false));

  // Starts the count of jobs again. With job1 still there, lp would store the next two as job2 and
  // job3, and jobs() would return SMITH's old envelope in front of them.
  fs::remove(folder_ / "printed" / "job1");
  install("lp", kRecordingLp);
  // The number is the one the report gave: record 2 is JONES, so JONES and the record after it are
  // printed and SMITH is not printed twice.
  ASSERT_EQ(kinroll({"--envelopes", "--from", "2"}).exit_status, 0);
  taken = jobs();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].second, envelope(kJones, false));
  EXPECT_EQ(taken[1].second, envelope(kMueller, false));
}

// lpoptions that says nothing, as lpoptions does with no destination or no scheduler.
constexpr std::string_view kSilentLpoptions = "#!/bin/sh\nexit 0\n";

// lp as it answers without a destination to send to.
constexpr std::string_view kNoDestinationLp =
    "#!/bin/sh\ncat > /dev/null\necho 'lp: Error - No default destination.' >&2\nexit 1\n";

TEST_F(PrintedBatches, WithNoDestinationLabelsAreRefusedInLpsWordsAsEnvelopesAre) {
  install("lpoptions", kSilentLpoptions);
  install("lp", kNoDestinationLp);
  // Labels ask about the queue first, and here the answer is empty. The words checked below come
  // from the lp script alone, so finding them shows that lp was asked in spite of that.
  for (const char* command : {"--labels", "--envelopes", "--return-labels"}) {
    CommandResult result = kinroll({command});
    EXPECT_EQ(result.exit_status, 1) << command;
    // A lack of destination is "Device timeout", while a job that lp refuses for another reason,
    // such as the paper jam above, is "Device I/O error".
    EXPECT_THAT(result.err, testing::StartsWith("Device timeout in module KINROLL  at address "))
        << command;
    EXPECT_NE(result.err.find("\nlp: Error - No default destination.\n"), std::string::npos)
        << command << ": " << result.err;
    // An empty answer from lpoptions must not pass for a raw queue, or the user would be told to
    // change queues when there is none.
    EXPECT_EQ(result.err.find("raw queue"), std::string::npos) << command << ": " << result.err;
  }
}

TEST_F(PrintedBatches, ABadPaperFileIsAReportNamingTheFile) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  std::string large(70 << 10, '#');
  write_file(folder_ / "large", large);
  // A plain read would go wrong on the first two: /dev/zero has no end, and opening a FIFO that
  // nobody writes to blocks. The third is an ordinary file of 70 << 10 = 71680 bytes.
  for (std::string paper :
       {std::string("/dev/zero"), (folder_ / "fifo").string(), (folder_ / "large").string()}) {
    CommandResult result =
        kinroll({"--labels", "--output", "out.pdf"}, {"PAPERSIZE=", "PAPERCONF=" + paper});
    EXPECT_EQ(result.exit_status, 1) << paper;
    EXPECT_THAT(result.err, testing::StartsWith("Device I/O error in module KINROLL  at address "))
        << paper;
    EXPECT_NE(result.err.find("\n" + paper + ": "), std::string::npos) << result.err;
    // The paper is settled before the output file is made, so a failure leaves no empty or partial
    // PDF behind.
    EXPECT_FALSE(fs::exists(folder_ / "out.pdf"));
  }
}

TEST_F(PrintedBatches, AMissingReturnAddressIsNamedWithTheProgramThatMakesIt) {
  fs::remove(folder_ / "kinroll.fl2");
  // These are the two commands that print the return address. With --output no spooler takes part,
  // so the absent file is the one thing that can stop them.
  for (const char* command : {"--envelopes", "--return-labels"}) {
    CommandResult result = kinroll({command, "--output", "out.pdf"});
    EXPECT_EQ(result.exit_status, 1) << command;
    EXPECT_THAT(result.err,
                testing::MatchesRegex("File not found in module KINROLL  at address "
                                      "[0-9A-F]{4}:[0-9A-F]{4}\n"
                                      "kinroll: there is no return address "
                                      "kinroll.fl2 in .+; 'ownlabel' makes one there\n"))
        << command;
    // The report gives the folder with its symbolic links resolved, hence canonical(): the
    // temporary folder may be reached through a link, and then the plain path would not be found.
    EXPECT_NE(result.err.find(" in " + fs::canonical(folder_.path()).string() + ";"),
              std::string::npos)
        << result.err;
  }
}

// lp that fails after five megabytes of messages: the report shows their
// beginning and their last line, and says the rest was cut.
TEST_F(PrintedBatches, AFloodOfLpsMessagesIsCutToItsBeginningAndLastLine) {
  // The job is read to its end first, so that the failure is lp's exit status and not a broken
  // pipe. "lp: noise" with its line end is 10 bytes, so 5000000 bytes are 500000 whole lines and
  // the last word starts a line of its own.
  install("lp",
          "#!/bin/sh\ncat > /dev/null\nyes 'lp: noise' | head -c 5000000 >&2\n"
          "echo 'lp: the last word' >&2\nexit 1\n");
  CommandResult result = kinroll({"--envelopes", "--name", "SMITH"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_THAT(result.err, testing::StartsWith("Device I/O error in module KINROLL  at address "));
  EXPECT_LT(result.err.size(), 12000u);
  EXPECT_NE(result.err.find("\nlp: noise\nlp: noise\n"), std::string::npos);
  // On failure the last 200 bytes of the report are shown. The min() is for a shorter report:
  // without it the subtraction would wrap round and substr would throw.
  EXPECT_NE(result.err.find(" more bytes of messages cut]\nlp: the last word\n"), std::string::npos)
      << result.err.substr(result.err.size() - std::min<std::size_t>(200, result.err.size()));
}

// A PDF is refused where it would land on a terminal, as standard output or
// by a terminal's own name; /dev/null, beside it, is written as it is.
TEST_F(PrintedBatches, APdfForATerminalIsRefusedSayingToRedirectOrNameAFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // Status 2 is the refusal of the arguments, unlike the 1 of a failed device or file. The second
  // case writes the option as one argument, --output=-.
  const Case cases[] = {
      {{"--labels", "--output", "-"}, 2},
      {{"--envelopes", "--output=-"}, 2},
      {{"--return-labels", "--output", "/dev/tty"}, 2},
      {{"--labels", "--output", "/dev/null"}, 0},
  };
  for (const Case& c : cases) {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = c.arguments;
    launch.environment = {"PAPERSIZE=letter"};
    launch.directory = folder_.path();
    // The refusal depends on the output being a terminal, so these runs get a pseudo-terminal in
    // place of run_command().
    PtySession session(launch);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), c.status) << c.arguments.back();
    // Holds for /dev/null too: there the PDF goes to the device and none of it may show up on the
    // terminal.
    EXPECT_EQ(session.raw_output().find("%PDF"), std::string::npos) << c.arguments.back();
    if (c.status == 0) continue;
    EXPECT_NE(session.raw_output().find(
                  " are a PDF, which a terminal would show as garbage: redirect the output to a "
                  "file (> FILE) or name one with --output FILE; usage: kinroll "),
              std::string::npos)
        << session.raw_output();
  }
}

// A spooler command that never answers: it notes its process and waits.
constexpr std::string_view kHangingTool = R"(#!/bin/sh
echo $$ > "$PRINTED/hung-pid"
exec sleep 60
)";

struct HungBatch {
  const char* command;
  const char* hanging;  // the tool that hangs
  int signal_number;
};

// GoogleTest finds this function by the type of its argument and uses it to describe a case;
// without it a failure would show the bytes of the struct.
void PrintTo(const HungBatch& c, std::ostream* os) {
  *os << c.command << " while " << c.hanging << " runs, signal " << c.signal_number;
}

// PrintedBatches is a plain fixture, so the parameter is added here through WithParamInterface,
// and both kinds of test share its folder and scripts.
class BatchEndedBySignal : public PrintedBatches, public testing::WithParamInterface<HungBatch> {};

// The ending is the signal's, as at the terminal: no report, 128 + n, and the
// spooler command ended with the program.
TEST_P(BatchEndedBySignal, EndsWithTheSignalsStatusAndNoReport) {
  const HungBatch& c = GetParam();
  install("lpoptions", kDriverQueue);
  // Has to come after the line above: where lpoptions is the tool that hangs, this replaces the
  // script that answers. The other way round nothing would hang.
  install(c.hanging, kHangingTool);
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.arguments = {c.command};
  launch.environment = {"PATH=" + (folder_ / "bin").string() + ":/usr/bin:/bin",
                        "PRINTED=" + (folder_ / "printed").string(), "PAPERSIZE=letter"};
  launch.directory = folder_.path();
  PtySession session(launch);
  fs::path noted = folder_ / "printed" / "hung-pid";
  // The final line end shows that the whole number has been written. The script then turns into
  // sleep by exec and keeps its process number, so the number noted is that of the process that
  // waits.
  ASSERT_TRUE(session.wait_until([&] { return read_file(noted).ends_with("\n"); },
                                 std::string(c.hanging) + " started"));
  pid_t hung = std::stoi(read_file(noted));
  session.signal(c.signal_number);
  ASSERT_TRUE(session.wait_for_exit());
  // SIGHUP gives 129, SIGINT 130 and SIGTERM 143.
  EXPECT_EQ(session.exit_status(), 128 + c.signal_number);
  EXPECT_EQ(session.raw_output(), "");
  // Signal 0 sends nothing and just asks whether the process exists. One that has ended but was
  // not yet waited for still counts as existing, so ending the tool is not enough: it must be
  // reaped as well.
  EXPECT_NE(::kill(hung, 0), 0) << c.hanging << " outlived the program";
}

// The name of a child of the process that is running now; empty when none.
std::string running_child(pid_t parent, const std::string& name) {
  // The kernel lists children by thread. The first thread has the number of its process, hence the
  // same number twice, and a child started by another thread would not be found here.
  std::string path = "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent);
  std::istringstream children(read_file(path + "/children"));
  for (pid_t child; children >> child;) {
    // Between fork and exec a child still bears its parent's name, so a match also means that the
    // tool itself is running. The kernel cuts this name to 15 characters, which "lpoptions" fits.
    std::string comm = read_file("/proc/" + std::to_string(child) + "/comm");
    if (comm == name + "\n") return name;
  }
  return "";
}

// The real spooler's tools, asking a scheduler that takes the connection and
// never answers: the signal that ends the wait ends the batch as it ends mode 6.
TEST_F(PrintedBatches, ASignalWhileTheRealSpoolerWaitsEndsTheBatchQuietly) {
  if (!testing_support::find_program("lp") || !testing_support::find_program("lpoptions")) {
    GTEST_SKIP() << testing_support::needs_package("lp and lpoptions (Debian cups-client)");
  }
  testing_support::LoopbackSocket silent(true);
  ASSERT_TRUE(silent.ready());
  for (const char* command : {"--labels", "--envelopes"}) {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = {command};
    // The scripts' folder is left out of PATH so that the system's own tools run. CUPS_SERVERROOT
    // points to the test's folder, which keeps the machine's client settings out of the test.
    launch.environment = {"PATH=/usr/bin:/bin", "CUPS_SERVER=" + silent.server(),
                          "CUPS_SERVERROOT=" + folder_.path().string(), "PAPERSIZE=letter"};
    launch.directory = folder_.path();
    PtySession session(launch);
    // Both commands ask lpoptions before they send anything, so this is the wait to interrupt. A
    // signal sent sooner could reach the program while it is still starting, and the test would
    // say nothing about the spooler.
    ASSERT_TRUE(session.wait_until(
        [&] { return !running_child(session.pid(), "lpoptions").empty(); }, "lpoptions asking"));
    session.signal(SIGTERM);
    ASSERT_TRUE(session.wait_for_exit());
    EXPECT_EQ(session.exit_status(), 128 + SIGTERM) << command;
    EXPECT_EQ(session.raw_output(), "") << command;
  }
}

// Both tools are made to hang for envelopes and for sheets of labels; return labels are tried with
// lp alone.
INSTANTIATE_TEST_SUITE_P(Signals, BatchEndedBySignal,
                         testing::Values(HungBatch{"--envelopes", "lp", SIGTERM},
                                         HungBatch{"--envelopes", "lp", SIGHUP},
                                         HungBatch{"--envelopes", "lpoptions", SIGINT},
                                         HungBatch{"--labels", "lp", SIGINT},
                                         HungBatch{"--labels", "lpoptions", SIGTERM},
                                         HungBatch{"--return-labels", "lp", SIGHUP}));

// The pages of a file of envelopes are those printed one by one.
TEST_F(PrintedBatches, AFileOfEnvelopesHoldsEachEnvelopesPageInTurn) {
  ASSERT_EQ(kinroll({"--envelopes", "--output", "all.pdf", "--free-matter"}).exit_status, 0);
  std::string all = read_file(folder_ / "all.pdf");
  EXPECT_EQ(testing_support::read_printed_page(all).pages, 3);
  // --name matches from the start of the name: SMITH and AMY contain an M as well, yet "M" has to
  // choose one record, or the page count below would not be 1. It also keeps the umlaut out of the
  // arguments.
  const char* names[] = {"SMITH", "JONES", "M"};
  const Record* records[] = {&kSmith, &kJones, &kMueller};
  for (int page = 1; page <= 3; ++page) {
    ASSERT_EQ(
        kinroll({"--envelopes", "--name", names[page - 1], "--free-matter", "--output", "one.pdf"})
            .exit_status,
        0);
    std::string one = read_file(folder_ / "one.pdf");
    testing_support::PrintedPage alone = testing_support::read_printed_page(one);
    EXPECT_EQ(alone.pages, 1);
    EXPECT_EQ(alone.lines, testing_support::expected_lines(envelope(*records[page - 1], true)));
    std::string picture = testing_support::png_of(all, 36, 0, page);
    // Without this check two drawings that both failed would be two empty strings and would pass
    // as equal.
    ASSERT_FALSE(picture.empty()) << "pdftoppm (Debian poppler-utils) cannot draw it";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both pictures, which are binary,
    // when they differ.
    EXPECT_TRUE(picture == testing_support::png_of(one, 36)) << "page " << page;
  }
}

// A private scheduler with the raw default queue "envelopes" and the queue
// "office" of the generic PDF driver, found through the real lp and lpoptions.
class SpooledBatches : public testing_support::OfficeSchedulerSuite<> {
 protected:
  void SetUp() override {
    OfficeSchedulerSuite::SetUp();
    // A skip in the base class leaves only the base's SetUp, and control returns here, so the test
    // has to be asked whether it was skipped before going on.
    if (IsSkipped()) return;
    write_file(folder_ / "kinroll.fls", record_file({kSmith, kJones, kMueller}));
    write_file(folder_ / "kinroll.fl2", "ANN OWNER\r\n7 HOME ST\r\nMYTOWN ST 11111\r\n");
  }

  // An empty destination leaves LPDEST unset, so the scheduler's default queue is used; an empty
  // server means the private scheduler.
  CommandResult kinroll(std::vector<std::string> arguments, const std::string& destination = "",
                        const std::string& server = "") {
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.arguments = std::move(arguments);
    launch.environment = {"PATH=/usr/bin:/bin",
                          "CUPS_SERVER=" + (server.empty() ? scheduler_->server() : server),
                          "CUPS_SERVERROOT=" + scheduler_->client_root().string(), "PAPERSIZE=a4"};
    if (!destination.empty()) launch.environment.push_back("LPDEST=" + destination);
    launch.directory = folder_.path();
    return run_command(launch);
  }

  TempDirectory folder_;
};

TEST_F(SpooledBatches, TheRawQueueGetsOneJobPerEnvelopeAndRefusesLabels) {
  // Jobs are counted from here on, so that earlier ones on the same scheduler do not matter.
  std::size_t before = scheduler_->captured();
  CommandResult result = kinroll({"--envelopes"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> jobs = scheduler_->jobs(before + 3);
  ASSERT_EQ(jobs.size(), before + 3) << scheduler_->logs();
  EXPECT_EQ(jobs[before], envelope(kSmith, false));
  EXPECT_EQ(jobs[before + 1], envelope(kJones, false));
  EXPECT_EQ(jobs[before + 2], envelope(kMueller, false));

  CommandResult labels = kinroll({"--labels"});
  EXPECT_EQ(labels.exit_status, 1);
  EXPECT_EQ(std::count(labels.err.begin(), labels.err.end(), '\n'), 1) << labels.err;
  EXPECT_EQ(scheduler_->captured(), before + 3);
}

TEST_F(SpooledBatches, ThePdfQueueGetsAPageJobPerEnvelopeAndTheSheetsAsOneJob) {
  std::size_t before = scheduler_->captured();
  // "5/" picks the birthday 5/7/1950 and neither 1/2 nor 3/1, so one envelope is sent. LPDEST is
  // the office queue, which has a driver, so it goes as a PDF page and not as raw text.
  ASSERT_EQ(kinroll({"--envelopes", "--date", "5/", "--free-matter"}, "office").exit_status, 0);
  std::vector<std::string> jobs = scheduler_->jobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << scheduler_->logs();
  testing_support::PrintedPage page =
      testing_support::read_printed_page(testing_support::pdf_in(jobs.back()));
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_EQ(page.pages, 1);
  EXPECT_EQ(page.lines, testing_support::expected_lines(envelope(kSmith, true)));

  CommandResult result = kinroll({"--labels", "--sheet", "L7163"}, "office");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  jobs = scheduler_->jobs(before + 2);
  ASSERT_EQ(jobs.size(), before + 2) << scheduler_->logs();
  std::string sheet = testing_support::pdf_in(jobs.back());
  page = testing_support::read_printed_page(sheet);
  EXPECT_EQ(page.pages, 1);
  // The driver redraws the page, so the size may differ by half a point here, against 0.01 for a
  // PDF taken straight from the program. The height is 297 / 25.4 * 72 = 841.89.
  EXPECT_NEAR(page.width, 595.28, 0.5);
  EXPECT_NEAR(page.height, 841.89, 0.5);
  // The driver redraws the page; the words stay on their labels.
  const kinroll::model::LabelSheet& l7163 = *kinroll::model::label_sheet("L7163");
  std::string why_not;
  std::vector<testing_support::TextBox> words = testing_support::text_boxes(sheet, why_not);
  ASSERT_TRUE(why_not.empty()) << why_not;
  std::vector<std::string> first_words;
  for (int index = 0; index < 3; ++index) {
    kinroll::model::Box box = l7163.label(index);
    std::string text;
    for (const testing_support::TextBox& word : words) {
      // A word counts when its whole box lies within the label, with y growing downwards. One that
      // crosses an edge is left out, and the comparison below then fails for want of it.
      if (word.x_min >= box.left && word.x_max <= box.right() && word.y_min >= box.top &&
          word.y_max <= box.bottom()) {
        text += word.word + " ";
      }
    }
    first_words.push_back(text);
  }
  // Each word adds a space, so the texts end in one. The empty street of JONES adds no word, and
  // the code page 437 letters come back as UTF-8: 9A as C3 9C, E1 as C3 9F.
  EXPECT_EQ(first_words, (std::vector<std::string>{
                             "SMITH JOHN 12 MAIN ST SPRINGFIELD IL 62701 ",
                             "JONES AMY BOX 12 CAPITAL CITY ",
                             "M\xC3\x9CLLER J\xC3\x9CRGEN GRO\xC3\x9F"
                             "E BLEICHEN 5 20354 HAMBURG ",
                         }));
}

// No such queue, or no scheduler at all: the labels are refused in lp's own
// words, as the envelopes are, and nothing arrives.
TEST_F(SpooledBatches, WithoutTheQueueOrTheSchedulerLabelsSayDeviceTimeoutInLpsWords) {
  testing_support::LoopbackSocket refusing(false);
  ASSERT_TRUE(refusing.ready());
  struct Case {
    const char* destination;
    std::string server;
    const char* words;
  };
  // The first case reaches the private scheduler and asks for a queue it does not have; the second
  // names no queue but goes to a port that refuses the connection.
  const Case cases[] = {
      {"nosuch", "", "names default destination that does not exist"},
      {"", refusing.server(), "lpstat -r: scheduler is not running"},
  };
  std::size_t before = scheduler_->captured();
  for (const Case& c : cases) {
    for (const char* command : {"--labels", "--envelopes"}) {
      CommandResult result = kinroll({command}, c.destination, c.server);
      EXPECT_EQ(result.exit_status, 1) << command;
      EXPECT_THAT(result.err, testing::StartsWith("Device timeout in module KINROLL  at address "))
          << command;
      EXPECT_NE(result.err.find(c.words), std::string::npos) << command << ": " << result.err;
    }
  }
  EXPECT_EQ(scheduler_->captured(), before);
}

}  // namespace
}  // namespace e2e
