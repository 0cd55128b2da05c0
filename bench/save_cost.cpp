// One save of the record file of long fields, over the file before it, for
// callgrind to count: save_cost KIND FOLDER, where KIND is as-loaded,
// one-field-revised, every-field-new or in-place (as loaded, over a file with
// another hard link). Prints the size of the file written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/contacts.h"
#include "book/records.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: save_cost as-loaded|one-field-revised|every-field-new|in-place FOLDER\n");
    return 2;
  }
  std::string kind = argv[1];
  std::string file = std::string(argv[2]) + "/kinroll.fls";
  bench::write_bytes(file, bench::record_file_bytes(bench::long_field_contacts()));
  if (kind == "in-place") {
    std::filesystem::create_hard_link(file, std::string(argv[2]) + "/other.fls");
  }
  kinroll::book::RecordTable table;
  if (kind == "every-field-new") {
    table.assign(bench::long_field_contacts());
  } else {
    table = kinroll::book::read_record_file(file);
    if (kind == "one-field-revised") {
      table.set_field(555, kinroll::model::field::phone_number, "555-0000");
    } else if (kind != "as-loaded" && kind != "in-place") {
      std::fprintf(stderr, "save_cost: no such kind of save: %s\n", kind.c_str());
      return 2;
    }
  }
  kinroll::book::write_records(table, file);
  std::printf("%ju\n", static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
  return 0;
}
