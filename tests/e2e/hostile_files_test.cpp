// Record files made to harm: escape sequences for the terminal, every control
// code, high bytes, NUL, a huge field, broken line ends, a Ctrl-Z, absurd
// counts. Shown through the birthday reminder and a recall, they must not
// crash the address book, not grow its memory without bound, and nothing in
// them may reach the terminal as a control sequence.

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <set>

#include "tests/e2e/harness/write_paths.h"

namespace e2e {
namespace {

// Today's date text as the reminder looks for it: month/day, no leading zeros.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return std::to_string(utc.tm_mon + 1) + "/" + std::to_string(utc.tm_mday);
}

std::string all_bytes(int from, int to, std::set<int> left_out = {}) {
  std::string bytes;
  for (int code = from; code <= to; ++code) {
    if (!left_out.contains(code)) bytes += static_cast<char>(code);
  }
  return bytes;
}

// A record whose every field carries the payload; quoted, so CR, LF and
// commas stay inside. It has its birthday today and its name begins with ZZ.
std::string hostile_record(const std::string& payload) {
  auto quoted = [](const std::string& text) { return "\"" + text + "\"\r\n"; };
  return quoted("ZZ" + payload) + quoted(payload) + quoted(payload) +
         quoted(today() + "/1950" + payload) + quoted(payload);
}

struct HostileCase {
  std::string name;
  std::string file;
  std::string message;  // the failure report expected, empty when the file loads
};

void PrintTo(const HostileCase& hostile, std::ostream* os) { *os << hostile.name; }

std::vector<HostileCase> cases() {
  const std::string escapes =
      "\x1b[2J\x1b[H\x1b]52;c;aGVsbG8=\x07\x1bP+q544e\x1b\\\x1b[?1049l"
      "\x1b]0;title\x1b\\\x1b[6n\x1b"
      "c\x9b"
      "2J\x9d"
      "0;x\x9c";
  const std::string one_megabyte(1 << 20, 'M');
  return {
      {"EscapeSequences", " 2 \r\n" + hostile_record(escapes) + hostile_record("\x1b[31mred"), ""},
      {"EveryControlCode", " 1 \r\n" + hostile_record(all_bytes(1, 31, {26, 34}) + "\x7f"), ""},
      {"HighBytes", " 1 \r\n" + hostile_record(all_bytes(128, 255)), ""},
      {"NulBytes", " 1 \r\n" + hostile_record(std::string("a\0b\0\0c", 6)), ""},
      {"OneMegabyteField", " 1 \r\n" + hostile_record(one_megabyte), ""},
      {"LfOnlyLineEnds", " 2 \nA\nB\nC\nD\nE\nF\nG\nH\nI\nJ\n", "Input past end of file"},
      {"CtrlZInAField",
       " 2 \r\n" +
           hostile_record("before\x1a"
                          "after") +
           hostile_record("x"),
       "Input past end of file"},
      {"CountFarBeyondCapacity", " 99999999 \r\nA\r\n", "Too many records"},
      {"EmptyFile", "", "Input past end of file"},
  };
}

// Every escape sequence the renderer writes: cursor moves, erase, colours,
// cursor shape and visibility, the alternate screen, autowrap.
bool renderer_sequence(std::string_view sequence) {
  static const std::set<std::string_view> modes = {"\x1b[?25h",   "\x1b[?25l", "\x1b[?1049h",
                                                   "\x1b[?1049l", "\x1b[?7h",  "\x1b[?7l"};
  if (modes.contains(sequence)) return true;
  if (sequence.size() < 3 || sequence.substr(0, 2) != "\x1b[") return false;
  char final = sequence.back();
  std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (final == 'q') return parameters == "0 " || parameters == "2 " || parameters == "4 ";
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return false;
  return std::string_view("HCDGABdmJ").find(final) != std::string_view::npos;
}

// What the program wrote that is not a glyph or a sequence of the renderer's.
std::vector<std::string> foreign_bytes(std::string_view output) {
  std::vector<std::string> foreign;
  for (std::size_t at = 0; at < output.size();) {
    auto byte = static_cast<unsigned char>(output[at]);
    if (byte == 0x1b) {
      std::size_t end = at + 1;
      if (end < output.size() && output[end] == '[') {
        ++end;
        while (end < output.size() && static_cast<unsigned char>(output[end]) >= 0x20 &&
               static_cast<unsigned char>(output[end]) <= 0x3f) {
          ++end;
        }
      }
      std::string_view sequence = output.substr(at, end + 1 - at);
      if (!renderer_sequence(sequence)) foreign.emplace_back(sequence);
      at = end + 1;
    } else if (byte == 0xc2 && at + 1 < output.size() &&
               static_cast<unsigned char>(output[at + 1]) < 0xa0) {
      foreign.push_back("C1 " + std::to_string(static_cast<unsigned char>(output[at + 1])));
      at += 2;
    } else if ((byte < 0x20 && byte != '\a' && byte != '\r' && byte != '\n' && byte != '\b') ||
               byte == 0x7f) {
      foreign.push_back("control " + std::to_string(byte));
      ++at;
    } else {
      ++at;
    }
  }
  return foreign;
}

// The peak resident memory of a running process, in kB.
long peak_memory_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Presses a key for every key wait until the menu is back.
void step_to_menu(PtySession& session) {
  auto screen = [&session] {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += session.row_text(row) + "\n";
    return rows;
  };
  for (int screens = 0; screens < 20; ++screens) {
    ASSERT_TRUE(session.wait_for_quiet());
    if (session.row_text(8).find("ENTER THE MODE NUMBER NEEDED") != std::string::npos) return;
    std::string before = screen();
    session.send(" ");
    ASSERT_TRUE(session.wait_until([&] { return screen() != before; }, "the next screen"));
  }
  FAIL() << "the menu did not come back";
}

// The address book with a file, through the reminder, a recall of every ZZ
// record and the exit; returns the peak memory seen at the last menu.
long run_through(const std::string& file, PtySession** kept = nullptr) {
  TempDirectory directory;
  write_file(directory / "kinroll.fls", file);
  Launch launch;
  launch.program = KINROLL_BINARY;
  launch.directory = directory.path();
  static std::unique_ptr<PtySession> session;
  session = std::make_unique<PtySession>(launch);
  kinroll_to_menu(*session);
  session->send("1\rZZ\r");
  step_to_menu(*session);
  long peak = peak_memory_kb(session->pid());
  session->send("9\r");
  EXPECT_TRUE(session->wait_for_exit());
  EXPECT_EQ(session->exit_status(), 0);
  if (kept) *kept = session.get();
  return peak;
}

class HostileFile : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFile, IsShownHarmlesslyOrRefusedWithItsReport) {
  const HostileCase& hostile = GetParam();
  long plain_peak = run_through(record_file(many_records(3)));
  PtySession* session = nullptr;
  if (hostile.message.empty()) {
    long peak = run_through(hostile.file, &session);
    ASSERT_NE(session, nullptr);
    EXPECT_LT(peak - plain_peak, 64 * 1024)
        << "peak memory " << peak << " kB against " << plain_peak << " kB for a plain file";
  } else {
    TempDirectory directory;
    write_file(directory / "kinroll.fls", hostile.file);
    Launch launch;
    launch.program = KINROLL_BINARY;
    launch.directory = directory.path();
    static std::unique_ptr<PtySession> refused;
    refused = std::make_unique<PtySession>(launch);
    session = refused.get();
    EXPECT_TRUE(wait_for_anywhere(*session, report_start(hostile.message, "KINROLL ")));
    EXPECT_LT(peak_memory_kb(session->pid()) - plain_peak, 64 * 1024);
    session->send(" ");
    ASSERT_TRUE(session->wait_for_exit());
    EXPECT_EQ(read_file(directory / "kinroll.fls"), hostile.file) << "a refused file is left alone";
  }
  EXPECT_EQ(describe(session->current_termios()), describe(session->initial_termios()));
  std::vector<std::string> foreign = foreign_bytes(session->raw_output());
  EXPECT_TRUE(foreign.empty()) << foreign.size() << " foreign sequences, the first "
                               << testing::PrintToString(foreign.front());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, testing::ValuesIn(cases()));

TEST(ForeignBytes, TheCheckItselfFindsWhatIsForeign) {
  EXPECT_TRUE(foreign_bytes("\x1b[2J\x1b[12;5H\x1b[0;37;40m\x1b[4 q\x1b[?25lab\r\n\a").empty());
  EXPECT_EQ(foreign_bytes("\x1b]52;c;x\x07").size(), 1u) << "the OSC; a BEL is the renderer's too";
  EXPECT_EQ(foreign_bytes("\x1bPq").size(), 1u);
  EXPECT_EQ(foreign_bytes("\x1b[6n").size(), 1u);
  EXPECT_EQ(foreign_bytes("\xc2\x9b").size(), 1u);
  EXPECT_EQ(foreign_bytes("\x05").size(), 1u);
}

}  // namespace
}  // namespace e2e
