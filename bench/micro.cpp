// In-process costs behind the report: loading and saving the record file,
// decoding keys, the birthday sort and rendering a full frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "bench/contacts.h"
#include "book/records.h"
#include "model/keys.h"
#include "model/renderer.h"
#include "sorter/birthday.h"
#include "system/folder_lock.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The process works in a private directory holding the 1111-record file and
// the 1.15 MB one of long fields.
class Directory {
 public:
  Directory() {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char pattern[] = "/tmp/kinroll-micro-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = fs::current_path();
    // The benchmarks and the writes below use bare file names, so the change of directory comes
    // first.
    fs::current_path(path_);
    // Each benchmark is a program of its own: it finds no lock or file seen before.
    kinroll::system::folder_lock::release_all();
    write_bytes("kinroll.fls", record_file_bytes(reverse_birthday_contacts()));
    write_bytes("long.fls", record_file_bytes(long_field_contacts()));
  }
  ~Directory() {
    // Steps out before deleting, so the process is not left in a directory that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(path_);
  }

 private:
  fs::path path_;
  fs::path previous_;
};

kinroll::book::RecordTable full_table() {
  kinroll::book::RecordTable table;
  table.assign(reverse_birthday_contacts());
  return table;
}

void BM_LoadRecordFile(benchmark::State& state) {
  // Set up outside the timed loop, so making the files is not counted; the directory lasts until
  // the function returns.
  Directory directory;
  for (auto _ : state) benchmark::DoNotOptimize(kinroll::book::read_record_file("kinroll.fls"));
}
BENCHMARK(BM_LoadRecordFile)->Unit(benchmark::kMicrosecond);

void BM_LoadLongFieldFile(benchmark::State& state) {
  Directory directory;
  for (auto _ : state) benchmark::DoNotOptimize(kinroll::book::read_record_file("long.fls"));
}
BENCHMARK(BM_LoadLongFieldFile)->Unit(benchmark::kMicrosecond);

void BM_SaveRecordFile(benchmark::State& state) {
  Directory directory;
  kinroll::book::RecordTable table = full_table();
  // The file already exists, so each pass measures saving over an earlier copy with the same
  // records.
  for (auto _ : state) kinroll::book::write_records(table, "kinroll.fls");
}
BENCHMARK(BM_SaveRecordFile)->Unit(benchmark::kMicrosecond);

void BM_SaveLongFieldFile(benchmark::State& state) {
  Directory directory;
  kinroll::book::RecordTable table;
  table.assign(long_field_contacts());
  for (auto _ : state) kinroll::book::write_records(table, "long.fls");
}
BENCHMARK(BM_SaveLongFieldFile)->Unit(benchmark::kMicrosecond);

// With another hard link the file is rewritten in place, under its journal.
void BM_SaveLongFieldFileInPlace(benchmark::State& state) {
  Directory directory;
  // Made before the timed loop, so every pass finds the second link. It lies in the private
  // directory and goes away with it.
  fs::create_hard_link("long.fls", "long.link");
  kinroll::book::RecordTable table;
  table.assign(long_field_contacts());
  for (auto _ : state) kinroll::book::write_records(table, "long.fls");
}
BENCHMARK(BM_SaveLongFieldFileInPlace)->Unit(benchmark::kMicrosecond);

void BM_DecodeKeys(benchmark::State& state) {
  std::string bytes;
  for (int n = 0; n < 100; ++n) {
    // Plain letters, escape sequences of several lengths, DEL, a carriage return and a two-byte
    // UTF-8 letter: 30 bytes a round, 3000 in all.
    bytes += "Smith\x1b[D\x1b[1;5C\x1b[3~\x1bOP\x7f\r\xc3\xa9\x1b[15~";
  }
  std::vector<kinroll::model::KeyEvent> events;
  for (auto _ : state) {
    // A new decoder each pass carries no state over, while clear keeps the vector's capacity, so
    // later passes do not measure its growth.
    kinroll::model::KeyDecoder decoder;
    events.clear();
    decoder.feed(bytes, events);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeKeys);

void BM_SortReverseBirthdays(benchmark::State& state) {
  kinroll::book::RecordTable original = full_table();
  for (auto _ : state) {
    state.PauseTiming();
    // The sort works in place, so each pass needs a fresh copy; without it, later passes would
    // sort a table already in order. The copy and the keys are made while the clock is paused. For
    // 1111 records in reverse order the sort makes 1111 * 1110 / 2 = 616,605 exchanges.
    kinroll::book::RecordTable table = original;
    // Rows count from 1, so the vector has one element more than the capacity and element 0 goes
    // unused.
    std::vector<float> keys(kinroll::model::kCapacity + 1);
    for (int row = 1; row <= table.count(); ++row) {
      keys[row] = kinroll::sorter::birthday_key(table.row(row)[kinroll::model::field::birth_date]);
    }
    state.ResumeTiming();
    kinroll::sorter::sort_by_birthday(table, keys, table.count());
    benchmark::DoNotOptimize(table.row(1));
  }
}
BENCHMARK(BM_SortReverseBirthdays)->Unit(benchmark::kMillisecond);

// Every cell differs from the blank terminal: a block in a colour of its own.
kinroll::model::Screen busy_screen() {
  kinroll::model::Screen screen;
  for (int row = 1; row <= kinroll::model::kRows; ++row) {
    screen.locate(row, 1);
    for (int column = 1; column <= kinroll::model::kColumns; ++column) {
      // Row plus column makes the colour change at each step along a row: row 1 starts with 2, 3,
      // 4, and after 15 comes 0.
      if (!screen.set_color((row + column) % 16, 0)) break;
      // Odd columns get the block and even ones a letter: column 2 gives C, column 26 gives A.
      screen.write_character(column % 2 ? kinroll::model::kBlock : 'A' + column % 26);
      if (row == kinroll::model::kRows && column == kinroll::model::kColumns) break;
    }
  }
  return screen;
}

void BM_RenderFullFrame(benchmark::State& state) {
  kinroll::model::Screen screen = busy_screen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    kinroll::model::Frame frame = kinroll::model::render_frame(
        std::nullopt, screen, kinroll::model::CursorShape::hidden, 0, {});
    // The screen and arguments are the same in each pass, so the last frame's size stands for them
    // all.
    bytes = frame.bytes.size();
    benchmark::DoNotOptimize(frame.bytes.data());
  }
  state.counters["frame_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench

// Supplies main, which runs the benchmarks registered above.
BENCHMARK_MAIN();
