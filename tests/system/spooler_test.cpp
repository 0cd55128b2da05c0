// The system printer through the spooler's lp command: a stand-in lp script
// for the job's form and the failure texts, and a private scheduler (cupsd on
// loopback, with a backend that captures each job to a file) end to end.
#include "system/spooler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <vector>

#include "model/failure.h"
#include "system/printer.h"
#include "tests/support/failure_of.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/private_scheduler.h"
#include "tests/support/privileges.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using kinroll::model::Failure;
using kinroll::system::Printer;
using testing_support::contents;
using testing_support::needs_machine_without;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// Parentheses matter here: with braces the count would be taken as a character of an initializer
// list.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

using testing_support::failure_of;

using testing_support::ScopedVariable;

// Code page 437 letters (0x9A is U-umlaut, 0x81 u-umlaut) must pass untouched.
const std::string kPlainEnvelope =
    "HAROLD P. WINTERBOTTOM\r\n"
    "1442 OLD MILL ROAD\r\n"
    "CEDAR FALLS, IA 50613\r\n"
    "\r\n\r\n\r\n\r\n" +
    blanks(26) + "J\x9aRGEN M\x81LLER\r\n" + blanks(26) + "77 HARBOR VIEW LANE\r\n" + blanks(26) +
    "PORTSMOUTH, NH 03801\r\n";

// The padding centres both marks on the same column: 22 letters plus 44 blanks start FREE MATTER
// at offset 66, and 18 plus 47 start FOR THE BLIND at 65, so both have their middle at 71.5. From
// CEDAR on, the text is copied from kPlainEnvelope, which must therefore be defined above this
// constant.
const std::string kMarkedEnvelope = "HAROLD P. WINTERBOTTOM" + blanks(44) + "FREE MATTER\r\n" +
                                    "1442 OLD MILL ROAD" + blanks(47) + "FOR THE BLIND\r\n" +
                                    kPlainEnvelope.substr(kPlainEnvelope.find("CEDAR"));

// An envelope's ten lines, printed as one document the way the address book prints them.
void print_envelope(Printer& printer, bool free_matter) {
  const std::string& envelope = free_matter ? kMarkedEnvelope : kPlainEnvelope;
  // Cuts the constant at each CR LF and hands over the bare line; the four empty lines go through
  // as empty strings and keep the addressee at the right height. The tests compare the job with
  // the whole constant, so the line ends have to come back from printer_line. Text after the last
  // CR LF would not be printed, so the constants must end with one.
  std::size_t start = 0;
  for (std::size_t end = envelope.find("\r\n"); end != std::string::npos;
       end = envelope.find("\r\n", start)) {
    printer.printer_line(envelope.substr(start, end - start));
    // Steps over the two bytes of CR LF.
    start = end + 2;
  }
  // The document's end is what submits the job, so a refusal by lp surfaces here and not at the
  // lines above.
  printer.end_document();
}

// F_OK asks only whether the node exists, so a device the user may not open also counts as
// present.
bool printer_device_present() {
  return ::access("/dev/usb/lp0", F_OK) == 0 || ::access("/dev/lp0", F_OK) == 0;
}

// ---------------------------------------------------------------------------
// Without lp and without a device

TEST(SystemPrinter, NoSpoolerAndNoDeviceIsUnavailableAtTheFirstLine) {
  if (printer_device_present()) GTEST_SKIP() << needs_machine_without("a printer device");
  ScopedVariable path("PATH", "");
  Printer printer(kinroll::system::open_system_printer());
  printer.printer_inline("");
  auto failure = failure_of([&] { printer.printer_line("HAROLD P. WINTERBOTTOM"); });
  // The failure must carry the line of the printer_line call, not a line inside the printer. This
  // statement has to stay directly below that call, and the call on a single line, or the
  // subtraction gives the wrong number.
  std::uint_least32_t line = __LINE__ - 1;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
  EXPECT_EQ(failure->location.line(), line);
}

// ---------------------------------------------------------------------------
// A stand-in lp on the PATH

class StandInSpooler : public ::testing::Test {
 protected:
  // An lp that records its arguments, its LC_ALL and its input, then runs tail.
  void install_lp(const std::string& tail) {
    // Either installer may run first: create_directory accepts a directory that is already there.
    fs::create_directory(directory_.path() / "bin");
    std::string script = "#!/bin/sh\n";
    // The script works inside the scratch directory, so its files land where file() looks for
    // them. The single quotes keep blanks in the path together; a single quote in the path would
    // break the script.
    script += "cd '" + directory_.path().string() + "' || exit 99\n";
    // Numbers the runs by the args files already there: the first run finds none and gets 0, the
    // next finds args-0 and gets 1. The count must come before this run writes its own args file.
    // The tail can use $n too.
    script += "n=$(ls | grep -c '^args-')\n";
    // One argument per line, so a test can tell "-o raw" as two arguments from a single one
    // holding a blank.
    script += "printf '%s\\n' \"$@\" > args-$n\n";
    // No newline is added, so the file equals the variable exactly.
    script += "printf '%s' \"$LC_ALL\" > locale-$n\n";
    // The tail decides how much of the job is read and which status lp leaves with.
    script += tail;
    // Without the execute bit the script could not be run as a command.
    write_file(directory_.path() / "bin" / "lp", script, fs::perms::owner_all);
  }

  // Names a file in the scratch directory, where the script leaves job-0, args-0 and the like.
  fs::path file(const std::string& name) const { return directory_.path() / name; }

  ScratchDirectory directory_;
  ScopedVariable path_{"PATH", (directory_.path() / "bin").string() + ":/usr/bin:/bin"};
};

// Sends two documents through one Printer, to show that each end_document starts its own lp and
// that no bytes of the first leak into the second.
TEST_F(StandInSpooler, EachEnvelopeIsOneRawJobOnLpsInput) {
  install_lp("cat > job-$n\n");
  // A German user locale must not reach lp: the complaints that the program tells apart are
  // matched in English, so lp has to run with LC_ALL set to C.
  ScopedVariable language("LANG", "de_DE.UTF-8");
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, true);
  EXPECT_EQ(contents(file("job-0")), kMarkedEnvelope);
  EXPECT_EQ(contents(file("args-0")), "-s\n-o\nraw\n") << "the default destination is lp's own";
  EXPECT_EQ(contents(file("locale-0")), "C");

  print_envelope(printer, false);
  EXPECT_EQ(contents(file("job-1")), kPlainEnvelope);
  // Runs are numbered from 0, so a missing args-2 shows that lp ran no more than twice.
  EXPECT_FALSE(fs::exists(file("args-2")));
}

TEST_F(StandInSpooler, NothingIsSubmittedBeforeTheDocumentEnds) {
  install_lp("cat > job-$n\n");
  {
    // The inner block destroys the Printer before the last check, so the destructor is tested as
    // well: it must drop an unfinished document, not send it.
    Printer printer(kinroll::system::open_system_printer());
    printer.printer_line("HAROLD P. WINTERBOTTOM");
    printer.printer_line("1442 OLD MILL ROAD");
    EXPECT_FALSE(fs::exists(file("args-0")));
  }
  EXPECT_FALSE(fs::exists(file("args-0"))) << "a document never ended is not printed";
}

// The script writes its args file before it reads any input, so a missing args-0 means lp was not
// even started, rather than started with an empty job.
TEST_F(StandInSpooler, AnEndWithoutBytesSubmitsNothing) {
  install_lp("cat > job-$n\n");
  Printer printer(kinroll::system::open_system_printer());
  printer.end_document();
  printer.printer_inline("");
  printer.end_document();
  EXPECT_FALSE(fs::exists(file("args-0")));
}

TEST_F(StandInSpooler, RelativePathEntriesAreNotSearched) {
  if (printer_device_present()) GTEST_SKIP() << needs_machine_without("a printer device");
  install_lp("cat > job-$n\n");
  ScopedVariable path("PATH", "bin");
  fs::path old_directory = fs::current_path();
  fs::current_path(directory_.path());
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { printer.printer_line("SMITH"); });
  // Goes back before the assertions, since a failed ASSERT leaves the test at once and the process
  // would stay in the scratch directory for the tests after it.
  fs::current_path(old_directory);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
}

// One complaint of lp and the failure message the program must turn it into.
struct RefusalCase {
  const char* complaint;  // what lp writes to its error stream
  const char* message;
};

// googletest finds this overload by argument lookup and uses it to describe the parameter; without
// it a failing case would be shown as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << (*c.complaint ? c.complaint : "no complaint") << " means " << c.message;
}

// Takes WithParamInterface and not TestWithParam, because StandInSpooler already derives from
// testing::Test and a second such base would be ambiguous.
class SpoolerRefusal : public StandInSpooler, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SpoolerRefusal, MapsLpsComplaint) {
  // The complaint sits in a single-quoted shell word, so a case may hold double quotes but no
  // single quote. The job is read to its end first, which leaves the complaint and the exit status
  // as the only signs of trouble.
  install_lp(std::string("cat > /dev/null\necho '") + GetParam().complaint + "' >&2\nexit 1\n");
  Printer printer(kinroll::system::open_system_printer());
  printer.printer_line("HAROLD P. WINTERBOTTOM");
  // The lone line above is accepted without a failure; lp runs, and refuses, only at the end of
  // the document. The line number taken next refers to this call.
  auto failure = failure_of([&] { printer.end_document(); });
  std::uint_least32_t line = __LINE__ - 1;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, GetParam().message);
  EXPECT_EQ(failure->location.line(), line);
  // lp's own words follow the report in the user's shell.
  EXPECT_EQ(failure->detail, *GetParam().complaint ? GetParam().complaint : "lp: exit status 1");
}

// Complaints about a destination or scheduler that can't take the job are timeouts, in either
// spelling of "no default". Another complaint, or none at all, is an I/O error. Without a
// complaint the detail falls back to the exit status.
INSTANTIATE_TEST_SUITE_P(
    Complaints, SpoolerRefusal,
    ::testing::Values(
        RefusalCase{"lp: Destination \"capture\" is not accepting jobs.", "Device timeout"},
        RefusalCase{"lp: Error - No default destination.", "Device timeout"},
        RefusalCase{"lp: Error - no default destination available.", "Device timeout"},
        RefusalCase{"lp: Error - The printer or class does not exist.", "Device timeout"},
        RefusalCase{"lp: Error - LPDEST environment variable names default destination "
                    "that does not exist.",
                    "Device timeout"},
        RefusalCase{"lp: Error - scheduler not responding.", "Device timeout"},
        RefusalCase{"lp: Unable to connect to server: Connection refused", "Device timeout"},
        RefusalCase{"lp: Bad job-sheets value \"bogus\".", "Device I/O error"},
        RefusalCase{"", "Device I/O error"}));

// Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends the process, so
// reaching the assertions is itself part of the test. The message must also come from lp's
// complaint and not from the failed write.
TEST_F(StandInSpooler, LpLeavingBeforeReadingDoesNotKillTheProgram) {
  install_lp("echo 'lp: Destination \"capture\" is not accepting jobs.' >&2\nexit 1\n");
  Printer printer(kinroll::system::open_system_printer());
  // Far more than a pipe holds, so the write meets the closed pipe.
  for (int i = 0; i < 4000; ++i) printer.printer_line(std::string(79, 'x'));
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
}

TEST_F(StandInSpooler, LpAcceptingHalfAJobIsAnError) {
  // lp reports success here, yet took only the start of the job: 4000 lines of 79 letters and CR
  // LF make 324,000 bytes. The exit status alone would hide the loss, so the unfinished write has
  // to count.
  install_lp("head -c 100 > job-$n\nexit 0\n");
  Printer printer(kinroll::system::open_system_printer());
  for (int i = 0; i < 4000; ++i) printer.printer_line(std::string(79, 'x'));
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
  EXPECT_EQ(failure->detail, "lp: left before it had read the whole job");
}

TEST_F(StandInSpooler, LpKilledIsAnError) {
  // $$ is the shell running the script, so lp dies by a signal after it has read everything. There
  // is no exit status to report, and the detail names the signal instead.
  install_lp("cat > /dev/null\nkill -9 $$\n");
  Printer printer(kinroll::system::open_system_printer());
  printer.printer_line("SMITH");
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
  EXPECT_EQ(failure->detail, "lp: killed by signal 9");
}

TEST(LpFailures, LpWithoutAnExecutableIsUnavailable) {
  // Gives the path of lp directly and so passes by the search of PATH. The lines are still
  // accepted; the missing program shows when the document ends, unlike the test without a spooler,
  // which fails at its first line.
  auto port = kinroll::system::open_spooler_printer("/nonexistent/lp");
  Printer printer(std::move(port));
  printer.printer_line("SMITH");
  auto failure = failure_of([&] { printer.end_document(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
}

// ---------------------------------------------------------------------------
// The kind of destination, as a stand-in lpoptions tells it

class StandInDestination : public StandInSpooler {
 protected:
  // An lpoptions beside lp that answers with listing and status.
  void install_lpoptions(const std::string& listing, int status = 0) {
    fs::create_directory(directory_.path() / "bin");
    // The quoted END keeps the shell from expanding the listing, so backslashes and quotes reach
    // the program as written. A listing must not contain a line that is just END. The script
    // ignores its arguments and gives the same answer to any question.
    write_file(
        directory_.path() / "bin" / "lpoptions",
        "#!/bin/sh\ncat <<'END'\n" + listing + "\nEND\nexit " + std::to_string(status) + "\n",
        fs::perms::owner_all);
  }

  // The paper settings of a machine in the A4 world, whatever this one says.
  ScopedVariable envelope_{"KINROLL_ENVELOPE", std::nullopt};
  // Settled for each test so that the expected DL medium does not depend on the machine; a test
  // that wants other paper sets its own variable over this one.
  ScopedVariable paper_{"PAPERSIZE", "a4"};
  ScopedVariable paper_file_{"PAPERCONF", std::nullopt};
};

// The sample answers of lpoptions differ where it counts in printer-make-and-model: "Local Raw
// Printer" marks a queue that takes the bytes as they are.
const std::string kRawListing =
    "copies=1 device-uri=socket://192.0.2.1 printer-info=envelopes "
    "printer-make-and-model='Local Raw Printer' printer-type=131076";
const std::string kDriverListing =
    "copies=1 device-uri=ipp://printer.local/ipp/print printer-info='Office printer' "
    "printer-make-and-model='Generic PDF Printer' printer-type=4124";
const std::string kPageArguments =
    "-s\n-t\nEnvelope\n-o\nmedia=iso_dl_110x220mm\n-o\ndocument-format=application/pdf\n";

// An answer of lpoptions, its exit status, and whether the job must then go out raw.
struct DestinationCase {
  const char* name;
  std::string listing;
  int status;
  bool raw;
};

void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

class DestinationKind : public StandInDestination,
                        public ::testing::WithParamInterface<DestinationCase> {};

// The same envelope goes to each kind of destination, and both the arguments and the bytes are
// checked, since a page sent with the raw option, or raw bytes announced as PDF, would be wrong on
// paper.
TEST_P(DestinationKind, RawQueuesGetTheBytesAndOthersAPage) {
  install_lp("cat > job-$n\n");
  install_lpoptions(GetParam().listing, GetParam().status);
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, true);
  if (GetParam().raw) {
    EXPECT_EQ(contents(file("args-0")), "-s\n-o\nraw\n");
    EXPECT_EQ(contents(file("job-0")), kMarkedEnvelope);
  } else {
    EXPECT_EQ(contents(file("args-0")), kPageArguments);
    // Only the start of the PDF is checked here; the size of the page has a test of its own below.
    EXPECT_TRUE(contents(file("job-0")).starts_with("%PDF-1.4\n"));
  }
  EXPECT_FALSE(fs::exists(file("args-1"))) << "one job per envelope";
}

// Two cases aim at the parsing: the backslashes keep blanks and a quote inside one value, and the
// raw name within the quoted printer-info must not be taken for the model. The last two show the
// fallback: with no model to go by, or with a failing lpoptions, the job goes out raw.
INSTANTIATE_TEST_SUITE_P(
    Listings, DestinationKind,
    ::testing::Values(
        DestinationCase{"a queue without a driver", kRawListing, 0, true},
        DestinationCase{"a queue with a PDF driver", kDriverListing, 0, false},
        DestinationCase{"a driverless printer",
                        "printer-make-and-model='HP LaserJet M110w, driverless, 2.0' "
                        "printer-type=36892",
                        0, false},
        DestinationCase{"a quoted blank and quote in the model",
                        "printer-make-and-model=Brother\\ HL\\'s\\ printer copies=1", 0, false},
        DestinationCase{"the raw name inside another option",
                        "printer-info='printer-make-and-model=Local Raw Printer' "
                        "printer-make-and-model='Generic PDF Printer'",
                        0, false},
        DestinationCase{"no destination to ask about", "", 0, true},
        DestinationCase{"lpoptions failing", "lpoptions: No default destination.", 1, true}));

// The page as the program hands it to lp, before any driver: DL portrait, as
// it must arrive, the lines already turned to run along its long side.
TEST_F(StandInDestination, ThePageForADriverIsDLAsItMustArrive) {
  install_lp("cat > job-$n\n");
  install_lpoptions(kDriverListing);
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, true);
  testing_support::PrintedPage page = testing_support::read_printed_page(contents(file("job-0")));
  if (!page.why_not.empty()) GTEST_SKIP() << page.why_not;
  EXPECT_EQ(page.pages, 1);
  // DL is 110 by 220 mm: 110 / 25.4 * 72 gives 311.8 points and 220 gives 623.6. The tolerance of
  // 1 allows for rounding to whole points.
  EXPECT_NEAR(page.width, 311.8, 1);
  EXPECT_NEAR(page.height, 623.6, 1);
  EXPECT_EQ(page.rotation, 0);
}

TEST_F(StandInDestination, WithoutLpoptionsBesideLpTheJobIsRaw) {
  install_lp("cat > job-$n\n");
  // PATH also lists /usr/bin, so a real lpoptions there could answer; the one to ask is the one in
  // lp's own directory, and none was installed.
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, false);
  EXPECT_EQ(contents(file("args-0")), "-s\n-o\nraw\n");
  EXPECT_EQ(contents(file("job-0")), kPlainEnvelope);
}

// The variables to change on top of the fixture's A4 settings, where nullopt leaves a variable
// without a value, and the medium that must result.
struct MediumCase {
  const char* name;
  std::vector<std::pair<std::string, std::optional<std::string>>> settings;
  const char* medium;
};

void PrintTo(const MediumCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeMedium : public StandInDestination,
                       public ::testing::WithParamInterface<MediumCase> {};

TEST_P(EnvelopeMedium, ComesFromTheEnvironmentAndThePaperFiles) {
  install_lp("cat > job-$n\n");
  install_lpoptions(kDriverListing);
  // The comment, the empty line and the blanks around the word are deliberate: the reader of the
  // file must get past all of them to find "letter".
  write_file(file("papersize"), "# the paper of this machine\n\n  letter  \n", fs::perms(0644));
  // A list builds each guard in place and does not move it when more are added, as a growing
  // vector would.
  std::list<ScopedVariable> settings;
  for (const auto& [name, value] : GetParam().settings) {
    std::optional<std::string> text = value;
    // The scratch path is known only at run time, so the table holds a marker that is replaced
    // here.
    if (text && *text == "<papersize file>") text = file("papersize").string();
    settings.emplace_back(name, text);
  }
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, false);
  std::string arguments = contents(file("args-0"));
  // The newlines on both sides pin the whole argument, so a medium that merely begins with the
  // expected name does not pass.
  EXPECT_NE(arguments.find(std::string("\nmedia=") + GetParam().medium + "\n"), std::string::npos)
      << arguments;
}

// The cases fix the order of precedence: a named envelope beats the paper size, PAPERSIZE is
// cleared before the paper file or the locale is tried, and LC_PAPER beats LANG once LC_ALL is out
// of the way. EnvC5 is passed on as it was given.
INSTANTIATE_TEST_SUITE_P(
    Settings, EnvelopeMedium,
    ::testing::Values(
        MediumCase{"A4Paper", {}, "iso_dl_110x220mm"},
        MediumCase{"LetterPaper", {{"PAPERSIZE", "Letter"}}, "na_number-10_4.125x9.5in"},
        MediumCase{"PaperFile",
                   {{"PAPERSIZE", std::nullopt}, {"PAPERCONF", "<papersize file>"}},
                   "na_number-10_4.125x9.5in"},
        MediumCase{"LocaleOfTheUnitedStates",
                   {{"PAPERSIZE", std::nullopt}, {"LC_ALL", "en_US.UTF-8"}},
                   "na_number-10_4.125x9.5in"},
        MediumCase{"LocaleOfGermany",
                   {{"PAPERSIZE", std::nullopt},
                    {"LC_ALL", std::nullopt},
                    {"LC_PAPER", "de_DE.UTF-8"},
                    {"LANG", "en_US.UTF-8"}},
                   "iso_dl_110x220mm"},
        MediumCase{"NamedEnvelope", {{"KINROLL_ENVELOPE", "EnvC5"}}, "EnvC5"},
        MediumCase{"NamedEnvelopeOverLetterPaper",
                   {{"KINROLL_ENVELOPE", "iso_c6_114x162mm"}, {"PAPERSIZE", "letter"}},
                   "iso_c6_114x162mm"}));

TEST_F(StandInDestination, AnUnknownEnvelopeNameOrAPaperIsRefusedBeforeAnyJob) {
  install_lp("cat > job-$n\n");
  install_lpoptions(kDriverListing);
  const std::string kSizes =
      "; the envelope sizes: DL, C4, C5, C6, C65, Env10, Monarch, Env9, Env11, Env12, or "
      "Custom.WIDTHxHEIGHTmm";
  const std::pair<const char*, std::string> cases[] = {
      {"Env99", "KINROLL_ENVELOPE names no envelope size known here: \"Env99\""},
      {"A4", "KINROLL_ENVELOPE names A4, which is no envelope" + kSizes},
      {"iso_a4_210x297mm",
       "KINROLL_ENVELOPE names iso_a4_210x297mm, which is no envelope" + kSizes},
      {"Letter", "KINROLL_ENVELOPE names Letter, which is no envelope" + kSizes},
  };
  // Each name gets a fresh Printer, but the scratch directory is shared, so a job wrongly sent for
  // one name would also fail the check of the names after it.
  for (const auto& [name, words] : cases) {
    ScopedVariable envelope("KINROLL_ENVELOPE", name);
    Printer printer(kinroll::system::open_system_printer());
    // The line is accepted even with a bad envelope name; the name is refused when the document
    // ends.
    printer.printer_line("SMITH");
    auto failure = failure_of([&] { printer.end_document(); });
    ASSERT_TRUE(failure) << name;
    EXPECT_EQ(failure->message, "Device I/O error");
    EXPECT_EQ(failure->detail, words);
    EXPECT_FALSE(fs::exists(file("args-0")));
  }
}

TEST_F(StandInDestination, ARefusedPageJobCarriesLpsWords) {
  install_lp(
      "cat > /dev/null\necho 'lp: Destination \"office\" is not accepting jobs.' >&2\n"
      "exit 1\n");
  install_lpoptions(kDriverListing);
  Printer printer(kinroll::system::open_system_printer());
  // Wraps the whole envelope because this test does not check the line of the failure. The page
  // route must report lp's refusal just as the raw route does.
  auto failure = failure_of([&] { print_envelope(printer, false); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
  EXPECT_EQ(failure->detail, "lp: Destination \"office\" is not accepting jobs.");
}

// ---------------------------------------------------------------------------
// A private scheduler with two queues: "envelopes" passes jobs on raw and is
// the default; "office" has the generic PDF driver. Both capture their jobs.

using testing_support::Scheduler;

// The tests of a suite share one scheduler, whose captured jobs add up, so a test must count from
// the number it found and not from zero.
class PrivateScheduler : public ::testing::Test {
 protected:
  // Nothing is asserted here; the reason for a failed start is kept in why_not_ for SetUp to
  // report. DestinationChoice inherits this function but is a suite of its own, so it starts and
  // stops a scheduler again.
  static void SetUpTestSuite() {
    scheduler_ = Scheduler::start(why_not_);
    // A scheduler that was created but does not run is kept on purpose: SetUp then fails with its
    // logs, while a null pointer only skips.
    if (!scheduler_ || !scheduler_->running()) return;
    if (!scheduler_->add_raw_queue("envelopes") ||
        !scheduler_->admin("lpadmin", {"-d", "envelopes"})) {
      // The logs have to be read before the reset destroys their owner.
      why_not_ = "lpadmin failed\n" + scheduler_->logs();
      scheduler_.reset();
      return;
    }
    // A missing PDF queue does not drop the scheduler, so the tests of the raw queue can still
    // run.
    pdf_queue_ = scheduler_->add_pdf_queue("office", why_no_pdf_);
  }
  static void TearDownTestSuite() { scheduler_.reset(); }

  void SetUp() override {
    if (!scheduler_) GTEST_SKIP() << why_not_;
    ASSERT_TRUE(scheduler_->running()) << "the private cupsd did not start\n" << scheduler_->logs();
    // The spooler alone decides the destination: no user or system defaults.
    scheduler_->isolate(environment_);
    // Opens the queue anew for each test, in case an earlier one closed it and ended before
    // opening it again.
    ASSERT_TRUE(scheduler_->admin("cupsaccept", {"envelopes"}));
  }

  void require_pdf_queue() {
    if (!pdf_queue_) GTEST_SKIP() << why_no_pdf_;
  }

  // The one job that printing an envelope adds, as the printer got it.
  std::string job_of(const std::function<void(Printer&)>& print) {
    // Taken before printing, so that the new job is the one at this index. A wrong count is
    // reported with EXPECT, as ASSERT can't be used in a function that returns a value; the caller
    // then gets an empty string.
    std::size_t before = scheduler_->captured();
    Printer printer(kinroll::system::open_system_printer());
    print(printer);
    std::vector<std::string> jobs = scheduler_->jobs(before + 1);
    EXPECT_EQ(jobs.size(), before + 1) << scheduler_->logs();
    return jobs.size() == before + 1 ? jobs.back() : "";
  }

  static std::unique_ptr<Scheduler> scheduler_;
  static std::string why_not_;
  static bool pdf_queue_;
  static std::string why_no_pdf_;
  // Belongs to the single test, unlike the static members, so the isolation is set up afresh by
  // each SetUp.
  std::list<ScopedVariable> environment_;
};

std::unique_ptr<Scheduler> PrivateScheduler::scheduler_;
std::string PrivateScheduler::why_not_;
bool PrivateScheduler::pdf_queue_ = false;
std::string PrivateScheduler::why_no_pdf_;

TEST_F(PrivateScheduler, EnvelopesArriveByteForByteOneJobEach) {
  std::size_t before = scheduler_->captured();
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer, true);
  print_envelope(printer, false);
  std::vector<std::string> jobs = scheduler_->jobs(before + 2);
  ASSERT_EQ(jobs.size(), before + 2) << scheduler_->logs();
  // Earlier tests may have left jobs, so the first of these two stands at index before, and the
  // order of printing must be kept.
  EXPECT_EQ(jobs[before], kMarkedEnvelope);
  EXPECT_EQ(jobs[before + 1], kPlainEnvelope);
}

struct ChoiceCase {
  const char* name;
  const char* variable;  // LPDEST or PRINTER, or none: the user's lpoptions default
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DestinationChoice : public PrivateScheduler,
                          public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DestinationChoice, QueueWithADriverPrintsThePageOfTheEnvelope) {
  require_pdf_queue();
  // Optional, so that the guard is made only for the cases with a variable and yet lasts until the
  // test ends.
  std::optional<ScopedVariable> destination;
  if (GetParam().variable != nullptr) {
    destination.emplace(GetParam().variable, "office");
  } else {
    // Stores "office" as the user's default through lpoptions itself, the one way of choosing that
    // uses no variable.
    ASSERT_EQ(
        testing_support::run({testing_support::find_program("lpoptions")->string(), "-d", "office"},
                             scheduler_->root() / "log" / "admin"),
        0);
  }
  std::string job = job_of([](Printer& printer) { print_envelope(printer, true); });
  // Removes the stored default straight after the job and ahead of the assertions, since a failed
  // one would leave it to the later tests of this scheduler.
  if (GetParam().variable == nullptr)
    std::filesystem::remove_all(scheduler_->client_root() / ".cups");

  testing_support::PrintedPage page =
      testing_support::read_printed_page(testing_support::pdf_in(job));
  ASSERT_TRUE(page.why_not.empty()) << page.why_not << scheduler_->logs();
  EXPECT_EQ(page.pages, 1);
  // DL, 110 x 220 mm, as the driver names it in whole points.
  EXPECT_NEAR(page.width, 311.8, 1);
  EXPECT_NEAR(page.height, 623.6, 1);
  // The page arrives as it was drawn: portrait, the text turned in it.
  EXPECT_EQ(page.rotation, 0);
  EXPECT_EQ(page.lines, testing_support::expected_lines(kMarkedEnvelope));
}

INSTANTIATE_TEST_SUITE_P(Ways, DestinationChoice,
                         ::testing::Values(ChoiceCase{"Lpdest", "LPDEST"},
                                           ChoiceCase{"Printer", "PRINTER"},
                                           ChoiceCase{"LpoptionsDefault", nullptr}));

// Frames, shades and Greek letters of the code page print as their glyphs.
TEST_F(PrivateScheduler, LetterPaperPrintsOnANumber10Envelope) {
  require_pdf_queue();
  ScopedVariable destination("LPDEST", "office");
  ScopedVariable paper("PAPERSIZE", "letter");
  std::string job = job_of([](Printer& printer) {
    // Code page 437 bytes: 0xC9 0xCD 0xCD 0xBB must come out as ╔══╗, and 0xE1 as ß. The next line
    // adds 0x01, 0x03 and 0x0E, which must print as the glyphs ☺♥♫ and not act as control codes.
    printer.printer_line("\xC9\xCD\xCD\xBB \xDB\xB2\xB1\xB0 \xE0\xE1\xE3\xE4");
    printer.printer_line("\xC8\xCD\xCD\xBC \x01\x03\x0E \xAB\xF8\xFB");
    printer.end_document();
  });
  testing_support::PrintedPage page =
      testing_support::read_printed_page(testing_support::pdf_in(job));
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  // A Number 10 envelope is 4.125 by 9.5 inches, at 72 points to the inch 297 by 684.
  EXPECT_NEAR(page.width, 297, 1);
  EXPECT_NEAR(page.height, 684, 1);
  // The page arrives as it was drawn: portrait, the text turned in it.
  EXPECT_EQ(page.rotation, 0);
  EXPECT_EQ(page.lines, (std::vector<std::string>{"╔══╗ █▓▒░ αßπΣ", "╚══╝ ☺♥♫ ½°√"}));
}

TEST_F(PrivateScheduler, QueueRefusingJobsIsADeviceTimeout) {
  ASSERT_TRUE(scheduler_->admin("cupsreject", {"envelopes"}));
  std::size_t before = scheduler_->captured();
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  // Opens the queue again before the result is examined, so a failed assertion below can't leave
  // it closed.
  ASSERT_TRUE(scheduler_->admin("cupsaccept", {"envelopes"}));
  // The spooler's own words, asked before anything is sent.
  EXPECT_TRUE(testing_support::is_queue_refusal(
      failure, "lpstat: envelopes not accepting requests since ", " - Rejecting Jobs"));
  // The refused envelope must not have reached the printer.
  EXPECT_EQ(scheduler_->captured(), before);
}

TEST_F(PrivateScheduler, UnknownDestinationIsADeviceTimeout) {
  // LPDEST has to win over the scheduler's default, which would have taken the job.
  ScopedVariable destination("LPDEST", "nosuchqueue");
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
  EXPECT_NE(failure->detail.find("does not exist"), std::string::npos) << failure->detail;
}

TEST_F(PrivateScheduler, SchedulerNotListeningIsADeviceTimeout) {
  testing_support::LoopbackSocket refusing(false);
  ASSERT_TRUE(refusing.ready());
  // Set after SetUp has isolated the environment, so for this test it replaces the server's
  // address and leads lp away from the running scheduler.
  ScopedVariable server("CUPS_SERVER", refusing.server());
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer, false); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
  // Checks only that the words come from lp; the rest of the sentence is left open.
  EXPECT_NE(failure->detail.find("lp: "), std::string::npos) << failure->detail;
}

}  // namespace
