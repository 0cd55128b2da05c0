#include "system/print_queue.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>

#include "model/ascii.h"
#include "model/failure.h"
#include "model/spooler_listing.h"
#include "system/child_process.h"

namespace kinroll::system {
namespace {

// The make and model the scheduler gives every queue without a driver.
constexpr std::string_view kRawModel = "Local Raw Printer";
constexpr std::string_view kProcessing = "4";  // printer-state of a queue sending a job
constexpr std::string_view kStopped = "5";     // printer-state of a stopped queue

// The printer-state-reasons that say the printer cannot print now.
bool offline(std::string_view reasons) {
  constexpr std::string_view kOffline[] = {"offline", "shutdown", "timed-out"};
  std::string text = model::ascii_lowercase(reasons);
  for (std::string_view reason : kOffline) {
    if (text.find(reason) != std::string::npos) return true;
  }
  return false;
}

// What the scheduler's backends say, in the state message lpstat shows, of a
// printer they cannot reach while its queue goes on trying with a job.
bool unreachable(std::string_view message) {
  constexpr std::string_view kUnreachable[] = {"may not exist or is unavailable",
                                               "is not responding", "unable to locate printer",
                                               "unable to connect"};
  std::string text = model::ascii_lowercase(message);
  for (std::string_view words : kUnreachable) {
    if (text.find(words) != std::string::npos) return true;
  }
  return false;
}

// lpstat's lines, tabs and line ends as blanks, for the one line of the report.
std::string one_line(std::string_view text) {
  std::string line;
  for (char c : text) {
    bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class Scheduler {
 public:
  Scheduler(const std::string& tools, std::chrono::milliseconds limit,
            std::source_location location)
      : tools_(tools), limit_(limit), location_(location) {}

  // The answer of one of the spooler's tools; none where the tool is missing
  // or says no. Fails where the scheduler gives no answer in time.
  std::optional<std::string> ask(const std::string& tool, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), tool);
    ChildResult result = run_child(tools_ + tool, arguments, {}, limit_);
    if (result.spawn_error == ENOENT) missing_ = true;
    if (result.timed_out) not_ready(tool + ": the print scheduler gave no answer in " + seconds());
    if (!result.succeeded()) return std::nullopt;
    return result.output;
  }

  [[noreturn]] void not_ready(const std::string& words) const {
    throw model::Failure{"Device timeout", location_, words};
  }

  // What lpstat says of the queue, else what the listing told.
  [[noreturn]] void not_ready(const std::string& name, const std::string& option,
                              const std::string& otherwise) {
    std::optional<std::string> said = ask("lpstat", {option, name});
    not_ready(said && !one_line(*said).empty() ? "lpstat: " + one_line(*said) : otherwise);
  }

  [[noreturn]] void refuse(const std::string& words) const {
    throw model::Failure{"Device I/O error", location_, words};
  }

  // Whether a tool asked was not there.
  bool tool_missing() const { return missing_; }

 private:
  std::string seconds() const {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit_).count()) + " s";
  }

  std::string tools_;
  std::chrono::milliseconds limit_;
  std::source_location location_;
  bool missing_ = false;
};

void check_ready(Scheduler& scheduler, const std::string& name, const std::string& listing) {
  if (model::option_value(listing, "printer-is-accepting-jobs") == "false") {
    scheduler.not_ready(name, "-a", name + " is not accepting jobs");
  }
  if (model::option_value(listing, "printer-state") == kStopped) {
    scheduler.not_ready(name, "-p", name + " is stopped");
  }
  std::string reasons = model::option_value(listing, "printer-state-reasons").value_or("");
  if (offline(reasons)) scheduler.not_ready(name, "-p", name + " is offline: " + reasons);
  if (model::option_value(listing, "printer-state") == kProcessing) {
    std::optional<std::string> state = scheduler.ask("lpstat", {"-p", name});
    if (state && unreachable(*state)) scheduler.not_ready("lpstat: " + one_line(*state));
  }
}

bool is_class(const std::string& listing) {
  std::string type = model::option_value(listing, "printer-type").value_or("0");
  return !type.empty() && std::isdigit(static_cast<unsigned char>(type[0])) &&
         (std::stoul(type.substr(0, 9)) & 1) != 0;
}

bool is_raw(const std::string& listing) {
  return model::option_value(listing, "printer-make-and-model").value_or("") == kRawModel;
}

std::vector<std::string> media_of(Scheduler& scheduler, const std::string& name) {
  std::optional<std::string> options = scheduler.ask("lpoptions", {"-p", name, "-l"});
  return options ? model::option_choices(*options, "PageSize") : std::vector<std::string>{};
}

std::vector<std::string> common(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  std::vector<std::string> both;
  for (const std::string& medium : a) {
    if (std::find(b.begin(), b.end(), medium) != b.end()) both.push_back(medium);
  }
  return both;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A class is the kind of its members: raw when all are, a page when none is.
PrintQueue class_queue(Scheduler& scheduler, const std::string& name, std::string_view job) {
  PrintQueue queue{name, true, {}};
  std::optional<std::string> listing = scheduler.ask("lpstat", {"-c", name});
  std::vector<std::string> raw, driven;
  bool first = true;
  for (const std::string& member : model::class_members(listing.value_or(""))) {
    std::string options = scheduler.ask("lpoptions", {"-p", member}).value_or("");
    if (is_raw(options)) {
      raw.push_back(member);
      continue;
    }
    driven.push_back(member);
    std::vector<std::string> media = media_of(scheduler, member);
    queue.media = first ? media : common(queue.media, media);
    first = false;
  }
  if (!raw.empty() && !driven.empty()) {
    scheduler.refuse("The class " + name + " mixes raw queues (" + listed(raw) +
                     ") with queues that have a driver (" + listed(driven) +
                     "): " + std::string(job) + " cannot suit both");
  }
  queue.raw = driven.empty();
  return queue;
}

}  // namespace

PrintQueue ask_print_queue(const std::string& tools, std::chrono::milliseconds limit,
                           std::string_view job, std::source_location location) {
  Scheduler scheduler(tools, limit, location);
  // lpoptions says nothing of a destination that does not exist, or of a
  // scheduler it cannot reach: lp then says which.
  std::optional<std::string> listing = scheduler.ask("lpoptions", {});
  if (!listing || listing->find("printer-") == std::string::npos) {
    PrintQueue unknown;
    unknown.none_told = !scheduler.tool_missing();
    return unknown;
  }
  std::string name = model::queue_name(*listing);
  check_ready(scheduler, name, *listing);
  if (is_class(*listing)) return class_queue(scheduler, name, job);
  if (is_raw(*listing)) return {name, true, {}};
  return {name, false, media_of(scheduler, name)};
}

}  // namespace kinroll::system
