#pragma once

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_files.h"

namespace e2e {

// A fresh empty directory, removed with everything in it at the end.
using TempDirectory = testing_support::ScratchDirectory;

// name, street address, city-state-zip, birth date, phone number
using Record = std::array<std::string, 5>;

// The record file's bytes: " N " and the fields, each line ended by CR LF.
std::string record_file(const std::vector<Record>& records);

// A record of the given name and birth date, its other fields made up.
Record person(std::string name, std::string birth_date);

// A record file of that many made-up records whose count line says count.
std::string records_with_count(const std::string& count, int records);

// A record file that cannot be loaded, and the message it must end with.
struct BrokenFile {
  const char* name;
  std::string bytes;
  const char* message;  // empty: a message of the program's own choosing
};
void PrintTo(const BrokenFile& file, std::ostream* out);

// Short, empty, with a count above 1111, negative, not whole or not a number,
// and with records beyond the count.
std::vector<BrokenFile> broken_record_files();

void write_file(const std::filesystem::path& path, std::string_view bytes);
// The whole file, byte for byte; "<missing>" when there is none.
std::string read_file(const std::filesystem::path& path);

}  // namespace e2e
