/*
 * Builds address-record files as byte strings, good and broken, and moves such bytes to and from
 * disk. Apart from the empty one, the broken files start from record_file's output with the count
 * line, the start or the tail altered.
 */
#include "tests/e2e/harness/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace e2e {

std::string record_file(const std::vector<Record>& records) {
  std::string bytes = " " + std::to_string(records.size()) + " \r\n";
  for (const Record& record : records) {
    for (const std::string& field : record) bytes += field + "\r\n";
  }
  return bytes;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream failed, so this one check after the write covers both.
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // An existing empty file gives an empty string, so the marker keeps the two cases apart.
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Record person(std::string name, std::string birth_date) {
  return {std::move(name), "1 ELM ST", "TOWN ST 12345", std::move(birth_date), "555-0101"};
}

std::string records_with_count(const std::string& count, int records) {
  std::string bytes = record_file(std::vector<Record>(records, person("SOMEONE", "1/1/1950")));
  // Keeps everything from the first CR on, which drops only the true count: ("3", 2) gives a count
  // line of 3 followed by two records.
  return " " + count + " " + bytes.substr(bytes.find('\r'));
}

void PrintTo(const BrokenFile& file, std::ostream* out) { *out << file.name; }

// LastFieldMissing keeps 49 bytes: 5 of the count line and 9 + 10 + 15 + 10 of the first four
// fields with their CR LF, so just the phone line is gone. TextAfterCtrlZ skips the same 5 bytes
// to append a record without a second count line.
std::vector<BrokenFile> broken_record_files() {
  return {
      {"FewerRecordsThanCounted", records_with_count("3", 2), "Input past end of file"},
      {"LastFieldMissing", records_with_count("1", 1).substr(0, 49), "Input past end of file"},
      {"Empty", "", "Input past end of file"},
      {"CountAboveCapacity", records_with_count("1112", 1112), ""},
      {"NegativeCount", records_with_count("-1", 0), ""},
      {"FractionalCount", records_with_count("2.5", 3), ""},
      {"ByteOrderMark", "\xef\xbb\xbf" + records_with_count("2", 2), "Bad record count"},
      {"EmptyFirstLine", "\r\n" + records_with_count("2", 2), "Bad record count"},
      {"WordForCount", records_with_count("two", 2), "Bad record count"},
      {"RecordBeyondCount", records_with_count("1", 2), "Bad record count"},
      {"TextAfterCtrlZ", records_with_count("1", 1) + "\x1a" + records_with_count("1", 1).substr(5),
       "Input past end of file"},
  };
}

}  // namespace e2e
