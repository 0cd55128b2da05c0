#include "addressbook/vcard_transfer.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "addressbook/command_options.h"
#include "addressbook/shell_commands.h"
#include "addressbook/vcard_folder.h"
#include "model/utf8.h"
#include "system/charset_decoder.h"
#include "system/file_errors.h"
#include "system/file_reading.h"
#include "system/folder_lock.h"
#include "system/posix.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

// A block may end anywhere, even inside a line or a character, so the reader has to join what
// successive feeds bring.
constexpr std::size_t kReadBlock = 64 * 1024;

// A summary line as it is shown: the card's name and the words about it come
// from the card, and a control character there could steer the terminal the
// summary is read on, so it shows as "?".
std::string shown(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    model::Utf8Step step = model::read_utf8(text, at);
    // Malformed bytes show as "?" too, one for each step of read_utf8. The loop moves on by the
    // step's length whatever the status.
    if (step.status != model::Utf8Step::Status::character ||
        model::is_control_character(step.character)) {
      shown += '?';
    } else {
      shown.append(text, at, step.length);
    }
    at += step.length;
  }
  return shown;
}

std::string card_line(const model::vcard::Card& card, std::string_view what) {
  std::string name = card.name.empty() ? "(no name)" : card.name;
  std::string file = card.file.empty() ? "" : card.file + ", ";
  return shown(name + " (" + file + "line " + std::to_string(card.line) +
               "): " + std::string(what));
}

void say(const std::string& line) {
  system::posix::write_all(STDERR_FILENO, "kinroll: " + line + "\n");
}

// A named pipe is opened before its writer comes (the open must not hang), and
// a read then would find its end at once: as cat does, the import waits for
// the writer's first bytes, or for a writer that closes without any.
void wait_for_writer(int fd) {
  pollfd wanted{fd, POLLIN, 0};
  system::posix::retry_interrupted([&] { return poll(&wanted, 1, -1); });
}

// The five fields of a record or card, seen where they are kept: in the
// table, or in the card read, both of which outlive the maps keyed by them.
using FieldViews = std::array<std::string_view, model::kFieldCount>;

template <typename Record>
FieldViews views_of(const Record& record) {
  FieldViews views;
  for (int field = 0; field < model::kFieldCount; ++field) views[field] = record[field];
  return views;
}

// FNV-1a over the five fields, each ended by a NUL.
struct RecordHash {
  std::size_t operator()(const FieldViews& record) const {
    std::uint64_t hash = 14695981039346656037u;
    for (std::string_view field : record) {
      for (char byte : field) hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211u;
      hash *= 1099511628211u;
    }
    return static_cast<std::size_t>(hash);
  }
};

// Feeds the whole source to the reader, a block at a time; the message of a
// source that cannot be read, or empty.
std::string read_source(const std::string& source, model::vcard::Reader& reader) {
  system::posix::FileDescriptor own;
  int fd = STDIN_FILENO;
  if (source != "-") {
    try {
      system::file_io::InputFile input =
          system::file_io::open_input(source, std::source_location::current());
      own = std::move(input.fd);
      if (S_ISFIFO(input.status.st_mode)) wait_for_writer(own.get());
    } catch (const model::Failure& failure) {
      return failure.message;
    }
    fd = own.get();
  }
  std::string block(kReadBlock, '\0');
  for (;;) {
    ssize_t length =
        system::posix::retry_interrupted([&] { return read(fd, block.data(), block.size()); });
    if (length < 0) {
      return std::string(system::file_io::message_for(errno, system::file_io::Action::read));
    }
    if (length == 0) break;
    if (!reader.feed(std::string_view(block.data(), static_cast<std::size_t>(length)))) {
      return reader.error();
    }
  }
  if (!reader.finish()) return reader.error();
  return {};
}

// The cards of the source: a file, standard input, or every vCard file of a
// folder in name order; the problem that refuses them all, named after its
// file, or empty.
std::string read_cards(const std::string& source, const std::string& source_name,
                       const model::CodePage& code_page, std::vector<model::vcard::Card>& cards) {
  system::IconvDecoder charsets;
  if (source == "-" || !names_folder(source)) {
    model::vcard::Reader reader(code_page, charsets);
    if (std::string problem = read_source(source, reader); !problem.empty()) {
      return source_name + ": " + problem;
    }
    cards = reader.take_cards();
    return {};
  }
  std::vector<std::string> files = card_files(source);
  if (files.empty()) return source_name + ": no vCard file (.vcf) in the folder";
  for (const std::string& file : files) {
    model::vcard::Reader reader(code_page, charsets);
    if (std::string problem = read_source(file, reader); !problem.empty()) {
      return file + ": " + problem;
    }
    std::string name = std::filesystem::path(file).filename().string();
    for (model::vcard::Card& card : reader.take_cards()) {
      card.file = name;
      cards.push_back(std::move(card));
    }
  }
  return {};
}

}  // namespace

int ImportOutcome::exit_status() const {
  // This test must come first: a source without cards has added and read both at 0 and would
  // otherwise pass as normal. Of 3 cards, 3 added unchanged give normal; 2 added, or 3 with one
  // changed, give kSomeCardsListed.
  if (added == 0) return system::exit_status::failure;
  if (added == read && changed == 0) return system::exit_status::normal;
  return kSomeCardsListed;
}

ImportOutcome add_cards(book::RecordTable& table, const std::vector<model::vcard::Card>& cards) {
  // Of each five fields: how many records held them before (the second copy
  // of an export is new to a file that held only the first, whichever of the
  // two comes first in the import), and the copies the import added.
  struct Seen {
    int on_file = 0;
    std::vector<int> added;
  };
  std::unordered_map<FieldViews, Seen, RecordHash> seen;
  seen.reserve(static_cast<std::size_t>(table.count()) + cards.size());
  for (int row = 1; row <= table.count(); ++row) ++seen[views_of(table.row(row))].on_file;
  ImportOutcome outcome;
  outcome.read = cards.size();
  for (const model::vcard::Card& card : cards) {
    const char* skipped = nullptr;
    Seen* same = card.named ? &seen[views_of(card.fields)] : nullptr;
    if (!same) {
      skipped = "skipped, the card has no name";
    } else if (same->on_file >= card.copy ||
               std::find(same->added.begin(), same->added.end(), card.copy) != same->added.end()) {
      skipped = "skipped, a record with the same five fields is on file";
    } else if (table.full()) {
      skipped = "not added, the record file holds 1111 records, as many as it can";
    }
    if (skipped) {
      ++outcome.skipped;
      outcome.lines.push_back(card_line(card, skipped));
      continue;
    }
    table.append(card.fields);
    same->added.push_back(card.copy);
    ++outcome.added;
    if (!card.changes.empty()) ++outcome.changed;
    for (const std::string& change : card.changes) outcome.lines.push_back(card_line(card, change));
  }
  return outcome;
}

std::string import_summary(const ImportOutcome& outcome, std::string_view source_name) {
  std::string text = "kinroll: " + std::to_string(outcome.read) +
                     (outcome.read == 1 ? " card" : " cards") + " read from " +
                     std::string(source_name) + ", " + std::to_string(outcome.added) + " added, " +
                     std::to_string(outcome.skipped) + " skipped\n";
  for (const std::string& line : outcome.lines) text += "  " + line + "\n";
  return text;
}

std::string vcards_of(const book::RecordTable& table, const model::CodePage& code_page,
                      const model::CalendarDate& today) {
  std::string text;
  std::unordered_map<FieldViews, int, RecordHash> copies;
  copies.reserve(static_cast<std::size_t>(table.count()));
  for (int row = 1; row <= table.count(); ++row) {
    const model::ContactRecord& record = table.row(row);
    std::string uid = model::vcard::contact_uid(record, ++copies[views_of(table.row(row))]);
    model::vcard::append_vcard(text, record, code_page, today, uid);
  }
  return text;
}

int run_export(const system::Invocation& invocation) {
  const std::optional<std::string>& file = invocation.argument;
  bool folder = file && *file != "-" && names_folder(*file);
  if (!folder) {
    if (auto problem = output_file_problem(file, "the export")) return usage_error(*problem);
  }
  return reporting_failures([&] {
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    if (folder) {
      export_to_folder(table, *file, invocation.code_page, now().today);
    } else {
      write_out(file, vcards_of(table, invocation.code_page, now().today));
    }
    return system::exit_status::normal;
  });
}

int run_import(const system::Invocation& invocation) {
  const std::string& source = invocation.argument.value();
  std::string source_name = source == "-" ? "standard input" : source;
  return reporting_failures([&] {
    // Taken before the records are read, so no other program saves in between.
    system::folder_lock::require(book::kRecordFile);
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    std::vector<model::vcard::Card> cards;
    std::string problem = read_cards(source, source_name, invocation.code_page, cards);
    if (!problem.empty()) {
      say(problem + "; nothing was added");
      return system::exit_status::failure;
    }
    ImportOutcome outcome = add_cards(table, cards);
    if (outcome.added > 0) book::write_records(table, book::kRecordFile);
    system::posix::write_all(STDERR_FILENO, import_summary(outcome, source_name));
    return outcome.exit_status();
  });
}

}  // namespace kinroll::addressbook
