// The side-by-side report of `make bench`: start-up against the peer address
// book, the sorter's worst case, terminal bytes per frame against their lower
// bound, echo latency and peak memory, each beside its target.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/address_book.h"
#include "bench/contacts.h"
#include "bench/pty_program.h"
#include "bench/recording_terminal.h"
#include "sorter/birthday.h"
#include "system/printer.h"
#include "system/program.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kStartRuns = 50;
constexpr int kSortRuns = 10;
constexpr int kEchoes = 400;
const std::vector<std::string> kEnvironment = {"TERM=xterm-256color", "LANG=C.UTF-8"};

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double percentile(std::vector<double> samples, double fraction) {
  std::sort(samples.begin(), samples.end());
  std::size_t index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[index];
}
double median(const std::vector<double>& samples) { return percentile(samples, 0.5); }

double max_rss_mib(const Exit& exit) { return static_cast<double>(exit.usage.ru_maxrss) / 1024.0; }

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

class Workspace {
 public:
  Workspace() {
    char pattern[] = "/tmp/kinroll-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~Workspace() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

std::vector<std::string> peer_command(const Workspace& peer) {
  return {"abook", "--config", peer.file("abookrc"), "--datafile", peer.file("addressbook")};
}

std::vector<std::string> peer_environment(const Workspace& peer) {
  std::vector<std::string> environment = kEnvironment;
  environment.push_back("HOME=" + peer.path());
  return environment;
}

double time_to_text(const std::vector<std::string>& command, const std::string& directory,
                    const std::vector<std::string>& environment, std::string_view text) {
  PtyProgram program(command, directory, environment);
  return milliseconds_between(program.started(), program.wait_for_text(text));
}

// Exec to "Press Any Key", and the peer's exec to its first screen with the
// first contact; beside them what a fork, an exec and one line cost here, and
// the address book with no records.
void start_up(const Workspace& work, const Workspace& peer, const std::string& first_name) {
  Workspace empty;
  write_bytes(empty.file("kinroll.fls"), " 0 \r\n");
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> floor;
  std::vector<double> no_records;
  for (int run = 0; run < kStartRuns; ++run) {
    ours.push_back(time_to_text({KINROLL_BINARY}, work.path(), kEnvironment, "Press Any Key"));
    theirs.push_back(
        time_to_text(peer_command(peer), peer.path(), peer_environment(peer), first_name));
    floor.push_back(
        time_to_text({"/bin/echo", "Press Any Key"}, work.path(), kEnvironment, "Press Any Key"));
    no_records.push_back(
        time_to_text({KINROLL_BINARY}, empty.path(), kEnvironment, "Press Any Key"));
  }
  double ours_ms = median(ours);
  double theirs_ms = median(theirs);
  std::printf("start-up, 1111 records, exec to first screen (median of %d)\n", kStartRuns);
  std::printf("  kinroll %8.3f ms   abook %8.3f ms   ratio kinroll/abook %.3f\n", ours_ms,
              theirs_ms, ours_ms / theirs_ms);
  std::printf("  (the same pty: /bin/echo %.3f ms; kinroll with no records %.3f ms)\n",
              median(floor), median(no_records));
  std::printf("  target: under 5 ms and faster than abook: %s\n\n",
              verdict(ours_ms < 5.0 && ours_ms < theirs_ms));
}

long exchanges_to_sort(const std::vector<console::ContactRecord>& contacts) {
  std::vector<float> keys;
  for (const auto& contact : contacts) {
    keys.push_back(sorter::birthday_key(contact[console::field::birth_date]));
  }
  long inversions = 0;
  for (std::size_t p = 0; p < keys.size(); ++p) {
    for (std::size_t q = p + 1; q < keys.size(); ++q) inversions += keys[p] > keys[q];
  }
  return inversions;
}

Exit sort_once(const Workspace& work, const std::string& records, double& elapsed_ms) {
  write_bytes(work.file("kinroll.fls"), records);
  PtyProgram kinrank({KINRANK_BINARY}, work.path(), kEnvironment);
  kinrank.wait_for_text("Press Any Key to Start the Sorting");
  kinrank.send(" ");
  Clock::time_point done = kinrank.wait_for_row(19, "Press Any Key");
  elapsed_ms = milliseconds_between(kinrank.started(), done);
  kinrank.send(" ");
  return kinrank.wait_for_exit();
}

Exit sorter(const Workspace& work, const std::vector<console::ContactRecord>& contacts) {
  std::string records = record_file_bytes(contacts);
  std::vector<double> runs;
  Exit exit;
  for (int run = 0; run < kSortRuns; ++run) {
    double elapsed = 0;
    exit = sort_once(work, records, elapsed);
    runs.push_back(elapsed);
  }
  std::printf("kinrank, 1111 records in reverse birthday order (%ld exchanges)\n",
              exchanges_to_sort(contacts));
  std::printf("  exec to the final \"Press Any Key\": median %.3f ms of %d runs\n\n", median(runs),
              kSortRuns);
  return exit;
}

std::vector<std::string> typed(std::string_view text) {
  std::vector<std::string> keys;
  for (char byte : text) keys.emplace_back(1, byte);
  return keys;
}

// Start-up, a reminder, the menu, a recall, a new record and the exit, in
// process, each key as a read of its own.
std::vector<FrameRecord> scripted_session(const Workspace& work,
                                          const std::vector<console::ContactRecord>& contacts) {
  std::vector<console::ContactRecord> table(contacts.begin(), contacts.end() - 1);
  write_bytes(work.file("kinroll.fls"), record_file_bytes(table));
  RecordingTerminal terminal;
  std::vector<std::string> keys = {" ", " "};  // title screen, the one birthday of the day
  for (const char* part :
       {"1\r", "Ada Albers\r", "        ", "3\r", "Nora Quist\r", "12 Elm Street\r",
        "Salem OR 97301\r", "5/17/1961\r", "555-0199\r", "\r", "9\r"}) {
    for (std::string& key : typed(part)) keys.push_back(std::move(key));
  }
  for (std::string& key : keys) terminal.type(std::move(key));
  fs::path here = fs::current_path();
  fs::current_path(work.path());
  console::run_program(terminal, "KINROLL ", [](console::Console& console) {
    addressbook::AddressBook(console, "05-17-2026", std::make_unique<console::MemoryPort>()).run();
  });
  fs::current_path(here);
  return terminal.frames();
}

void terminal_bytes(const Workspace& work, const std::vector<console::ContactRecord>& contacts) {
  std::vector<FrameRecord> frames = scripted_session(work, contacts);
  std::size_t bytes = 0;
  std::size_t bound = 0;
  int writes = 0;
  int most_writes = 0;
  for (const FrameRecord& frame : frames) {
    bytes += frame.bytes;
    bound += frame.lower_bound;
    writes += frame.writes;
    most_writes = std::max(most_writes, frame.writes);
  }
  double ratio = static_cast<double>(bytes) / static_cast<double>(bound);
  std::printf("terminal output, scripted session of %zu frames\n", frames.size());
  std::printf("  first frame %zu bytes (bound %zu); all frames %zu bytes, bound %zu, ratio %.3f\n",
              frames.front().bytes, frames.front().lower_bound, bytes, bound, ratio);
  std::printf("  write() calls: %d in %zu frames, %.2f per frame, at most %d in one frame\n",
              writes, frames.size(), static_cast<double>(writes) / frames.size(), most_writes);
  std::printf("  target: within 1.15x of the bound, one write per frame: %s, %s\n\n",
              verdict(ratio <= 1.15), verdict(most_writes == 1));
}

// Starts the address book and answers the title screen and any birthdays of today.
void reach_menu(PtyProgram& kinroll) {
  kinroll.wait_for_text("Press Any Key");
  do {
    kinroll.send(" ");
  } while (!kinroll.shows_within("ENTER THE MODE NUMBER NEEDED", 300));
}

Exit echo_latency(const Workspace& work) {
  PtyProgram kinroll({KINROLL_BINARY}, work.path(), kEnvironment);
  reach_menu(kinroll);
  kinroll.send("\x1b");  // the blanks that answered the reminder go
  usleep(100'000);       // a lone Esc is told from a sequence by a pause after it
  kinroll.wait_for_cell(8, 52, U' ');
  std::vector<double> samples;
  for (int echo = 0; echo < kEchoes; ++echo) {
    bool typing = echo % 2 == 0;
    Clock::time_point sent = Clock::now();
    kinroll.send(typing ? "x" : "\x7f");
    samples.push_back(
        milliseconds_between(sent, kinroll.wait_for_cell(8, 52, typing ? U'x' : U' ')));
  }
  kinroll.send("9\r");
  Exit exit = kinroll.wait_for_exit();
  double median_ms = median(samples);
  std::printf("keystroke echo in the line editor (%d keys: a letter, then Backspace)\n", kEchoes);
  std::printf("  median %.3f ms, 99th percentile %.3f ms\n", median_ms, percentile(samples, 0.99));
  std::printf("  target: median under 1 ms: %s\n\n", verdict(median_ms < 1.0));
  return exit;
}

Exit return_address(const Workspace& work) {
  PtyProgram ownlabel({OWNLABEL_BINARY}, work.path(), kEnvironment);
  ownlabel.wait_for_text("Enter Your Name");
  ownlabel.send("Nora Quist\r");
  ownlabel.wait_for_text("Enter Street Address");
  ownlabel.send("12 Elm Street\r");
  ownlabel.wait_for_text("Enter City State Zip");
  ownlabel.send("Salem OR 97301\r");
  ownlabel.wait_for_text("Press Any Key");
  ownlabel.send(" ");
  return ownlabel.wait_for_exit();
}

void peak_memory(const Exit& kinroll, const Exit& kinrank, const Exit& ownlabel,
                 const Exit& abook) {
  double worst = std::max({max_rss_mib(kinroll), max_rss_mib(kinrank), max_rss_mib(ownlabel)});
  std::printf("peak memory (max RSS from wait4)\n");
  std::printf("  kinroll %.2f MiB   kinrank %.2f MiB   ownlabel %.2f MiB   (abook %.2f MiB)\n",
              max_rss_mib(kinroll), max_rss_mib(kinrank), max_rss_mib(ownlabel),
              max_rss_mib(abook));
  std::printf("  target: under 4 MiB each: %s\n", verdict(worst < 4.0));
}

Exit peer_run(const Workspace& peer, const std::string& first_name) {
  PtyProgram abook(peer_command(peer), peer.path(), peer_environment(peer));
  abook.wait_for_text(first_name);
  abook.send("q");
  return abook.wait_for_exit();
}

int report() {
  std::vector<console::ContactRecord> contacts = reverse_birthday_contacts();
  Workspace work;
  Workspace peer;
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
  write_bytes(peer.file("addressbook"), peer_file_bytes(contacts));
  write_bytes(peer.file("abookrc"), "");
  const std::string& first_name = contacts.front()[console::field::name];

  start_up(work, peer, first_name);
  Exit kinrank = sorter(work, contacts);
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
  Exit kinroll = echo_latency(work);
  terminal_bytes(work, contacts);
  peak_memory(kinroll, kinrank, return_address(work), peer_run(peer, first_name));
  return 0;
}

}  // namespace
}  // namespace bench

int main() {
  try {
    return bench::report();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return 1;
  }
}
