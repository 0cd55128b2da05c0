// Envelopes through a private scheduler to every kind of queue: raw, the
// generic PDF and PostScript drivers, and a driverless IPP Everywhere printer
// (ippeveprinter). Each envelope size arrives whole, on its own medium, and
// reads the same way on every queue; a size the queue lacks, a stopped queue
// and a silent scheduler are said, not guessed. KINROLL_WRITE_PAGES names a
// folder to keep each arriving page in, as PDF and PNG, for a person to see.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <list>
#include <sstream>

#include "model/failure.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/spooler.h"
#include "tests/support/envelope_printout.h"
#include "tests/support/failure_of.h"
#include "tests/support/memory_printer.h"
#include "tests/support/printed_pdf.h"
#include "tests/support/private_scheduler.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using kinroll::system::Printer;
using testing_support::failure_of;
using testing_support::PrintedPage;
using testing_support::Scheduler;
using testing_support::ScopedVariable;
using testing_support::TextBox;

const testing_support::EnvelopeLines kTo = {"J\x9aRGEN M\x81LLER", "77 HARBOR VIEW LANE",
                                            "PORTSMOUTH, NH 03801"};

void print_envelope(Printer& printer) {
  testing_support::print_marked_envelope(printer, testing_support::kSampleSender, kTo);
}

std::string envelope_bytes() {
  testing_support::MemoryPrinter memory;
  print_envelope(*memory.printer);
  return memory.port->bytes();
}

// Raw "envelopes" (the default) and "backroom" in the class "desks"; "office"
// with the PDF driver, in the class "mixed" with "backroom"; "postscript" with
// the PostScript driver; "driverless" on ippeveprinter.
class EnvelopeQueues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler_ = Scheduler::start(why_not_);
    if (!scheduler_ || !scheduler_->running()) return;
    bool made =
        scheduler_->add_raw_queue("envelopes") && scheduler_->add_raw_queue("backroom") &&
        scheduler_->admin("lpadmin", {"-d", "envelopes"}) &&
        scheduler_->admin("lpadmin", {"-p", "envelopes", "-c", "desks"}) &&
        scheduler_->admin("lpadmin", {"-p", "backroom", "-c", "desks"}) &&
        scheduler_->admin("cupsenable", {"desks"}) && scheduler_->admin("cupsaccept", {"desks"}) &&
        scheduler_->add_pdf_queue("office", why_not_) &&
        scheduler_->admin("lpadmin", {"-p", "backroom", "-c", "mixed"}) &&
        scheduler_->admin("lpadmin", {"-p", "office", "-c", "mixed"}) &&
        scheduler_->admin("cupsenable", {"mixed"}) && scheduler_->admin("cupsaccept", {"mixed"}) &&
        scheduler_->add_postscript_queue("postscript", why_not_) &&
        scheduler_->add_driverless_queue("driverless", why_not_);
    if (!made) {
      why_not_ += "\n" + scheduler_->logs();
      scheduler_.reset();
    }
  }
  static void TearDownTestSuite() { scheduler_.reset(); }

  void SetUp() override {
    if (!scheduler_) GTEST_SKIP() << why_not_;
    scheduler_->isolate(environment_);
  }

  // The jobs the queue's printer has got so far.
  static std::size_t arrived(const std::string& queue) {
    if (queue != "driverless") return scheduler_->captured();
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(scheduler_->driverless_capture())) {
      if (entry.path().extension() == ".pdf") ++count;
    }
    return count;
  }

  // The page the queue's printer got for the one envelope printed since before.
  static std::string arriving_pdf(const std::string& queue, std::size_t before) {
    std::vector<std::string> jobs = queue == "driverless" ? scheduler_->driverless_jobs(before + 1)
                                                          : scheduler_->jobs(before + 1);
    if (jobs.size() != before + 1) return "";
    if (queue == "postscript") return testing_support::pdf_of_postscript(jobs.back());
    return testing_support::pdf_in(jobs.back());
  }

  static std::unique_ptr<Scheduler> scheduler_;
  static std::string why_not_;
  std::list<ScopedVariable> environment_;
};

std::unique_ptr<Scheduler> EnvelopeQueues::scheduler_;
std::string EnvelopeQueues::why_not_;

// ---------------------------------------------------------------------------
// Every queue, every size

struct SizeCase {
  const char* queue;
  const char* envelope;  // as KINROLL_ENVELOPE names it
  double width, height;  // of the portrait page, in points
  const char* refusal;   // the envelope sizes the queue has, where it lacks this one
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.envelope << " on " << c.queue; }

class EverySize : public EnvelopeQueues, public ::testing::WithParamInterface<SizeCase> {};

constexpr double kMargin = 18;
constexpr double kSlack = 1;  // the drivers' rounding to whole points
constexpr int kDotsPerInch = 72;

// The lines' words, one blank apart: narrower pitches than the reader's
// tenth of an inch a column close the gaps between them.
std::vector<std::string> words_of(const std::vector<std::string>& lines) {
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    result.push_back(joined);
  }
  return result;
}

// The page as the program drew it, before any queue, drawn as dots.
std::optional<testing_support::GreyPage> drawn_page(const std::string& envelope) {
  ScopedVariable size("KINROLL_ENVELOPE", envelope);
  kinroll::system::PageJob job =
      kinroll::system::page_job(envelope_bytes(), kinroll::model::code_page_437(), {});
  return testing_support::grey_page(job.pdf, kDotsPerInch);
}

TEST_P(EverySize, ArrivesWholeOnItsMediumTurnedAsDrawnOrIsRefused) {
  const SizeCase& c = GetParam();
  ScopedVariable destination("LPDEST", c.queue);
  ScopedVariable size("KINROLL_ENVELOPE", c.envelope);
  std::size_t before = arrived(c.queue);
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer); });
  if (c.refusal != nullptr) {
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Device I/O error");
    EXPECT_TRUE(failure->detail.ends_with(std::string("the envelope sizes it takes: ") + c.refusal))
        << failure->detail;
    EXPECT_EQ(arrived(c.queue), before);
    return;
  }
  ASSERT_FALSE(failure) << failure->message << ": " << failure->detail;
  std::string pdf = arriving_pdf(c.queue, before);
  ASSERT_FALSE(pdf.empty()) << scheduler_->logs();
  PrintedPage page = testing_support::read_printed_page(pdf);
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_EQ(page.pages, 1);
  EXPECT_NEAR(page.width, c.width, kSlack);
  EXPECT_NEAR(page.height, c.height, kSlack);
  EXPECT_EQ(page.rotation, 0);

  std::string why_not;
  std::vector<TextBox> boxes = testing_support::text_boxes(pdf, why_not);
  ASSERT_FALSE(boxes.empty()) << why_not;
  for (const TextBox& box : boxes) {
    EXPECT_GE(box.x_min, kMargin - kSlack) << box.word;
    EXPECT_GE(box.y_min, kMargin - kSlack) << box.word;
    EXPECT_LE(box.x_max, page.width - kMargin + kSlack) << box.word;
    EXPECT_LE(box.y_max, page.height - kMargin + kSlack) << box.word;
  }
  // The text reads as it was sent. A PostScript driver's fonts keep no
  // mapping back to the characters, so there the picture alone tells.
  if (std::string(c.queue) != "postscript") {
    EXPECT_EQ(words_of(page.lines), words_of(testing_support::expected_lines(envelope_bytes())));
  }
  // The same way round as the program drew it: no queue turned it further.
  auto arrived_page = testing_support::grey_page(pdf, kDotsPerInch);
  auto drawn = drawn_page(c.envelope);
  ASSERT_TRUE(arrived_page && drawn) << "pdftoppm cannot draw the page";
  EXPECT_GT(testing_support::ink_shared(*arrived_page, *drawn), 0.9);
  EXPECT_GT(testing_support::ink_shared(*drawn, *arrived_page), 0.9);
  if (const char* folder = std::getenv("KINROLL_WRITE_PAGES")) {
    fs::path name = fs::path(folder) / (std::string(c.queue) + "-" + c.envelope);
    testing_support::write_file(name.string() + ".png", testing_support::png_of(pdf, 72));
    testing_support::write_file(name.string() + ".pdf", pdf);
  }
}

constexpr double kMm = 72 / 25.4;
constexpr const char* kPostScriptEnvelopes = "EnvISOB5, Env10, EnvC5, EnvDL, EnvMonarch";
constexpr const char* kDriverlessEnvelopes = "Env10, EnvDL";

INSTANTIATE_TEST_SUITE_P(
    Queues, EverySize,
    ::testing::Values(SizeCase{"office", "DL", 110 * kMm, 220 * kMm, nullptr},
                      SizeCase{"office", "Env10", 297, 684, nullptr},
                      SizeCase{"office", "C5", 162 * kMm, 229 * kMm, nullptr},
                      SizeCase{"office", "C6", 114 * kMm, 162 * kMm, nullptr},
                      SizeCase{"office", "Monarch", 279, 540, nullptr},
                      SizeCase{"postscript", "DL", 110 * kMm, 220 * kMm, nullptr},
                      SizeCase{"postscript", "Env10", 297, 684, nullptr},
                      SizeCase{"postscript", "C5", 162 * kMm, 229 * kMm, nullptr},
                      SizeCase{"postscript", "C6", 0, 0, kPostScriptEnvelopes},
                      SizeCase{"postscript", "Monarch", 279, 540, nullptr},
                      SizeCase{"driverless", "DL", 110 * kMm, 220 * kMm, nullptr},
                      SizeCase{"driverless", "Env10", 297, 684, nullptr},
                      SizeCase{"driverless", "C5", 0, 0, kDriverlessEnvelopes},
                      SizeCase{"driverless", "C6", 0, 0, kDriverlessEnvelopes},
                      SizeCase{"driverless", "Monarch", 0, 0, kDriverlessEnvelopes}));

// ---------------------------------------------------------------------------
// Every queue, every turn

struct TurnCase {
  const char* queue;
  const char* turn;  // as KINROLL_ENVELOPE_ROTATE names it
  const char* like;  // the turn whose page it arrives as
};

void PrintTo(const TurnCase& c, std::ostream* os) {
  *os << "turned " << c.turn << " on " << c.queue;
}

class EveryTurn : public EnvelopeQueues, public ::testing::WithParamInterface<TurnCase> {};

// A quarter turn is drawn on the portrait page already turned, as 0 and 180
// are, so no queue's filter turns it its own way: 90 arrives as 0 does and
// 270 as 180 does, on every kind of queue.
TEST_P(EveryTurn, ArrivesOnThePortraitPageAsTheProgramDrewIt) {
  const TurnCase& c = GetParam();
  ScopedVariable destination("LPDEST", c.queue);
  ScopedVariable size("KINROLL_ENVELOPE", "DL");
  std::size_t before = arrived(c.queue);
  {
    ScopedVariable turn("KINROLL_ENVELOPE_ROTATE", c.turn);
    Printer printer(kinroll::system::open_system_printer());
    auto failure = failure_of([&] { print_envelope(printer); });
    ASSERT_FALSE(failure) << failure->message << ": " << failure->detail;
  }
  std::string pdf = arriving_pdf(c.queue, before);
  ASSERT_FALSE(pdf.empty()) << scheduler_->logs();
  PrintedPage page = testing_support::read_printed_page(pdf);
  ASSERT_TRUE(page.why_not.empty()) << page.why_not;
  EXPECT_NEAR(page.width, 110 * 72 / 25.4, kSlack);
  EXPECT_NEAR(page.height, 220 * 72 / 25.4, kSlack);
  EXPECT_EQ(page.rotation, 0);
  auto arrived_page = testing_support::grey_page(pdf, kDotsPerInch);
  std::optional<testing_support::GreyPage> drawn;
  {
    ScopedVariable turn("KINROLL_ENVELOPE_ROTATE", c.like);
    drawn = drawn_page("DL");
  }
  ASSERT_TRUE(arrived_page && drawn) << "pdftoppm cannot draw the page";
  EXPECT_GT(testing_support::ink_shared(*arrived_page, *drawn), 0.9);
  EXPECT_GT(testing_support::ink_shared(*drawn, *arrived_page), 0.9);
  if (const char* folder = std::getenv("KINROLL_WRITE_PAGES")) {
    fs::path name = fs::path(folder) / (std::string(c.queue) + "-turned-" + c.turn);
    testing_support::write_file(name.string() + ".png", testing_support::png_of(pdf, 72));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Queues, EveryTurn,
    ::testing::Values(TurnCase{"office", "90", "0"}, TurnCase{"office", "270", "180"},
                      TurnCase{"postscript", "90", "0"}, TurnCase{"postscript", "270", "180"},
                      TurnCase{"driverless", "90", "0"}, TurnCase{"driverless", "270", "180"}));

// ---------------------------------------------------------------------------
// Queue states and classes

TEST_F(EnvelopeQueues, AStoppedQueueIsADeviceTimeoutAndNothingPrints) {
  ASSERT_TRUE(scheduler_->admin("cupsdisable", {"-r", "Envelopes jammed", "office"}));
  ScopedVariable destination("LPDEST", "office");
  std::size_t before = scheduler_->captured();
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer); });
  ASSERT_TRUE(scheduler_->admin("cupsenable", {"office"}));
  EXPECT_TRUE(testing_support::is_queue_refusal(failure, "lpstat: printer office disabled since ",
                                                " - Envelopes jammed"));
  EXPECT_EQ(scheduler_->captured(), before);
}

TEST_F(EnvelopeQueues, AClassOfRawQueuesGetsTheRawBytes) {
  ScopedVariable destination("LPDEST", "desks");
  std::size_t before = scheduler_->captured();
  Printer printer(kinroll::system::open_system_printer());
  print_envelope(printer);
  std::vector<std::string> jobs = scheduler_->jobs(before + 1);
  ASSERT_EQ(jobs.size(), before + 1) << scheduler_->logs();
  EXPECT_EQ(jobs.back(), envelope_bytes());
}

TEST_F(EnvelopeQueues, AClassMixingRawAndDrivenQueuesIsRefused) {
  ScopedVariable destination("LPDEST", "mixed");
  std::size_t before = scheduler_->captured();
  Printer printer(kinroll::system::open_system_printer());
  auto failure = failure_of([&] { print_envelope(printer); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
  EXPECT_EQ(failure->detail,
            "The class mixed mixes raw queues (backroom) with queues that have a driver "
            "(office): an envelope cannot suit both");
  EXPECT_EQ(scheduler_->captured(), before);
}

// A socket that takes connections and never says a word.
TEST_F(EnvelopeQueues, ASchedulerThatNeverAnswersIsADeviceTimeoutWithinTheLimit) {
  testing_support::LoopbackSocket silent(true);
  ASSERT_TRUE(silent.ready());
  ScopedVariable server("CUPS_SERVER", silent.server());
  auto started = std::chrono::steady_clock::now();
  Printer printer(kinroll::system::open_spooler_printer(
      testing_support::find_program("lp")->string(), kinroll::model::code_page_437(),
      {std::chrono::seconds(1), std::chrono::seconds(1)}));
  auto failure = failure_of([&] { print_envelope(printer); });
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device timeout");
  EXPECT_EQ(failure->detail, "lpoptions: the print scheduler gave no answer in 1 s");
}

}  // namespace
