#include "addressbook/command_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "addressbook/program_info.h"
#include "addressbook/reminders.h"
#include "model/failure.h"
#include "model/record.h"
#include "model/utf8.h"
#include "system/link_rules.h"

namespace kinroll::addressbook {
namespace {

// A whole number of at most four digits, up to the most.
std::optional<int> whole_number(std::string_view text, int most) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos) {
    return {};
  }
  int number = std::stoi(std::string(text));
  if (number > most) return {};
  return number;
}

// Which file of the address book the name leads to, through its links and
// whether or not the file exists yet: one of this folder, or any file that
// bears the name of one, in whatever folder (another address book's, which
// its own lock guards and this program does not hold).
std::optional<std::string_view> data_file_at(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path target;
  try {
    target = system::file_io::resolve_links(name, std::source_location::current());
  } catch (const model::Failure&) {
    return {};  // the write itself fails with the same message
  }
  std::error_code error;
  for (const system::HelpEntry& file : program_info().files) {
    if (fs::equivalent(target, file.name, error) || target.filename() == file.name ||
        fs::path(name).filename() == file.name) {
      return file.name;
    }
  }
  return {};
}

// Whether the bytes are UTF-8 throughout, as the locale the programs need
// gives them; a byte that is not is no character of any code page.
bool utf8_text(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    model::Utf8Step step = model::read_utf8(text, at);
    if (step.status != model::Utf8Step::Status::character) return false;
    at += step.length;
  }
  return true;
}

struct Known {
  std::string_view name;
  BatchOption option;
  bool has_value;
};

constexpr Known kKnown[] = {
    {"--name", BatchOption::selection, true},
    {"--date", BatchOption::selection, true},
    {"--upcoming", BatchOption::selection, true},
    {"--from", BatchOption::from, true},
    {"--sheet", BatchOption::sheet, true},
    {"--skip", BatchOption::skip, true},
    {"--output", BatchOption::output, true},
    {"--free-matter", BatchOption::free_matter, false},
};

// Stores one option's value (none only for --upcoming, whose DAYS may be
// left out); the problem with it, or empty.
std::string store(BatchOptions& options, std::string_view name,
                  const std::optional<std::string>& value, const model::CodePage& page) {
  using Kind = RecordSelection::Kind;
  if (name == "--name" || name == "--date") {
    if (!utf8_text(*value)) return std::string(name) + " is not UTF-8 text";
    std::optional<std::string> bytes = model::utf8_to_bytes(page, *value);
    if (!bytes) {
      return std::string(name) + " holds a character that code page " +
             std::to_string(page.number()) + " lacks";
    }
    options.selection = {name == "--name" ? Kind::name : Kind::date, *bytes, 0};
  } else if (name == "--upcoming") {
    std::variant<int, std::string> days = read_upcoming_days(value);
    if (auto* problem = std::get_if<std::string>(&days)) return *problem;
    options.selection = {Kind::upcoming, "", std::get<int>(days)};
  } else if (name == "--from") {
    std::optional<int> from = whole_number(*value, model::kCapacity);
    if (!from || *from == 0) {
      return "--from takes the number of the first record to print, among those chosen, from 1";
    }
    options.from = *from;
  } else if (name == "--sheet") {
    options.sheet = *value;
  } else if (name == "--skip") {
    std::optional<int> skip = whole_number(*value, 9999);
    if (!skip) return "--skip takes the number of labels already used on the sheet";
    options.skip = *skip;
  } else {
    options.output = *value;
  }
  return {};
}

}  // namespace

std::variant<int, std::string> read_upcoming_days(const std::optional<std::string>& text) {
  if (!text) return kUpcomingDays;
  std::optional<int> days = whole_number(*text, kMostUpcomingDays);
  if (!days) return "DAYS is a whole number from 0 to 366";
  return *days;
}

std::optional<std::string> output_file_problem(const std::optional<std::string>& file,
                                               std::string_view writer) {
  if (!file || *file == "-") return {};
  if (file->empty()) return "FILE is empty";
  if (std::optional<std::string_view> data_file = data_file_at(*file)) {
    return std::string(writer) + " would replace " + std::string(*data_file);
  }
  return {};
}

std::optional<std::string> pdf_output_problem(const std::optional<std::string>& file,
                                              std::string_view writer) {
  if (auto problem = output_file_problem(file, writer)) return problem;
  if (!file) return {};
  bool terminal = false;
  if (*file == "-") {
    terminal = ::isatty(STDOUT_FILENO) == 1;
  } else {
    // Only a character device is opened to ask: opening a FIFO to look would
    // meet its writer.
    struct stat status;
    if (::stat(file->c_str(), &status) == 0 && S_ISCHR(status.st_mode)) {
      int fd = ::open(file->c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      terminal = fd >= 0 && ::isatty(fd) == 1;
      if (fd >= 0) ::close(fd);
    }
  }
  if (!terminal) return {};
  return std::string(writer) +
         " are a PDF, which a terminal would show as garbage: redirect the output to a file "
         "(> FILE) or name one with --output FILE";
}

std::variant<BatchOptions, std::string> read_batch_options(const std::vector<std::string>& words,
                                                           const std::set<BatchOption>& taken,
                                                           const model::CodePage& page) {
  BatchOptions options;
  std::set<BatchOption> given;
  for (std::size_t at = 0; at < words.size(); ++at) {
    std::string_view word = words[at];
    std::string_view name = word.substr(0, word.find('='));
    const Known* known = nullptr;
    for (const Known& option : kKnown) {
      if (option.name == name && taken.contains(option.option)) known = &option;
    }
    if (!known) return "unknown argument '" + std::string(word) + "'";
    if (!given.insert(known->option).second) {
      return known->option == BatchOption::selection
                 ? "choose the records once: --name, --date or --upcoming"
                 : std::string(name) + " is given twice";
    }
    std::optional<std::string> value;
    if (name.size() < word.size()) {
      value = std::string(word.substr(name.size() + 1));
    } else if (known->has_value && at + 1 < words.size() && !words[at + 1].starts_with("--")) {
      value = words[++at];
    }
    if (!known->has_value) {
      if (value) return std::string(name) + " takes no value";
      options.free_matter = true;
      continue;
    }
    if (!value && name != "--upcoming") return std::string(name) + " needs a value";
    if (std::string problem = store(options, name, value, page); !problem.empty()) return problem;
  }
  return options;
}

}  // namespace kinroll::addressbook
