/*
 * Turns a batch command's words into BatchOptions, or into the text of the first problem met.
 * read_batch_options walks the words once, looks each up in kKnown, settles whether it carries a
 * value and passes that value to store for checking and conversion. An empty string from store
 * means the value was kept.
 */
#include "addressbook/batch_options.h"

#include <string_view>

#include "addressbook/reminder_commands.h"
#include "addressbook/reminders.h"

namespace kinroll::addressbook {
namespace {

struct Known {
  std::string_view name;
  BatchOption option;
  bool has_value;
};

// Three names share BatchOption::selection, and the duplicate check works on the option, not the
// name, so "--name A --date 5" is refused as a second choice.
constexpr Known kKnown[] = {
    {"--name", BatchOption::selection, true},
    {"--date", BatchOption::selection, true},
    {"--upcoming", BatchOption::selection, true},
    {"--sheet", BatchOption::sheet, true},
    {"--skip", BatchOption::skip, true},
    {"--output", BatchOption::output, true},
    {"--free-matter", BatchOption::free_matter, false},
};

// Takes one to four digits: "0012" gives 12, while "-1" and "12345" give none. The length limit
// keeps std::stoi within the range of int.
std::optional<int> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != text.npos) {
    return {};
  }
  return std::stoi(std::string(text));
}

// Stores one option's value; the problem with it, or empty.
std::string store(BatchOptions& options, std::string_view name, const std::string& value,
                  const model::CodePage& page) {
  using Kind = RecordSelection::Kind;
  if (name == "--name" || name == "--date") {
    std::optional<std::string> bytes = model::utf8_to_bytes(page, value);
    if (!bytes) {
      return std::string(name) + " holds a character that code page " +
             std::to_string(page.number()) + " lacks";
    }
    options.selection = {name == "--name" ? Kind::name : Kind::date, *bytes, 0};
  } else if (name == "--upcoming") {
    std::optional<int> days = upcoming_days(value);
    if (!days) return "DAYS is a whole number from 0 to 366";
    options.selection = {Kind::upcoming, "", *days};
  } else if (name == "--sheet") {
    options.sheet = value;
  } else if (name == "--skip") {
    std::optional<int> skip = whole_number(value);
    if (!skip) return "--skip takes the number of labels already used on the sheet";
    options.skip = *skip;
  } else {
    options.output = value;
  }
  return {};
}

}  // namespace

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
      // An option that the command does not take leaves known null and is reported like an unknown
      // word.
      if (option.name == name && taken.contains(option.option)) known = &option;
    }
    if (!known) return "unknown argument '" + std::string(word) + "'";
    if (!given.insert(known->option).second) {
      return known->option == BatchOption::selection
                 ? "choose the records once: --name, --date or --upcoming"
                 : std::string(name) + " is given twice";
    }
    std::optional<std::string> value;
    // "--skip=5" splits at the first "=" into "--skip" and "5". "--name=" gives an empty value,
    // which still counts as given.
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
    // In "--upcoming --skip 3" the next word begins with "--", so no value was taken and the
    // default number of days goes through the same check in store.
    if (!value && name == "--upcoming") value = std::to_string(kUpcomingDays);
    if (!value) return std::string(name) + " needs a value";
    if (std::string problem = store(options, name, *value, page); !problem.empty()) return problem;
  }
  return options;
}

}  // namespace kinroll::addressbook
