/*
 * Pins down the bytes a Printer sends and the column it keeps, first against a port in memory and
 * then against files and devices opened directly. The table cases run a list of operations on a
 * new printer and compare everything sent as well as the column left behind. The device tests show
 * that the device is opened by the first byte and not by the constructor, and that a failed open
 * or write comes back as a Failure with a fixed message.
 */
#include "system/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "model/failure.h"
#include "tests/support/failure_of.h"
#include "tests/support/memory_printer.h"
#include "tests/support/privileges.h"

namespace {

using kinroll::model::Failure;
using kinroll::system::Printer;

// These two helpers spell out the long runs in the expected bytes, so that the counts around
// column 80 can be read in the cases.
std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string letters(std::size_t count, char letter = 'x') { return std::string(count, letter); }

using testing_support::failure_of;
using testing_support::MemoryPrinter;
using testing_support::needs_kernel_setting;

// ---------------------------------------------------------------------------
// The printer column

struct Step {
  bool ends_line;  // printer_line, else printer_inline
  std::string text;
};

Step line(std::string text) { return {true, std::move(text)}; }
Step inline_text(std::string text) { return {false, std::move(text)}; }

// The bytes are a std::string, so a case can hold a NUL. The column is the one after the last
// step, which tells a line that was just closed from one still open.
struct ColumnCase {
  const char* rule;
  std::vector<Step> steps;
  std::string bytes;
  int column;
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.rule; }

class PrinterColumn : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(PrinterColumn, SendsExactlyTheseBytes) {
  const ColumnCase& c = GetParam();
  // A new printer for each case, so every one starts at column 0 with nothing sent.
  MemoryPrinter printer;
  for (const Step& step : c.steps) {
    if (step.ends_line) {
      printer.printer->printer_line(step.text);
    } else {
      printer.printer->printer_inline(step.text);
    }
  }
  EXPECT_EQ(printer.port->bytes(), c.bytes);
  EXPECT_EQ(printer.printer->column(), c.column);
}

// The cases follow two rules. Before a text, an open line is ended if the column plus the length
// of the text exceeds 80: 26 + 54 stays, 26 + 55 moves to the next line. Then each printable byte
// adds one, and reaching 80 sends CR LF at once, so a line of exactly 80 gets a second CR LF from
// its own end. The first rule counts bytes and not movement: at column 70, five backspaces and six
// letters are 11, and 81 is too many.
const ColumnCase kColumnCases[] = {
    {"three short lines end with exactly CR LF each",
     {line("ONE"), line("TWO"), line("THREE")},
     "ONE\r\nTWO\r\nTHREE\r\n",
     0},
    {"an empty line is CR LF alone", {line("")}, "\r\n", 0},
    {"an empty inline text sends nothing", {inline_text("AB"), inline_text("")}, "AB", 2},
    {"inline texts stay on one line", {inline_text("AB"), inline_text("CD")}, "ABCD", 4},
    {"a field that does not fit behind the indent starts the next line",
     {inline_text(blanks(26)), line(letters(60))},
     blanks(26) + "\r\n" + letters(60) + "\r\n",
     0},
    {"a line of 100 prints as 80 and 20",
     {line(letters(100))},
     letters(80) + "\r\n" + letters(20) + "\r\n",
     0},
    {"a line of exactly 80 is followed by an empty line",
     {line(letters(80))},
     letters(80) + "\r\n\r\n",
     0},
    {"a line of 160 is two full lines and an empty one",
     {line(letters(160))},
     letters(80) + "\r\n" + letters(80) + "\r\n\r\n",
     0},
    {"54 behind the indent fill the line and an empty line follows",
     {inline_text(blanks(26)), line(letters(54))},
     blanks(26) + letters(54) + "\r\n\r\n",
     0},
    {"55 behind the indent start on the next line",
     {inline_text(blanks(26)), line(letters(55))},
     blanks(26) + "\r\n" + letters(55) + "\r\n",
     0},
    {"the fit check is made once: a long text at column 0 is not ended first",
     {inline_text(letters(100))},
     letters(80) + "\r\n" + letters(20),
     20},
    {"the column is kept between operations",
     {inline_text("ABC"), line(letters(77))},
     "ABC" + letters(77) + "\r\n\r\n",
     0},
    {"one byte too many ends the open line first",
     {inline_text("ABC"), line(letters(78))},
     "ABC\r\n" + letters(78) + "\r\n",
     0},
    {"CR inside a text is followed by LF and sets the column to 0",
     {line(letters(70) + "\r" + letters(80, 'y'))},
     letters(70) + "\r\n" + letters(80, 'y') + "\r\n\r\n",
     0},
    {"CR at the end of an inline text closes the line", {inline_text("AB\r")}, "AB\r\n", 0},
    {"backspace lowers the column",
     {inline_text(letters(79)), inline_text("\b"), line("ab")},
     letters(79) + "\bab\r\n\r\n",
     0},
    {"without the backspace the same text would not fit",
     {inline_text(letters(79)), line("ab")},
     letters(79) + "\r\nab\r\n",
     0},
    {"backspace at column 0 leaves it at 0",
     {inline_text("\b"), line(letters(80))},
     "\b" + letters(80) + "\r\n\r\n",
     0},
    {"LF, tab and escape leave the column",
     {inline_text(letters(76)), inline_text("\n\t\x1b"), inline_text("y")},
     letters(76) + "\n\t\x1by",
     77},
    {"a lone LF does not end the line for the column",
     {inline_text(letters(79) + "\n"), inline_text("y")},
     letters(79) + "\ny\r\n",
     0},
    {"control codes count in the length of the fit check",
     {inline_text(letters(70)), inline_text("\b\b\b\b\b" + letters(6))},
     letters(70) + "\r\n\b\b\b\b\b" + letters(6),
     6},
    {"codes 127 to 255 are printable",
     {line(std::string(40, '\x7f') + std::string(40, '\xdb'))},
     std::string(40, '\x7f') + std::string(40, '\xdb') + "\r\n\r\n",
     0},
    {"a NUL byte is sent and leaves the column",
     {line(std::string("a\0b", 3))},
     std::string("a\0b\r\n", 5),
     0},
};

INSTANTIATE_TEST_SUITE_P(Rules, PrinterColumn, ::testing::ValuesIn(kColumnCases));

// Looks at the port after each call, because bytes held back until the line or the document ends
// would pass the table above. The document count rises only with end_document().
TEST(Printer, EachOperationReachesThePortAtOnce) {
  MemoryPrinter printer;
  printer.printer->printer_inline(blanks(26));
  EXPECT_EQ(printer.port->bytes(), blanks(26));
  printer.printer->printer_line("SMITH");
  EXPECT_EQ(printer.port->bytes(), blanks(26) + "SMITH\r\n");
  EXPECT_EQ(printer.port->documents(), 0);
  printer.printer->end_document();
  EXPECT_EQ(printer.port->documents(), 1);
}

// ---------------------------------------------------------------------------
// A printer device written directly

class DevicePrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/printer_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  // Opens the file anew on each call and so sees only what has really been written, not what a
  // printer might still hold.
  static std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path directory_;
};

TEST_F(DevicePrinter, OpensAtTheFirstByteAndWritesEachOperationThrough) {
  std::filesystem::path device = directory_ / "lp0";
  Printer printer(kinroll::system::open_device_printer(device));
  // An empty text has no byte to send, so it must not open the device either.
  printer.printer_inline("");
  EXPECT_FALSE(std::filesystem::exists(device)) << "nothing opened before the first byte";
  // Creates the device as an empty file, since the printer opens only what exists; the next test
  // shows the failure without it.
  std::ofstream(device).close();

  printer.printer_inline(blanks(26));
  EXPECT_EQ(contents(device), blanks(26));
  printer.printer_line("J\x9aRGEN M\x9aLLER");
  printer.end_document();
  // The byte 0x9a arrives unchanged, and end_document() adds nothing to a device written directly.
  EXPECT_EQ(contents(device), blanks(26) + "J\x9aRGEN M\x9aLLER\r\n");
}

TEST_F(DevicePrinter, MissingDeviceIsUnavailableAtTheCallersLine) {
  // Constructing the printer on a missing path is no error; the failure comes with the first line
  // printed.
  Printer printer(kinroll::system::open_device_printer(directory_ / "lp0"));
  auto failure = failure_of([&] { printer.printer_line("SMITH"); });
  // Must stay directly below the printing call, because the - 1 counts back to it. The failure is
  // expected to name that line of the caller and not one inside the printer.
  std::uint_least32_t line = __LINE__ - 1;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device unavailable");
  EXPECT_EQ(failure->location.line(), line);
  EXPECT_TRUE(std::string_view(failure->location.file_name()).ends_with("printer_test.cpp"));
}

TEST_F(DevicePrinter, ADirectoryIsAnOtherError) {
  // The path exists but cannot be opened for writing, which is told apart from a missing device.
  Printer printer(kinroll::system::open_device_printer(directory_));
  auto failure = failure_of([&] { printer.printer_line("SMITH"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Device I/O error");
}

// Every write to /dev/full fails with ENOSPC, the "no space left" error, which the printer reports
// as paper having run out. It needs no scratch folder, hence no fixture.
TEST(DeviceErrors, FullDeviceReportsOutOfPaper) {
  if (::access("/dev/full", W_OK) != 0)
    GTEST_SKIP() << needs_kernel_setting("a writable /dev/full");
  Printer printer(kinroll::system::open_device_printer("/dev/full"));
  auto failure = failure_of([&] { printer.printer_line("SMITH"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "Out of paper");
}

}  // namespace
