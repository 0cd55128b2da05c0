#include "system/spooler.h"

#include <cctype>
#include <cerrno>
#include <optional>
#include <string_view>

#include "model/ascii.h"
#include "model/failure.h"
#include "system/child_process.h"
#include "system/page_job.h"

namespace console {
namespace {

// The spooler's error texts that mean the printer cannot take a job now.
const char* job_error_message(std::string_view spooler_errors) {
  std::string errors = ascii_lowercase(spooler_errors);
  constexpr std::string_view kNotReady[] = {"not accepting jobs", "no default destination",
                                            "does not exist",     "scheduler not responding",
                                            "unable to connect",  "connection refused"};
  for (std::string_view text : kNotReady) {
    if (errors.find(text) != std::string::npos) return "Device timeout";
  }
  return "Device I/O error";
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// The value of one option in lpoptions' listing: name=value pairs apart by
// blanks, a value with blanks in quotes, a backslash taking the next character.
std::optional<std::string> option_value(std::string_view listing, std::string_view name) {
  std::size_t at = 0;
  while (at < listing.size()) {
    std::string token;
    char quote = 0;
    for (; at < listing.size(); ++at) {
      char c = listing[at];
      if (quote == 0 && std::isspace(static_cast<unsigned char>(c))) break;
      if (c == '\\' && at + 1 < listing.size()) {
        token += listing[++at];
      } else if (quote == 0 && (c == '\'' || c == '"')) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      } else {
        token += c;
      }
    }
    ++at;
    if (token.starts_with(name) && token.size() > name.size() && token[name.size()] == '=') {
      return token.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

// Whether the destination lp will choose (LPDEST, PRINTER, the lpoptions
// default, the scheduler's default) passes jobs on unchanged: the scheduler
// names every queue without a driver "Local Raw Printer". When lpoptions
// cannot tell (no such tool, no destination, no scheduler), the job goes as
// before, raw, and lp's own refusal reaches the user.
bool raw_destination(const std::string& lpoptions) {
  ChildResult listing = run_child(lpoptions, {"lpoptions"});
  if (!listing.succeeded()) return true;
  auto model = option_value(listing.output, "printer-make-and-model");
  return !model || *model == "Local Raw Printer";
}

class SpoolerPort : public PrinterPort {
 public:
  SpoolerPort(std::string lp_path, const CodePage& page)
      : lp_path_(std::move(lp_path)), page_(page) {}

  void send(std::string_view bytes, std::source_location) override { document_ += bytes; }

  void end_document(std::source_location location) override {
    if (document_.empty()) return;
    std::string job = std::move(document_);
    document_.clear();
    submit(job, location);
  }

 private:
  void submit(const std::string& job, std::source_location location) {
    ChildResult result;
    if (raw_destination(beside_lp("lpoptions"))) {
      result = run_child(lp_path_, {"lp", "-s", "-o", "raw"}, job);
    } else {
      PageJob pdf_job = page_job(job, page_, location);
      result = run_child(lp_path_,
                         {"lp", "-s", "-t", "Envelope", "-o", "media=" + pdf_job.medium, "-o",
                          "document-format=application/pdf"},
                         pdf_job.pdf);
    }
    if (result.succeeded()) return;
    if (result.spawn_error != 0) {
      throw Failure{result.spawn_error == ENOENT ? "Device unavailable" : "Device I/O error",
                    location, "lp: " + result.ending()};
    }
    std::string said = trimmed(result.errors);
    if (said.empty()) said = "lp: " + result.ending();
    const char* message = job_error_message(said);
    // With no scheduler to ask, lp can only say that it knows no destination.
    if (message == std::string_view("Device timeout") && !scheduler_running()) {
      said += "\nlpstat -r: scheduler is not running";
    }
    throw Failure{message, location, said};
  }

  bool scheduler_running() const {
    ChildResult status = run_child(beside_lp("lpstat"), {"lpstat", "-r"});
    return !status.succeeded() || trimmed(status.output) != "scheduler is not running";
  }

  std::string beside_lp(std::string_view tool) const {
    return lp_path_.substr(0, lp_path_.rfind('/') + 1) + std::string(tool);
  }

  std::string lp_path_;
  const CodePage& page_;
  std::string document_;  // the bytes of the document not yet ended
};

}  // namespace

std::unique_ptr<PrinterPort> open_spooler_printer(std::string lp_path, const CodePage& page) {
  return std::make_unique<SpoolerPort>(std::move(lp_path), page);
}

}  // namespace console
