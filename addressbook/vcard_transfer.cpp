#include "addressbook/vcard_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

#include "model/failure.h"
#include "model/utf8.h"
#include "system/file_io.h"
#include "system/folder_lock.h"
#include "system/posix.h"

namespace addressbook {
namespace {

constexpr const char* kRecordFile = "kinroll.fls";
constexpr std::size_t kReadBlock = 64 * 1024;

// A name as the summary shows it: a control character could steer the
// terminal the summary is read on, so it shows as "?".
std::string shown_name(const console::vcard::Card& card) {
  if (card.name.empty()) return "(no name)";
  std::string shown;
  for (std::size_t at = 0; at < card.name.size();) {
    console::Utf8Step step = console::read_utf8(card.name, at);
    char32_t c = step.character;
    bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    if (step.status != console::Utf8Step::Status::character || control) {
      shown += '?';
    } else {
      shown.append(card.name, at, step.length);
    }
    at += step.length;
  }
  return shown;
}

std::string card_line(const console::vcard::Card& card, std::string_view what) {
  return shown_name(card) + " (line " + std::to_string(card.line) + "): " + std::string(what);
}

void say(const std::string& line) {
  std::string text = "kinroll: " + line + "\n";
  console::posix::write_all(STDERR_FILENO, text);
}

console::CalendarDate today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Feeds the whole source to the reader, a block at a time; the message of a
// source that cannot be read, or empty.
std::string read_source(const std::string& source, console::vcard::Reader& reader) {
  console::posix::FileDescriptor own;
  int fd = STDIN_FILENO;
  if (source != "-") {
    own.reset(console::posix::retry_interrupted(
        [&] { return open(source.c_str(), O_RDONLY | O_CLOEXEC); }));
    if (!own.valid()) {
      if (errno == ENOENT) return "File not found";
      return std::string(
          console::file_io::message_for(errno, console::file_io::Action::open_input));
    }
    fd = own.get();
  }
  std::string block(kReadBlock, '\0');
  for (;;) {
    ssize_t length =
        console::posix::retry_interrupted([&] { return read(fd, block.data(), block.size()); });
    if (length < 0) {
      return std::string(console::file_io::message_for(errno, console::file_io::Action::read));
    }
    if (length == 0) break;
    if (!reader.feed(std::string_view(block.data(), static_cast<std::size_t>(length)))) {
      return reader.error();
    }
  }
  if (!reader.finish()) return reader.error();
  return {};
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An export over a data file would lose what it holds.
bool is_data_file(const std::string& name) {
  struct stat target;
  if (stat(name.c_str(), &target) != 0) return false;
  for (const char* data_file : {"kinroll.fls", "kinroll.buf", "kinroll.fl2"}) {
    struct stat status;
    if (stat(data_file, &status) == 0 && same_file(status, target)) return true;
  }
  return false;
}

}  // namespace

int ImportOutcome::exit_status() const {
  if (added == 0) return 1;
  if (added == read && changed == 0) return 0;
  return 3;
}

ImportOutcome add_cards(console::RecordTable& table,
                        const std::vector<console::vcard::Card>& cards) {
  using console::field::birth_date;
  using console::field::name;
  std::set<std::pair<std::string, std::string>> on_file;
  for (int row = 1; row <= table.count(); ++row) {
    on_file.emplace(table.row(row)[name], table.row(row)[birth_date]);
  }
  ImportOutcome outcome;
  outcome.read = cards.size();
  for (const console::vcard::Card& card : cards) {
    const console::vcard::Fields& fields = card.fields;
    const char* skipped = nullptr;
    if (!card.named) {
      skipped = "skipped, the card has no name";
    } else if (on_file.contains({fields[name], fields[birth_date]})) {
      skipped = "skipped, the same name and birth date are on file";
    } else if (table.full()) {
      skipped = "not added, the record file holds 1111 records, as many as it can";
    }
    if (skipped) {
      ++outcome.skipped;
      outcome.lines.push_back(card_line(card, skipped));
      continue;
    }
    table.append(fields);
    on_file.emplace(fields[name], fields[birth_date]);
    ++outcome.added;
    if (!card.changes.empty()) ++outcome.changed;
    for (const std::string& change : card.changes) outcome.lines.push_back(card_line(card, change));
  }
  return outcome;
}

std::string import_summary(const ImportOutcome& outcome, std::string_view source_name) {
  std::string text = "kinroll: " + std::to_string(outcome.read) + " cards read from " +
                     std::string(source_name) + ", " + std::to_string(outcome.added) + " added, " +
                     std::to_string(outcome.skipped) + " skipped\n";
  for (const std::string& line : outcome.lines) text += "  " + line + "\n";
  return text;
}

std::string vcards_of(const console::RecordTable& table, const console::CodePage& code_page,
                      const console::CalendarDate& today) {
  std::string text;
  for (int row = 1; row <= table.count(); ++row) {
    text += console::vcard::write_vcard(table.row(row), code_page, today);
  }
  return text;
}

int run_export(const console::Invocation& invocation) {
  bool to_stdout = !invocation.argument || *invocation.argument == "-";
  std::string target = to_stdout ? "standard output" : *invocation.argument;
  console::RecordTable table;
  try {
    table = console::read_record_file(kRecordFile);
  } catch (const console::Failure& failure) {
    say(std::string(kRecordFile) + ": " + failure.message + "; nothing was written");
    return 1;
  }
  std::string text = vcards_of(table, invocation.code_page, today());
  if (to_stdout) {
    console::posix::WriteResult written = console::posix::write_all(STDOUT_FILENO, text);
    if (!written.complete) {
      int error = written.error != 0 ? written.error : ENOSPC;
      say(target + ": " +
          std::string(console::file_io::message_for(error, console::file_io::Action::write)));
      return 1;
    }
    return 0;
  }
  if (is_data_file(target)) {
    say(target + ": a data file of the address book; nothing was written");
    return 1;
  }
  try {
    console::file_io::FileReplacement out(target, std::source_location::current(),
                                          console::file_io::FileReplacement::Guard::none);
    out.write(text, std::source_location::current());
    out.commit(std::source_location::current());
  } catch (const console::Failure& failure) {
    say(target + ": " + failure.message + "; the file is as it was");
    return 1;
  }
  say(std::to_string(table.count()) + " records written to " + target);
  return 0;
}

int run_import(const console::Invocation& invocation) {
  const std::string& source = invocation.argument.value();
  std::string source_name = source == "-" ? "standard input" : source;
  try {
    // Taken before the records are read, so no other program saves in between.
    console::folder_lock::require(".", std::source_location::current());
    console::RecordTable table = console::read_record_file(kRecordFile);
    console::vcard::Reader reader(invocation.code_page);
    if (std::string problem = read_source(source, reader); !problem.empty()) {
      say(source_name + ": " + problem + "; nothing was added");
      return 1;
    }
    ImportOutcome outcome = add_cards(table, reader.cards());
    if (outcome.added > 0) console::write_records(table, kRecordFile);
    std::string summary = import_summary(outcome, source_name);
    console::posix::write_all(STDERR_FILENO, summary);
    return outcome.exit_status();
  } catch (const console::Failure& failure) {
    say(std::string(kRecordFile) + ": " + failure.message + "; nothing was added");
  } catch (const std::bad_alloc&) {
    say(source_name + ": Out of string space; nothing was added");
  } catch (const std::length_error&) {
    say(source_name + ": Out of string space; nothing was added");
  }
  return 1;
}

}  // namespace addressbook
