// What the scheduler says of the destination decides the job: stand-in
// lpoptions, lpstat, lp and fc-match scripts tell the queue's state, kind,
// media and font; and the spooler commands never hold the program hostage.
#include "system/print_queue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <list>
#include <thread>

#include "model/failure.h"
#include "system/printer.h"
#include "system/spooler.h"
#include "tests/support/envelope_printout.h"
#include "tests/support/failure_of.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/privileges.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using kinroll::system::Printer;
using testing_support::contents;
using testing_support::failure_of;
using testing_support::needs_package;
using testing_support::ScopedVariable;
using testing_support::write_file;

const testing_support::EnvelopeLines kTo = {"JOHN SMITH", "77 HARBOR VIEW LANE",
                                            "PORTSMOUTH, NH 03801"};

void print_envelope(Printer& printer,
                    const testing_support::EnvelopeLines& from = testing_support::kSampleSender,
                    const testing_support::EnvelopeLines& to = kTo) {
  testing_support::print_marked_envelope(printer, from, to);
}

// The listing of a healthy, idle queue, from which the tests derive the others by swapping single
// name=value pairs. The queue's name, office, stands only at the end of the URI.
const std::string kOfficeListing =
    "copies=1 printer-is-accepting-jobs=true printer-make-and-model='Generic PDF Printer' "
    "printer-state=3 printer-state-reasons=none printer-type=4124 "
    "printer-uri-supported=ipp://localhost/printers/office";

// lpoptions, lpstat and lp beside each other, each a script of the test's; lp
// records its arguments and its job.
class StandInTools : public ::testing::Test {
 protected:
  // The members below are initialized before this body runs, so PATH already names the bin folder
  // when it is created here.
  StandInTools() {
    fs::create_directory(bin());
    // The script numbers its calls by counting the args- files already there: the first call
    // writes args-0 and job-0, the second args-1 and job-1. Arguments are kept one to a line,
    // which lets a test look for a whole argument between two line ends, and the job is whatever
    // arrives on standard input.
    install("lp", "cd '" + folder() + "' || exit 99\nn=$(ls | grep -c '^args-')\n" +
                      "printf '%s\\n' \"$@\" > args-$n\ncat > job-$n\n");
  }

  void install(const std::string& tool, const std::string& body) {
    write_file(bin() / tool, "#!/bin/sh\n" + body, fs::perms::owner_all);
  }
  // An lpoptions that answers each question as its arguments match: "" for none.
  void install_lpoptions(const std::vector<std::pair<std::string, std::string>>& answers) {
    // "$*" joins the arguments with spaces, so the key '-p office -l' matches a call with exactly
    // those three. The quoted END keeps the shell from expanding anything in the answer, and a
    // question without an entry exits with 1, as a failing lpoptions would. Keys must hold no
    // single quote, and answers no line that is just END.
    std::string script = "case \"$*\" in\n";
    for (const auto& [arguments, answer] : answers) {
      script += "  '" + arguments + "') cat <<'END'\n" + answer + "\nEND\n  ;;\n";
    }
    install("lpoptions", script + "  *) exit 1 ;;\nesac\n");
  }

  // Opens a new printer on each call, so scripts and variables have to be in place before it. The
  // result is empty when the envelope printed.
  std::optional<kinroll::model::Failure> print_failure() {
    Printer printer(kinroll::system::open_system_printer());
    return failure_of([&] { print_envelope(printer); });
  }
  // Prints, with what went wrong when it fails.
  testing::AssertionResult prints() {
    auto failure = print_failure();
    if (!failure) return testing::AssertionSuccess();
    return testing::AssertionFailure() << failure->message << ": " << failure->detail;
  }
  bool nothing_sent() const { return !fs::exists(file("args-0")); }
  // Ends in that failure, said in those words, with nothing sent.
  testing::AssertionResult refused(const std::optional<kinroll::model::Failure>& failure,
                                   const std::string& message, const std::string& words) const {
    // Takes the failure instead of printing itself, so that a caller can time the print or use
    // other limits first. The words must match exactly, and only then is it checked that lp was
    // not run.
    if (!failure) return testing::AssertionFailure() << "it printed";
    if (failure->message != message || failure->detail != words) {
      return testing::AssertionFailure() << failure->message << ": " << failure->detail;
    }
    if (!nothing_sent()) return testing::AssertionFailure() << "sent: " << arguments();
    return testing::AssertionSuccess();
  }
  std::string arguments() const { return contents(file("args-0")); }
  std::string job() const { return contents(file("job-0")); }

  fs::path bin() const { return directory_.path() / "bin"; }
  std::string folder() const { return directory_.path().string(); }
  fs::path file(const std::string& name) const { return directory_.path() / name; }

  // Must stay the first member: path_ below calls bin(), which reads directory_, and members are
  // initialized in the order they are declared.
  testing_support::ScratchDirectory directory_;
  ScopedVariable path_{"PATH", bin().string() + ":/usr/bin:/bin"};
  // This and the next three lines shut out the settings of whoever runs the tests. A test that
  // needs another value declares a ScopedVariable of its own on top.
  ScopedVariable envelope_{"KINROLL_ENVELOPE", std::nullopt};
  ScopedVariable turn_{"KINROLL_ENVELOPE_ROTATE", std::nullopt};
  ScopedVariable paper_{"PAPERSIZE", "a4"};
  ScopedVariable paper_file_{"PAPERCONF", std::nullopt};
};

// ---------------------------------------------------------------------------
// Queue states

struct StateCase {
  const char* name;
  std::string changed;  // replaces its name=value in the listing
  const char* lpstat;   // what lpstat says, or none: no lpstat beside lp
  const char* words;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to a fixture that is already a Test, which is why it takes WithParamInterface
// and not TestWithParam. The other parameterized fixtures below do the same.
class QueueState : public StandInTools, public ::testing::WithParamInterface<StateCase> {};

TEST_P(QueueState, IsADeviceTimeoutBeforeAnythingIsSent) {
  std::string listing = kOfficeListing;
  // Keeps the '=' in the search text: for printer-state=5 it is "printer-state=", which cannot
  // match printer-state-reasons=none.
  std::string option = GetParam().changed.substr(0, GetParam().changed.find('=') + 1);
  std::size_t at = listing.find(option);
  // Replaces up to the next space, here printer-state=3 by printer-state=5. A quoted value with
  // spaces in it, like the make and model, would be cut at its first space.
  listing.replace(at, listing.find(' ', at) - at, GetParam().changed);
  install_lpoptions({{"", listing}});
  if (GetParam().lpstat != nullptr) {
    // The text becomes the format of the shell's printf, so it must hold no single quote and no
    // percent sign. An empty text still installs an lpstat, one that succeeds and says nothing,
    // which is a different case from nullptr.
    install("lpstat", std::string("printf '") + GetParam().lpstat + "'\n");
  }
  EXPECT_TRUE(refused(print_failure(), "Device timeout", GetParam().words));
}

// Where lpstat explains the state, its words are the detail, with each run of line ends, tabs and
// spaces drawn into one space: "-\n\tOut for lunch" becomes "- Out for lunch". Without such words
// the detail is made from the listing, as in "office is stopped" or "office is offline:" and the
// reasons. UnreachableWhileSendingAJob has a state that alone would not stop the print, so there
// the lpstat text decides.
INSTANTIATE_TEST_SUITE_P(
    States, QueueState,
    ::testing::Values(
        StateCase{"Stopped", "printer-state=5",
                  "printer office disabled since Mon Dec 21 08:24:10 2026 -\\n\\tOut for lunch\\n",
                  "lpstat: printer office disabled since Mon Dec 21 08:24:10 2026 - Out for lunch"},
        StateCase{"NotAcceptingJobs", "printer-is-accepting-jobs=false",
                  "office not accepting requests since Mon Dec 21 08:24:10 2026 -\\n"
                  "\\tRejecting Jobs\\n",
                  "lpstat: office not accepting requests since Mon Dec 21 08:24:10 2026 - "
                  "Rejecting Jobs"},
        StateCase{"OfflineWithoutLpstat", "printer-state-reasons=offline-report", nullptr,
                  "office is offline: offline-report"},
        StateCase{"TimedOut", "printer-state-reasons=media-low-warning,timed-out-error", nullptr,
                  "office is offline: media-low-warning,timed-out-error"},
        StateCase{"StoppedLpstatSilent", "printer-state=5", "", "office is stopped"},
        StateCase{"UnreachableWhileSendingAJob", "printer-state=4",
                  "printer office now printing office-3.  enabled since Mon Dec 21 08:56:07 "
                  "2026\n\tThe printer may not exist or is unavailable at this time.\n",
                  "lpstat: printer office now printing office-3. enabled since Mon Dec 21 "
                  "08:56:07 2026 The printer may not exist or is unavailable at this time."}));

// A queue busy with another job, its printer answering, takes the envelope after it.
TEST_F(StandInTools, AQueuePrintingAnotherJobTakesTheEnvelope) {
  std::string listing = kOfficeListing;
  // 15 is the length of "printer-state=3". The new state is the one of
  // UnreachableWhileSendingAJob, and only what lpstat says differs: this queue is sending data, so
  // the envelope may wait its turn.
  listing.replace(listing.find("printer-state=3"), 15, "printer-state=4");
  install_lpoptions({{"", listing}});
  install("lpstat",
          "printf 'printer office now printing office-2.\n\tSending data to printer.\n'\n");
  EXPECT_TRUE(prints());
}

TEST_F(StandInTools, OtherStateReasonsPrint) {
  std::string listing = kOfficeListing;
  // 26 is the length of "printer-state-reasons=none". The media-low-warning here also stands in
  // the TimedOut case, which shows that timed-out-error is what refuses there.
  listing.replace(listing.find("printer-state-reasons=none"), 26,
                  "printer-state-reasons=media-low-warning,connecting-to-device");
  install_lpoptions({{"", listing}});
  EXPECT_TRUE(prints());
  // A queue with a driver is sent a PDF; the raw class further down gets plain bytes.
  EXPECT_TRUE(job().starts_with("%PDF-"));
}

// ---------------------------------------------------------------------------
// The media the queue takes

const std::string kDriverlessMedia =
    "PageSize/Media Size: A4 Env10 EnvDL EnvDL.Fullbleed Legal *Letter\n"
    "MediaType/Media Type: Auto Envelope *Stationery";

TEST_F(StandInTools, TheEnvelopeGoesByTheQueuesNameForItsSize) {
  // The second question carries the name office, which the program has to take from the first
  // answer.
  install_lpoptions({{"", kOfficeListing}, {"-p office -l", kDriverlessMedia}});
  ASSERT_TRUE(prints());
  // The line ends on both sides make this the whole argument, so media=EnvDL.Fullbleed would not
  // pass. No envelope is set here, so this is the default size, 110 x 220 mm, under the queue's
  // name for it.
  EXPECT_NE(arguments().find("\nmedia=EnvDL\n"), std::string::npos) << arguments();
}

// The envelope is both the value of KINROLL_ENVELOPE and the name the case is printed under.
struct MissingMediumCase {
  const char* envelope;
  std::string media;
  const char* words;
};

void PrintTo(const MissingMediumCase& c, std::ostream* os) { *os << c.envelope; }

class MissingMedium : public StandInTools,
                      public ::testing::WithParamInterface<MissingMediumCase> {};

// The medium is compared with the queue's list before lp runs; refused() also checks that nothing
// was sent.
TEST_P(MissingMedium, IsSaidWithTheEnvelopesTheQueueHas) {
  install_lpoptions({{"", kOfficeListing}, {"-p office -l", GetParam().media}});
  ScopedVariable envelope("KINROLL_ENVELOPE", GetParam().envelope);
  EXPECT_TRUE(refused(print_failure(), "Device I/O error", GetParam().words));
}

// Of the six sizes in kDriverlessMedia the message names two: A4, Legal and Letter are no
// envelopes, and the EnvDL.Fullbleed variant is left out. A known name and a custom size are
// refused in the same words, each with its measures in whole millimeters.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MissingMedium,
    ::testing::Values(
        MissingMediumCase{"EnvC5", kDriverlessMedia,
                          "The queue office takes no EnvC5 envelope (162 x 229 mm); the "
                          "envelope sizes it takes: Env10, EnvDL"},
        MissingMediumCase{"Custom.120x235mm", kDriverlessMedia,
                          "The queue office takes no Custom.120x235mm envelope (120 x 235 mm); "
                          "the envelope sizes it takes: Env10, EnvDL"},
        MissingMediumCase{"Monarch", "PageSize/Media Size: *A4 Letter",
                          "The queue office takes no Monarch envelope (98 x 190 mm); it takes no "
                          "envelope size at all"}));

TEST_F(StandInTools, AQueueThatListsNoMediaGetsTheEnvelopesOwnName) {
  install_lpoptions({{"", kOfficeListing}});
  ASSERT_TRUE(prints());
  EXPECT_NE(arguments().find("\nmedia=iso_dl_110x220mm\n"), std::string::npos) << arguments();
}

// ---------------------------------------------------------------------------
// Classes

const std::string kClassListing =
    "printer-is-accepting-jobs=true printer-make-and-model='Local Printer Class' "
    "printer-state=3 printer-state-reasons=none printer-type=5 "
    "printer-uri-supported=ipp://localhost/classes/envelopes";
const std::string kRawMember =
    "printer-make-and-model='Local Raw Printer' printer-type=4 printer-state=3";
// Differs from the raw member in make and type only, so those are all the program has to tell the
// two kinds apart.
const std::string kDrivenMember =
    "printer-make-and-model='Generic PDF Printer' printer-type=4124 printer-state=3";

class PrinterClass : public StandInTools {
 protected:
  void install_class(const std::string& second_member) {
    // Answers only the question for the members of this class and fails for others. The members
    // follow the heading, one to a line behind a tab.
    install("lpstat",
            "[ \"$*\" = '-c envelopes' ] || exit 1\n"
            "printf 'members of class envelopes:\\n\\tdesk\\n\\thall\\n'\n");
    // desk is raw in both tests, and hall is what the test makes it. hall also lists its media,
    // EnvDL among them, so a refusal cannot come from a missing envelope size.
    install_lpoptions({{"", kClassListing},
                       {"-p desk", kRawMember},
                       {"-p hall", second_member},
                       {"-p hall -l", kDriverlessMedia}});
  }
};

TEST_F(PrinterClass, OfRawQueuesGetsTheRawBytes) {
  install_class(kRawMember);
  ASSERT_TRUE(prints());
  // Compares all the arguments, so a media option beside raw would fail the test. The job then
  // opens with the sender's name itself and not with a PDF header.
  EXPECT_EQ(arguments(), "-s\n-o\nraw\n");
  EXPECT_TRUE(job().starts_with("HAROLD P. WINTERBOTTOM"));
}

TEST_F(PrinterClass, MixingRawAndDrivenQueuesIsRefused) {
  install_class(kDrivenMember);
  EXPECT_TRUE(
      refused(print_failure(), "Device I/O error",
              "The class envelopes mixes raw queues (desk) with queues that have a driver (hall): "
              "an envelope cannot suit both"));
}

// ---------------------------------------------------------------------------
// The page: its turn, its font, one page however long the fields

TEST_F(StandInTools, TheTurnIsTheUsersToChoose) {
  install_lpoptions({{"", kOfficeListing}});
  ScopedVariable turn("KINROLL_ENVELOPE_ROTATE", "180");
  ASSERT_TRUE(prints());
  // The matrix maps (x, y) to (y, 623.62 - x), where 623.62 points are the 220 mm of the
  // envelope's long side (220 / 25.4 * 72). A line starting at x = 0 therefore begins at the top
  // of the upright page and runs down it.
  EXPECT_NE(job().find("q 0.00 -1.00 1.00 0.00 0.00 623.62 cm"), std::string::npos);
}

TEST_F(StandInTools, AnUnknownTurnIsRefused) {
  install_lpoptions({{"", kOfficeListing}});
  ScopedVariable turn("KINROLL_ENVELOPE_ROTATE", "45");
  EXPECT_TRUE(refused(print_failure(), "Device I/O error",
                      "KINROLL_ENVELOPE_ROTATE must be 0, 90, 180 or 270, not \"45\""));
}

// At 17 characters per inch the long side of 90 mm has room for about 60 characters (90 / 25.4 *
// 17), even before margins. The queue lists no media, so the size is not refused earlier as one it
// does not take.
TEST_F(StandInTools, AnEnvelopeTooNarrowForTheLinesIsRefusedByName) {
  install_lpoptions({{"", kOfficeListing}});
  ScopedVariable envelope("KINROLL_ENVELOPE", "Custom.60x90mm");
  auto failure = print_failure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
  EXPECT_EQ(failure->detail,
            "The envelope Custom.60x90mm (60 x 90 mm) is too narrow for the envelope's lines "
            "even at 17 characters per inch");
}

constexpr const char* kFreeMono = "/usr/share/fonts/truetype/freefont/FreeMono.ttf";

// FreeMono leaves the post table's fixed-pitch flag unset.
TEST_F(StandInTools, AFreeMonoOnlyFontSetPrintsInFreeMono) {
  if (!fs::exists(kFreeMono)) GTEST_SKIP() << needs_package("FreeMono (Debian fonts-freefont-ttf)");
  install_lpoptions({{"", kOfficeListing}});
  // The path is an argument of printf and not its format, and no line end follows it.
  install("fc-match", std::string("printf '%s' '") + kFreeMono + "'\n");
  ASSERT_TRUE(prints());
  // The space behind the name keeps a longer one, such as FreeMonoBold, from matching.
  EXPECT_NE(job().find("/BaseFont /FreeMono "), std::string::npos);
}

// The longest fields an answer holds: wrapped at 80 columns they are 31 lines.
TEST_F(StandInTools, LongestFieldsPrintOnOnePageInsideTheMargins) {
  install_lpoptions({{"", kOfficeListing}});
  std::string field(255, 'W');
  // Opens its own printer because print_failure() always prints the sample addresses.
  Printer printer(kinroll::system::open_system_printer());
  ASSERT_FALSE(failure_of([&] {
    print_envelope(printer, {field, field, field}, {field, field, field});
  }));
  testing_support::PrintedPage page = testing_support::read_printed_page(job());
  // A reason here means that the page could not be read on this machine, which is a skip and not a
  // failure of the print.
  if (!page.why_not.empty()) GTEST_SKIP() << page.why_not;
  EXPECT_EQ(page.pages, 1);
  std::string why_not;
  std::vector<testing_support::TextBox> boxes = testing_support::text_boxes(job(), why_not);
  ASSERT_FALSE(boxes.empty()) << why_not;
  std::size_t letters = 0;
  // Counts letters and not words, since wrapping splits each field into several words. Six fields
  // of 255 make 1530, and a line lost or cut at the edge of the page would lower the sum.
  for (const auto& box : boxes) letters += std::count(box.word.begin(), box.word.end(), 'W');
  EXPECT_EQ(letters, 6 * field.size()) << "nothing but empty lines is left off";
  for (const auto& box : boxes) {
    EXPECT_GE(box.x_min, 17.5) << box.word;
    EXPECT_GE(box.y_min, 17.5) << box.word;
    EXPECT_LE(box.x_max, page.width - 17.5) << box.word;
    EXPECT_LE(box.y_max, page.height - 17.5) << box.word;
  }
}

// ---------------------------------------------------------------------------
// Files of other programs, read within bounds

struct OutsideFileCase {
  const char* name;
  const char* variable;  // PAPERCONF, or FONT for the file fc-match names
  // A function and not a path, because the scratch folder exists only once the test runs.
  std::function<std::string(const fs::path&)> make;  // makes the file in a folder; its path
  const char* why;
};

void PrintTo(const OutsideFileCase& c, std::ostream* os) { *os << c.name; }

class OutsideFile : public StandInTools, public ::testing::WithParamInterface<OutsideFileCase> {};

TEST_P(OutsideFile, OtherThanASmallRegularFileIsADeviceIOError) {
  install_lpoptions({{"", kOfficeListing}});
  std::string path = GetParam().make(directory_.path());
  // A list builds each variable in place and leaves it there, so ScopedVariable need not be
  // movable.
  std::list<ScopedVariable> paper;
  if (std::string(GetParam().variable) == "PAPERCONF") {
    // The fixture sets PAPERSIZE to a4; it is cleared here so that the paper has to come from the
    // file.
    paper.emplace_back("PAPERSIZE", std::nullopt);
    paper.emplace_back("PAPERCONF", path);
  } else {
    install("fc-match", "printf '%s' '" + path + "'\n");
  }
  // Opening a fifo that has no writer blocks, and reading /dev/zero finds no end, so the time
  // taken is part of the result.
  auto started = std::chrono::steady_clock::now();
  auto failure = print_failure();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << "no hang";
  EXPECT_TRUE(refused(failure, "Device I/O error", path + ": " + GetParam().why));
}

std::string fifo(const fs::path& folder) {
  std::string path = (folder / "fifo").string();
  ::mkfifo(path.c_str(), 0600);
  return path;
}

// Callers pass one byte more than the limit: 65537 is 64 * 1024 + 1 for the paper file, and (32 <<
// 20) + 1 is one byte over 32768 KiB for the font.
std::string large_file(const fs::path& folder, std::size_t size) {
  fs::path path = folder / "large";
  write_file(path, std::string(size, 'a'));
  return path.string();
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutsideFile,
    ::testing::Values(
        OutsideFileCase{"PaperFileIsADevice", "PAPERCONF",
                        [](const fs::path&) { return std::string("/dev/zero"); },
                        "not a regular file"},
        OutsideFileCase{"PaperFileIsAFifo", "PAPERCONF", fifo, "not a regular file"},
        OutsideFileCase{"PaperFileTooLarge", "PAPERCONF",
                        [](const fs::path& folder) { return large_file(folder, 65537); },
                        "larger than 64 KiB"},
        OutsideFileCase{"FontIsADevice", "FONT",
                        [](const fs::path&) { return std::string("/dev/zero"); },
                        "not a regular file"},
        OutsideFileCase{"FontIsAFifo", "FONT", fifo, "not a regular file"},
        OutsideFileCase{"FontTooLarge", "FONT",
                        [](const fs::path& folder) { return large_file(folder, (32 << 20) + 1); },
                        "larger than 32768 KiB"}));

// ---------------------------------------------------------------------------
// Spooler commands that hang

constexpr kinroll::system::SpoolerLimits kShortLimits = {std::chrono::seconds(1),
                                                         std::chrono::seconds(1)};

// Goes past open_system_printer() to pass limits of one second, which keeps the tests of hanging
// commands short. The details they expect, "in 1 s", follow from these limits.
std::optional<kinroll::model::Failure> print_with_short_limits(const fs::path& lp) {
  Printer printer(kinroll::system::open_spooler_printer(
      lp.string(), kinroll::model::code_page_437(), kShortLimits));
  return failure_of([&] { print_envelope(printer); });
}

TEST_F(StandInTools, ASchedulerThatGivesNoAnswerIsADeviceTimeoutWithinTheLimit) {
  // exec puts sleep in the place of the shell, so stopping the started process stops the sleep too
  // and leaves no child behind. 30 s is far beyond the 5 s the test allows.
  install("lpoptions", "exec sleep 30\n");
  auto started = std::chrono::steady_clock::now();
  auto failure = print_with_short_limits(bin() / "lp");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_TRUE(
      refused(failure, "Device timeout", "lpoptions: the print scheduler gave no answer in 1 s"));
}

TEST_F(StandInTools, AnLpThatGivesNoAnswerIsADeviceIOErrorWithinTheLimit) {
  install("lp", "exec sleep 30\n");
  auto started = std::chrono::steady_clock::now();
  auto failure = print_with_short_limits(bin() / "lp");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // Does not use refused(), whose check for args-0 means nothing with this lp. A silent lp is an
  // I/O error, where a silent scheduler above is a timeout.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
  EXPECT_EQ(failure->detail, "lp: gave no answer in 1 s, and was stopped");
}

struct SignalCase {
  int number;
  const char* name;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileLpRuns : public StandInTools, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWhileLpRuns, EndsTheProgramAtOnceAndLpWithIt) {
  // exec keeps the process number, so the $$ written before it is also that of the sleep which the
  // test looks for at the end.
  install("lp", "echo $$ > '" + folder() + "/lp-pid'\nexec sleep 30\n");
  std::thread sender([&] {
    // Sent to the process, the signal must reach the thread that waits for lp.
    sigset_t signals;
    sigfillset(&signals);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The deadline lets the signal go out even if lp does not start, so the join below cannot wait
    // forever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(file("lp-pid")) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The shell creates lp-pid before echo fills it, so the file's existence alone does not mean
    // that the number is in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), GetParam().number);
  });
  auto started = std::chrono::steady_clock::now();
  Printer printer(kinroll::system::open_system_printer());
  // Stays empty if printing ends in any way other than Terminated, and then the comparison with
  // the signal's number fails.
  std::optional<int> ended;
  try {
    print_envelope(printer);
  } catch (const kinroll::model::Terminated& terminated) {
    ended = terminated.signal_number;
  }
  // Joined before any check, since a std::thread destroyed while still joinable ends the whole
  // test program.
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(ended, GetParam().number);
  pid_t lp = std::stoi(contents(file("lp-pid")));
  // Signal 0 only asks whether the process exists. A dead child that has not been waited for still
  // counts as existing, so this also requires that lp was reaped.
  EXPECT_NE(::kill(lp, 0), 0) << "lp is gone with the program";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileLpRuns,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}));

}  // namespace
