// The side-by-side report of `make bench`: start-up against the peer address
// book, the sorter's worst case against its best, terminal bytes against
// their lower bound, the echo of a key, the save of a large file and peak
// memory on both record files, each with its target and ratio, then all of
// them as one table.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/address_book.h"
#include "bench/contacts.h"
#include "bench/pty_program.h"
#include "bench/recording_terminal.h"
#include "book/records.h"
#include "sorter/birthday.h"
#include "system/folder_lock.h"
#include "system/printer.h"
#include "system/program.h"

// Every write() and writev() of the linked code comes here first (the report
// is linked with --wrap), so that a save's write calls can be counted.
namespace {
long write_calls = 0;
}
extern "C" ssize_t __real_write(int fd, const void* bytes, std::size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* bytes, std::size_t size) {
  ++write_calls;
  return __real_write(fd, bytes, size);
}
extern "C" ssize_t __real_writev(int fd, const iovec* pieces, int count);
extern "C" ssize_t __wrap_writev(int fd, const iovec* pieces, int count) {
  ++write_calls;
  return __real_writev(fd, pieces, count);
}

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr int kStartRuns = 200;
constexpr int kSortRuns = 20;
constexpr int kEchoes = 400;
constexpr int kSaves = 50;
constexpr int kMemoryRuns = 7;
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

// The last key of a program's run. Every run here ends as a success; a
// program that ends otherwise did not do the work its figures would claim,
// so it throws.
void last_key(PtyProgram& program, std::string_view key) {
  program.send(key);
  int status = program.wait_for_exit();
  if (status != 0) {
    throw std::runtime_error(program.name() + " ended with status " + std::to_string(status) +
                             ", not 0");
  }
}

// A command run through the launcher that writes its peak resident memory,
// from the rusage of its end, into the figure file.
std::vector<std::string> measured(const std::string& figure_file,
                                  const std::vector<std::string>& command) {
  std::vector<std::string> launched = {PEAK_MEMORY, figure_file};
  launched.insert(launched.end(), command.begin(), command.end());
  return launched;
}

double peak_mib(const std::string& figure_file) {
  std::ifstream figure(figure_file);
  double kib = 0;
  if (!(figure >> kib)) throw std::runtime_error("no peak memory in " + figure_file);
  return kib / 1024.0;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

template <typename... Arguments>
std::string format(const char* pattern, Arguments... arguments) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, arguments...);
  return text;
}

// One line of the closing table: a figure, its target, the ratio the target is stated in.
struct Figure {
  std::string name;
  std::string measured;
  std::string target;
  double ratio;
  bool met;
};

std::vector<Figure> figures;

void add_figure(Figure figure) {
  std::printf("  target: %s; ratio %.3f: %s\n\n", figure.target.c_str(), figure.ratio,
              verdict(figure.met));
  figures.push_back(std::move(figure));
}

class Workspace {
 public:
  explicit Workspace(const std::string& base = "/tmp") {
    std::string pattern = base + "/kinroll-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + base);
    path_ = pattern;
  }
  ~Workspace() { fs::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// The peer address book with the same contacts in its own file format.
class Peer {
 public:
  explicit Peer(const std::vector<kinroll::model::ContactRecord>& contacts)
      : first_name_(contacts.front()[kinroll::model::field::name].substr(0, 20)) {
    write_bytes(home_.file("addressbook"), peer_file_bytes(contacts));
    write_bytes(home_.file("abookrc"), "");
  }

  // Exec to the complete first screen: the header of the list, which the
  // peer draws last, below the title and after the contacts' rows.
  double start_up_ms() const {
    PtyProgram abook(command(), home_.path(), environment());
    return milliseconds_between(abook.started(), abook.wait_for_all({first_name_, "Home Phone"}));
  }

  // The peak memory of a run to the list and out, in MiB.
  double peak_of_run() const {
    std::string figure = home_.file("peak");
    PtyProgram abook(measured(figure, command()), home_.path(), environment());
    abook.wait_for_all({first_name_, "Home Phone"});
    last_key(abook, "q");
    return peak_mib(figure);
  }

 private:
  std::vector<std::string> command() const {
    return {"abook", "--config", home_.file("abookrc"), "--datafile", home_.file("addressbook")};
  }
  std::vector<std::string> environment() const {
    std::vector<std::string> environment = kEnvironment;
    environment.push_back("HOME=" + home_.path());
    return environment;
  }

  Workspace home_;
  std::string first_name_;
};

double time_to_text(const std::vector<std::string>& command, const std::string& directory,
                    std::string_view text) {
  PtyProgram program(command, directory, kEnvironment);
  return milliseconds_between(program.started(), program.wait_for_text(text));
}

// Each program from exec to its complete first screen, net of a bare C
// program that writes one line in the same pty; the runs interleaved, so
// that the machine's moods fall on all alike.
void start_up(const std::vector<kinroll::model::ContactRecord>& contacts) {
  std::vector<kinroll::model::ContactRecord> long_fields = long_field_contacts();
  Workspace work;
  Workspace long_work;
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
  write_bytes(long_work.file("kinroll.fls"), record_file_bytes(long_fields));
  Peer peer(contacts);
  Peer long_peer(long_fields);
  std::vector<double> bare, ours, theirs, ours_long, theirs_long, kinrank, ownlabel;
  for (int run = 0; run < kStartRuns; ++run) {
    bare.push_back(time_to_text({BARE_PROGRAM}, work.path(), "Press Any Key"));
    ours.push_back(time_to_text({KINROLL_BINARY}, work.path(), "Press Any Key"));
    theirs.push_back(peer.start_up_ms());
    ours_long.push_back(time_to_text({KINROLL_BINARY}, long_work.path(), "Press Any Key"));
    theirs_long.push_back(long_peer.start_up_ms());
    kinrank.push_back(
        time_to_text({KINRANK_BINARY}, work.path(), "Press Any Key to Start the Sorting"));
    ownlabel.push_back(time_to_text({OWNLABEL_BINARY}, work.path(), "Enter Your Name"));
  }
  double floor = median(bare);
  auto net = [floor](const std::vector<double>& runs) { return median(runs) - floor; };
  std::printf("start-up, exec to the complete first screen (medians of %d interleaved runs)\n",
              kStartRuns);
  std::printf("  bare dynamically linked C program in the same pty: %.3f ms\n", floor);
  std::printf("  1111 contacts:  kinroll %.3f ms, net %.3f   abook %.3f ms, net %.3f\n",
              median(ours), net(ours), median(theirs), net(theirs));
  double ratio = net(ours) / net(theirs);
  add_figure({"start-up net, 1111 contacts",
              format("kinroll %.2f ms, abook %.2f ms", net(ours), net(theirs)),
              "at most 0.30x abook", ratio, ratio <= 0.30});
  std::size_t long_size = record_file_bytes(long_fields).size();
  std::printf(
      "  %.2f MB of 255-character fields:  kinroll %.3f ms, net %.3f   abook %.3f ms, "
      "net %.3f\n",
      static_cast<double>(long_size) / 1e6, median(ours_long), net(ours_long), median(theirs_long),
      net(theirs_long));
  double long_ratio = net(ours_long) / net(theirs_long);
  add_figure({format("start-up net, %.2f MB of long fields", static_cast<double>(long_size) / 1e6),
              format("kinroll %.2f ms, abook %.2f ms", net(ours_long), net(theirs_long)),
              "at most 0.40x abook", long_ratio, long_ratio <= 0.40});
  std::printf(
      "  the other programs to their first screen: kinrank net %.3f ms, ownlabel net %.3f "
      "ms\n\n",
      net(kinrank), net(ownlabel));
}

// kinroll's start against its floor: a bare C program that puts the
// terminal in raw mode, reads the record file and draws the title frame in
// the same pty (bare_frame.c); the gross times, interleaved.
void start_up_floor(const std::vector<kinroll::model::ContactRecord>& contacts) {
  Workspace work;
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
  std::vector<double> bare, ours;
  for (int run = 0; run < kStartRuns; ++run) {
    bare.push_back(time_to_text({BARE_FRAME}, work.path(), "Press Any Key"));
    ours.push_back(time_to_text({KINROLL_BINARY}, work.path(), "Press Any Key"));
  }
  std::printf(
      "start-up against a bare C program that reads kinroll.fls and draws the frame, 1111 "
      "contacts (medians of %d interleaved runs)\n  bare %.3f ms, kinroll %.3f ms\n",
      kStartRuns, median(bare), median(ours));
  double ratio = median(ours) / median(bare);
  add_figure({"start-up against the bare frame program",
              format("kinroll %.2f ms, bare %.2f ms", median(ours), median(bare)),
              "at most 1.25x the bare program", ratio, ratio <= 1.25});
}

// A folder of `entries` names: the record file, and empty files besides.
void fill_folder(const Workspace& work, const std::string& records, int entries) {
  write_bytes(work.file("kinroll.fls"), records);
  for (int entry = 1; entry < entries; ++entry) {
    write_bytes(work.file("note-" + std::to_string(entry) + ".txt"), "");
  }
}

// Start-up and a save of the record file in a folder of 5 entries and in
// one of 20,000: neither reads the folder, so both are flat in its size.
void folder_size(const std::vector<kinroll::model::ContactRecord>& contacts) {
  constexpr int kFew = 5;
  constexpr int kMany = 20'000;
  std::string records = record_file_bytes(contacts);
  Workspace few;
  Workspace many;
  fill_folder(few, records, kFew);
  fill_folder(many, records, kMany);
  std::vector<double> start_few, start_many;
  for (int run = 0; run < kStartRuns; ++run) {
    start_few.push_back(time_to_text({KINROLL_BINARY}, few.path(), "Press Any Key"));
    start_many.push_back(time_to_text({KINROLL_BINARY}, many.path(), "Press Any Key"));
  }
  kinroll::book::RecordTable table = kinroll::book::read_record_file(few.file("kinroll.fls"));
  std::vector<double> save_few, save_many;
  for (int run = 0; run < kSaves; ++run) {
    for (auto [work, runs] : {std::pair{&few, &save_few}, {&many, &save_many}}) {
      Clock::time_point start = Clock::now();
      kinroll::book::write_records(table, work->file("kinroll.fls"));
      runs->push_back(milliseconds_between(start, Clock::now()));
    }
  }
  kinroll::system::folder_lock::release_all();
  std::printf(
      "the folder's size, 1111 contacts: %d entries against %d (medians of %d interleaved "
      "starts, %d saves with fsync and rename)\n",
      kFew, kMany, kStartRuns, kSaves);
  std::printf("  start-up %.3f ms against %.3f ms; save %.3f ms against %.3f ms\n",
              median(start_few), median(start_many), median(save_few), median(save_many));
  double start_ratio = median(start_many) / median(start_few);
  add_figure({"start-up in a folder of 20,000 entries against 5",
              format("%.2f ms against %.2f ms", median(start_many), median(start_few)),
              "at most 1.1x", start_ratio, start_ratio <= 1.1});
  double save_ratio = median(save_many) / median(save_few);
  add_figure({"save in a folder of 20,000 entries against 5",
              format("%.2f ms against %.2f ms", median(save_many), median(save_few)),
              "at most 1.1x", save_ratio, save_ratio <= 1.1});
}

// The sorter from its first screen through the sort to its last key; when the
// sort's end showed.
Clock::time_point sort_to_the_end(PtyProgram& kinrank) {
  kinrank.answer("Press Any Key to Start the Sorting", " ");
  Clock::time_point done = kinrank.wait_for_row(19, "Press Any Key");
  last_key(kinrank, " ");
  return done;
}

// One sort, exec to its end.
double sort_once(const Workspace& work, const std::string& records) {
  write_bytes(work.file("kinroll.fls"), records);
  PtyProgram kinrank({KINRANK_BINARY}, work.path(), kEnvironment);
  return milliseconds_between(kinrank.started(), sort_to_the_end(kinrank));
}

long exchanges_to_sort(const std::vector<kinroll::model::ContactRecord>& contacts) {
  std::vector<float> keys;
  for (const auto& contact : contacts) {
    keys.push_back(kinroll::sorter::birthday_key(contact[kinroll::model::field::birth_date]));
  }
  long inversions = 0;
  for (std::size_t p = 0; p < keys.size(); ++p) {
    for (std::size_t q = p + 1; q < keys.size(); ++q) inversions += keys[p] > keys[q];
  }
  return inversions;
}

// The whole run, exec to the last "Press Any Key", on the worst file and on
// the same records already in order.
void sorter(const std::vector<kinroll::model::ContactRecord>& contacts) {
  Workspace work;
  std::string reverse = record_file_bytes(contacts);
  std::string sorted = record_file_bytes(in_birthday_order(contacts));
  std::vector<double> worst, best;
  for (int run = 0; run < kSortRuns; ++run) {
    worst.push_back(sort_once(work, reverse));
    best.push_back(sort_once(work, sorted));
  }
  std::printf("kinrank, 1111 records, exec to the final \"Press Any Key\" (medians of %d)\n",
              kSortRuns);
  std::printf("  reverse birthday order (%ld exchanges) %.3f ms; already sorted %.3f ms\n",
              exchanges_to_sort(contacts), median(worst), median(best));
  double ratio = median(worst) / median(best);
  add_figure({"kinrank, reverse order against sorted",
              format("%.2f ms against %.2f ms", median(worst), median(best)),
              "at most 1.5x the sorted run", ratio, ratio <= 1.5});
}

struct ScriptPart {
  const char* keys;
  bool answer;  // typed into the line editor: each printable key is echoed
};

// Start-up, a reminder, the menu, a recall, a new record and the exit, in
// process, each key as a read of its own.
struct Session {
  std::vector<FrameRecord> frames;
  std::vector<bool> echo_after_key;  // by the number of keys read
};

Session scripted_session(const std::vector<kinroll::model::ContactRecord>& contacts) {
  Workspace work;
  std::vector<kinroll::model::ContactRecord> table(contacts.begin(), contacts.end() - 1);
  write_bytes(work.file("kinroll.fls"), record_file_bytes(table));
  RecordingTerminal terminal;
  Session session;
  session.echo_after_key.push_back(false);
  auto type = [&](std::string key, bool echoed) {
    session.echo_after_key.push_back(echoed);
    terminal.type(std::move(key));
  };
  type(" ", false);  // the title screen
  type(" ", false);  // the one birthday of the day
  for (ScriptPart part : {ScriptPart{"1\r", true},
                          {"Ada Albers\r", true},
                          {"        ", false},
                          {"3\r", true},
                          {"Nora Quist\r", true},
                          {"12 Elm Street\r", true},
                          {"Salem OR 97301\r", true},
                          {"5/17/1961\r", true},
                          {"555-0199\r", true},
                          {"\r", true},
                          {"9\r", true}}) {
    for (std::string_view keys = part.keys; !keys.empty(); keys.remove_prefix(1)) {
      type(std::string(1, keys[0]), part.answer && keys[0] != '\r');
    }
  }
  fs::path here = fs::current_path();
  fs::current_path(work.path());
  kinroll::system::run_program(terminal, "KINROLL ", [](kinroll::system::Console& console) {
    kinroll::addressbook::AddressBook(console, "05-17-2026",
                                      std::make_unique<kinroll::system::MemoryPort>())
        .run();
  });
  fs::current_path(here);
  session.frames = terminal.frames();
  return session;
}

void terminal_bytes(const std::vector<kinroll::model::ContactRecord>& contacts) {
  Session session = scripted_session(contacts);
  std::size_t bytes = 0, bound = 0, echo_bytes = 0;
  int writes = 0, most_writes = 0, echoes = 0, echo_writes = 0;
  for (const FrameRecord& frame : session.frames) {
    bytes += frame.bytes;
    bound += frame.lower_bound;
    writes += frame.writes;
    // The title goes out once before the record file is opened (a slow disk
    // shows it at once), and what the load changed before the first key.
    int allowed = &frame == &session.frames.front() ? 2 : 1;
    most_writes = std::max(most_writes, frame.writes - allowed + 1);
    if (session.echo_after_key.at(frame.keys_read)) {
      ++echoes;
      echo_bytes = std::max(echo_bytes, frame.bytes);
      echo_writes = std::max(echo_writes, frame.writes);
    }
  }
  double ratio = static_cast<double>(bytes) / static_cast<double>(bound);
  std::printf("terminal output, scripted session of %zu frames\n", session.frames.size());
  std::printf("  first frame %zu bytes (bound %zu); all frames %zu bytes, lower bound %zu\n",
              session.frames.front().bytes, session.frames.front().lower_bound, bytes, bound);
  std::printf(
      "  write() calls: %d in %zu frames, at most %d a frame beside the title's early one\n",
      writes, session.frames.size(), most_writes);
  add_figure({"terminal bytes, scripted session", format("%zu bytes, bound %zu", bytes, bound),
              "at most 1.10x the lower bound, one write a frame (two for the title)", ratio,
              ratio <= 1.10 && most_writes == 1});
  std::printf("  echo of a typed character: %d echoes, at most %zu bytes and %d writes each\n",
              echoes, echo_bytes, echo_writes);
  add_figure({"echo of one typed character",
              format("at most %zu byte(s), %d write(s)", echo_bytes, echo_writes),
              "1 byte, 1 write (the bound)", static_cast<double>(echo_bytes),
              echo_bytes == 1 && echo_writes == 1});
}

// Starts the address book and answers the title screen and any birthdays of today.
void reach_menu(PtyProgram& kinroll) {
  kinroll.wait_for_text("Press Any Key");
  do {
    kinroll.send(" ");
  } while (!kinroll.shows_within("ENTER THE MODE NUMBER NEEDED", 300));
}

void echo_latency(const std::vector<kinroll::model::ContactRecord>& contacts) {
  Workspace work;
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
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
  last_key(kinroll, "9\r");
  double median_ms = median(samples);
  std::printf("keystroke echo in the line editor (%d keys: a letter, then Backspace)\n", kEchoes);
  std::printf("  median %.3f ms, 99th percentile %.3f ms\n", median_ms, percentile(samples, 0.99));
  add_figure({"echo latency, median", format("%.3f ms", median_ms), "under 1 ms", median_ms,
              median_ms < 1.0});
}

// The instructions of one save of the long file, counted by callgrind in a
// program of its own (save_cost), per byte of the file written.
double instructions_per_byte(const char* kind) {
  // A folder of its own: this process holds the lock of the one it saved in.
  Workspace work;
  std::string counts = work.file("callgrind.out");
  std::string size_file = work.file("size");
  std::string command =
      "valgrind --tool=callgrind --toggle-collect='kinroll::book::write_records*' "
      "--callgrind-out-file=" +
      counts + " " SAVE_COST " " + kind + " " + work.path() + " > " + size_file + " 2> /dev/null";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("callgrind failed: " + command);
  double bytes = 0;
  if (!(std::ifstream(size_file) >> bytes) || bytes == 0) {
    throw std::runtime_error("save_cost wrote no size");
  }
  std::ifstream out(counts);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("totals:", 0) == 0) return std::stod(line.substr(7)) / bytes;
  }
  throw std::runtime_error("no totals in " + counts);
}

// The saves of the 1.15 MB file in process, as the address book makes them,
// over the file before: the table as loaded (mode 9's copy), after a revise
// of one field, and with every field new (added by hand or imported).
struct SaveKind {
  const char* name;
  const char* cost_kind;  // as save_cost names it
  kinroll::book::RecordTable table;
  bool in_place = false;  // the file has another hard link: rewritten in place, under a journal
};

struct SaveFigures {
  double median_ms;
  long writes;
  double megabytes;
};

SaveFigures save_figures(const Workspace& work, const SaveKind& kind) {
  const kinroll::book::RecordTable& table = kind.table;
  std::string path = work.file("kinroll.fls");
  kinroll::book::write_records(table, path);
  fs::remove(work.file("other.fls"));
  if (kind.in_place) fs::create_hard_link(path, work.file("other.fls"));
  std::vector<double> runs;
  long writes = 0;
  for (int run = 0; run < kSaves; ++run) {
    write_calls = 0;
    Clock::time_point start = Clock::now();
    kinroll::book::write_records(table, path);
    runs.push_back(milliseconds_between(start, Clock::now()));
    writes = std::max(writes, write_calls);
  }
  return {median(runs), writes, static_cast<double>(fs::file_size(path)) / 1e6};
}

void save() {
  Workspace work;
  write_bytes(work.file("long.fls"), record_file_bytes(long_field_contacts()));
  std::vector<SaveKind> kinds;
  kinds.push_back(
      {"as loaded", "as-loaded", kinroll::book::read_record_file(work.file("long.fls"))});
  kinds.push_back({"one field revised", "one-field-revised",
                   kinroll::book::read_record_file(work.file("long.fls"))});
  kinds.back().table.set_field(555, kinroll::model::field::phone_number, "555-0000");
  kinds.push_back({"every field new", "every-field-new", {}});
  kinds.back().table.assign(long_field_contacts());
  kinds.push_back({"in place, as loaded", "in-place",
                   kinroll::book::read_record_file(work.file("long.fls")), true});
  std::printf(
      "save of the record file of long fields (medians of %d, with fsync and rename; "
      "instructions by callgrind)\n",
      kSaves);
  double worst_per_byte = 0;
  long most_writes = 0;
  double megabytes = 0;
  for (const SaveKind& kind : kinds) {
    SaveFigures figures = save_figures(work, kind);
    megabytes = figures.megabytes;
    most_writes = std::max(most_writes, figures.writes);
    double per_byte = instructions_per_byte(kind.cost_kind);
    worst_per_byte = std::max(worst_per_byte, per_byte);
    std::printf("  %-20s %.3f ms, %ld write call(s), %.3f instructions per byte\n", kind.name,
                figures.median_ms, figures.writes, per_byte);
  }
  // A buffer of 64 KiB between the runs of unchanged lines: the bound on the write calls.
  long bound = 1 + static_cast<long>(megabytes * 1e6 / 65536.0);
  add_figure({format("save of the %.2f MB file, write calls", megabytes),
              format("at most %ld", most_writes), format("one per 64 KiB at most (%ld)", bound),
              static_cast<double>(most_writes) / static_cast<double>(bound), most_writes <= bound});
  add_figure({"save, instructions per byte written", format("%.3f at worst", worst_per_byte),
              "at most 5", worst_per_byte / 5.0, worst_per_byte <= 5.0});
}

// ownlabel through its one question and out, in MiB.
double return_address_peak() {
  Workspace work;
  std::string figure = work.file("peak");
  PtyProgram ownlabel(measured(figure, {OWNLABEL_BINARY}), work.path(), kEnvironment);
  ownlabel.answer("Enter Your Name", "Nora Quist\r");
  ownlabel.answer("Enter Street Address", "12 Elm Street\r");
  ownlabel.answer("Enter City State Zip", "Salem OR 97301\r");
  ownlabel.wait_for_text("Press Any Key");
  last_key(ownlabel, " ");
  return peak_mib(figure);
}

// kinroll from exec through a revise of one field (a save of the record
// file) and mode 9 (the copy to kinroll.buf), in MiB.
double address_book_peak(const Workspace& work, const std::string& records) {
  write_bytes(work.file("kinroll.fls"), records);
  std::string figure = work.file("peak");
  PtyProgram kinroll(measured(figure, {KINROLL_BINARY}), work.path(), kEnvironment);
  reach_menu(kinroll);
  kinroll.send("4\r");
  kinroll.answer("INPUT THE FILE TO BE REVISED", "Ada\r");
  kinroll.answer("ENTER Y IF THIS IS THE FILE TO BE REVISED", "Y\r\r\r\r\r");
  // The phone's question is answered once it shows: typed ahead, the save and
  // the menu's return can come in one read, and the question is never seen.
  kinroll.answer("REDO PHONE #", "555-0000\r");
  kinroll.wait_for_text("ENTER THE MODE NUMBER NEEDED");
  last_key(kinroll, "9\r");
  return peak_mib(figure);
}

// kinrank from exec through its sort and save to its last key, in MiB.
double sorter_peak(const Workspace& work, const std::string& records) {
  write_bytes(work.file("kinroll.fls"), records);
  std::string figure = work.file("peak");
  PtyProgram kinrank(measured(figure, {KINRANK_BINARY}), work.path(), kEnvironment);
  sort_to_the_end(kinrank);
  return peak_mib(figure);
}

// The peaks, from the rusage of each program's end, on one record file:
// medians of interleaved runs.
void peak_memory_on(const char* file_name,
                    const std::vector<kinroll::model::ContactRecord>& contacts) {
  Workspace work;
  std::string records = record_file_bytes(contacts);
  Peer peer(contacts);
  std::vector<double> kinroll, kinrank, abook;
  for (int run = 0; run < kMemoryRuns; ++run) {
    kinroll.push_back(address_book_peak(work, records));
    kinrank.push_back(sorter_peak(work, records));
    abook.push_back(peer.peak_of_run());
  }
  auto range = [](const std::vector<double>& runs) {
    auto [low, high] = std::minmax_element(runs.begin(), runs.end());
    return format("%.2f (%.2f-%.2f)", median(runs), *low, *high);
  };
  std::printf("  %s: kinroll %s MiB, kinrank %s MiB, abook %s MiB\n", file_name,
              range(kinroll).c_str(), range(kinrank).c_str(), range(abook).c_str());
  double ratio = std::max(median(kinroll), median(kinrank)) / median(abook);
  add_figure({format("peak memory, %s", file_name),
              format("kinroll %.2f MiB, kinrank %.2f MiB, abook %.2f MiB", median(kinroll),
                     median(kinrank), median(abook)),
              "kinroll and kinrank at most abook", ratio, ratio <= 1.0});
}

void peak_memory(const std::vector<kinroll::model::ContactRecord>& contacts) {
  std::printf(
      "peak memory to each program's end, from its rusage (medians of %d interleaved runs, "
      "with the range):\n  kinroll through a revise and mode 9, kinrank through its sort, "
      "abook to its list\n",
      kMemoryRuns);
  peak_memory_on("1111 contacts", contacts);
  std::vector<kinroll::model::ContactRecord> long_fields = long_field_contacts();
  peak_memory_on(format("%.2f MB of long fields",
                        static_cast<double>(record_file_bytes(long_fields).size()) / 1e6)
                     .c_str(),
                 long_fields);
  double ownlabel = return_address_peak();
  std::printf("  ownlabel %.2f MiB\n", ownlabel);
  add_figure({"peak memory, ownlabel", format("%.2f MiB", ownlabel), "under 4 MiB", ownlabel / 4.0,
              ownlabel < 4.0});
}

// A batch command of kinroll from exec to its end, writing its PDF to a
// file, in MiB. The labels end with status 3 where long fields were cut.
double batch_peak(const Workspace& work, const std::vector<std::string>& command) {
  std::string figure = work.file("peak");
  std::vector<std::string> run = {KINROLL_BINARY};
  run.insert(run.end(), command.begin(), command.end());
  PtyProgram kinroll(measured(figure, run), work.path(), kEnvironment);
  int status = kinroll.wait_for_exit();
  if (status != 0 && status != 3) {
    throw std::runtime_error("kinroll " + command.front() + " ended with status " +
                             std::to_string(status));
  }
  return peak_mib(figure);
}

// The batches write each page as it is laid out, so that their peak stays
// near the record table's own however many records are printed.
void batch_memory() {
  Workspace work;
  write_bytes(work.file("kinroll.fls"), record_file_bytes(long_field_contacts()));
  write_bytes(work.file("kinroll.fl2"), "NORA QUIST\r\n12 ELM STREET\r\nSALEM OR 97301\r\n");
  std::printf(
      "peak memory of the batches on 1111 records of 255-character fields, to a PDF file "
      "(medians of %d runs):\n",
      kMemoryRuns);
  for (const char* batch : {"--labels", "--envelopes"}) {
    std::vector<double> runs;
    for (int run = 0; run < kMemoryRuns; ++run) {
      runs.push_back(batch_peak(work, {batch, "--output", work.file("out.pdf")}));
    }
    double peak = median(runs);
    std::printf("  kinroll %s: %.2f MiB\n", batch, peak);
    add_figure({format("peak memory, kinroll %s", batch), format("%.2f MiB", peak), "at most 5 MiB",
                peak / 5.0, peak <= 5.0});
  }
}

// A command's run to its end: wall time from the spawn to the reaping, and
// the processor time it used (user and system), in ms.
struct Run {
  double wall_ms;
  double cpu_ms;
};

// The command run in the directory, its standard streams on /dev/null.
Run timed_run(const std::vector<std::string>& command, const std::string& directory) {
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(directory.c_str()) == 0) execvp(arguments[0], arguments.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command.front() + " " + command.at(1) + " did not end with status 0");
  }
  double wall = milliseconds_between(start, Clock::now());
  auto ms = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
  return {wall, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// The median of one of the two times of the runs.
double median_of(const std::vector<Run>& runs, double Run::*time) {
  std::vector<double> times;
  for (const Run& run : runs) times.push_back(run.*time);
  return median(times);
}

// The figure of one conversion: wall times, and the processor times beside.
void conversion_figure(const char* name, const std::vector<Run>& ours,
                       const std::vector<Run>& theirs) {
  double ours_wall = median_of(ours, &Run::wall_ms);
  double theirs_wall = median_of(theirs, &Run::wall_ms);
  std::printf("  %s: kinroll %.3f ms (cpu %.3f), abook --convert %.3f ms (cpu %.3f)\n", name,
              ours_wall, median_of(ours, &Run::cpu_ms), theirs_wall,
              median_of(theirs, &Run::cpu_ms));
  double ratio = ours_wall / theirs_wall;
  add_figure({format("%s of 1111 cards", name),
              format("kinroll %.2f ms, abook %.2f ms", ours_wall, theirs_wall),
              "at most 1.0x abook --convert", ratio, ratio <= 1.0});
}

// kinroll's --export and --import of 1111 short cards against abook's
// conversion of the same cards, the runs interleaved. Both write a file;
// kinroll syncs what it writes (the export's file, the import's save of the
// record file) and abook does not, so the runs are made on a memory file
// system (/dev/shm) where there is one: the figures then compare the work,
// not the disk's sync.
void vcard_conversion() {
  constexpr int kRuns = 50;
  Workspace work(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  std::vector<kinroll::model::ContactRecord> contacts;
  for (int i = 1; i <= kContacts; ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", i);
    contacts.push_back({std::string("PERSON NUMBER ") + number, std::to_string(i) + " ELM STREET",
                        "SPRINGFIELD IL 62701",
                        std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/19" +
                            std::string(number + 2),
                        std::string("555-") + number});
  }
  write_bytes(work.file("kinroll.fls"), record_file_bytes(contacts));
  write_bytes(work.file("addressbook"), peer_file_bytes(contacts));
  timed_run({KINROLL_BINARY, "--export", "cards.vcf"}, work.path());
  fs::create_directory(work.file("to"));
  std::vector<Run> export_ours, export_theirs, import_ours, import_theirs;
  for (int run = 0; run < kRuns; ++run) {
    export_ours.push_back(timed_run({KINROLL_BINARY, "--export", "out.vcf"}, work.path()));
    // abook writes no file over an old one.
    fs::remove(work.file("abook.vcf"));
    fs::remove(work.file("converted"));
    export_theirs.push_back(
        timed_run({"abook", "--convert", "--informat", "abook", "--infile", "addressbook",
                   "--outformat", "vcard", "--outfile", "abook.vcf"},
                  work.path()));
    write_bytes(work.file("to/kinroll.fls"), " 0 \r\n");
    import_ours.push_back(timed_run({KINROLL_BINARY, "--import", "../cards.vcf"}, work.file("to")));
    import_theirs.push_back(
        timed_run({"abook", "--convert", "--informat", "vcard", "--infile", "cards.vcf",
                   "--outformat", "abook", "--outfile", "converted"},
                  work.path()));
  }
  std::printf(
      "vCard conversion of 1111 short cards in %s, exec to exit (medians of %d "
      "interleaved runs)\n",
      work.path().c_str(), kRuns);
  conversion_figure("--export", export_ours, export_theirs);
  conversion_figure("--import", import_ours, import_theirs);
}

void table() {
  std::printf("| figure | measured | target | ratio | |\n|---|---|---|---|---|\n");
  for (const Figure& figure : figures) {
    std::printf("| %s | %s | %s | %.3f | %s |\n", figure.name.c_str(), figure.measured.c_str(),
                figure.target.c_str(), figure.ratio, verdict(figure.met));
  }
}

// The whole report, or the sections named on the command line ("start-up",
// "floor", "folders", "save", "vcard"): a figure being worked on is measured alone.
int report(const std::vector<std::string>& sections) {
  std::printf("machine: %u cores\n\n", std::thread::hardware_concurrency());
  std::vector<kinroll::model::ContactRecord> contacts = reverse_birthday_contacts();
  auto wanted = [&](const char* section) {
    return sections.empty() ||
           std::find(sections.begin(), sections.end(), section) != sections.end();
  };
  if (!sections.empty()) {
    if (wanted("start-up")) start_up(contacts);
    if (wanted("floor")) start_up_floor(contacts);
    if (wanted("folders")) folder_size(contacts);
    if (wanted("save")) save();
    if (wanted("vcard")) vcard_conversion();
    table();
    return 0;
  }
  start_up(contacts);
  start_up_floor(contacts);
  folder_size(contacts);
  sorter(contacts);
  echo_latency(contacts);
  terminal_bytes(contacts);
  save();
  peak_memory(contacts);
  batch_memory();
  vcard_conversion();
  table();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    return bench::report(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return 1;
  }
}
