#include "system/spooler.h"

#include <sys/mman.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "model/ascii.h"
#include "model/failure.h"
#include "model/media_size.h"
#include "system/child_process.h"
#include "system/descriptor_sink.h"
#include "system/page_job.h"

namespace kinroll::system {
namespace {

// The spooler's error texts that mean the printer cannot take a job now.
const char* job_error_message(std::string_view spooler_errors) {
  // The search is for exact lower-case text, so the entries in the table below must be lower case
  // too.
  std::string errors = model::ascii_lowercase(spooler_errors);
  constexpr std::string_view kNotReady[] = {"not accepting jobs", "no default destination",
                                            "does not exist",     "scheduler not responding",
                                            "unable to connect",  "connection refused"};
  for (std::string_view text : kNotReady) {
    if (errors.find(text) != std::string::npos) return "Device timeout";
  }
  // Any text not in the table ends here, including the "lp: ..." text that check() makes up when
  // lp said nothing.
  return "Device I/O error";
}

std::string trimmed(std::string_view text) {
  // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// The queue's name for the paper of a page made ready; fails where it takes none of its size.
std::string paper_of(const PrintQueue& queue, std::string_view medium,
                     std::source_location location) {
  std::optional<model::MediumSize> size = model::medium_size(medium);
  // With no list to choose from, or a medium whose size is unknown, the name goes to lp unchanged.
  if (queue.media.empty() || !size) return std::string(medium);
  if (std::optional<std::string> name = model::medium_among(queue.media, *size)) return *name;
  throw model::Failure{"Device I/O error", location,
                       "The queue " + queue.name + " takes no paper of " +
                           model::millimetres(*size) + " (" + std::string(medium) + ")"};
}

// The pages written as they are made to an anonymous file, which lp then
// reads: the whole document is never held in the program's memory.
posix::FileDescriptor written_to_a_file(const model::ByteSource& pdf,
                                        std::source_location location) {
  posix::FileDescriptor file(::memfd_create("kinroll-job", MFD_CLOEXEC));
  if (!file.valid()) {
    throw model::Failure{"Device I/O error", location,
                         std::string("the job's file: ") + std::strerror(errno)};
  }
  DescriptorSink sink(file.get());
  pdf.feed(sink);
  posix::WriteResult written = sink.finish();
  if (!written.complete) {
    throw model::Failure{"Device I/O error", location,
                         std::string("the job's file: ") + std::strerror(written.error)};
  }
  return file;
}

// What a ready PDF is, for the messages: the one kind the programs print.
constexpr std::string_view kPagesJob = "a sheet of labels";

class SpoolerPort : public PrinterPort {
 public:
  SpoolerPort(std::string lp_path, const model::CodePage& page, SpoolerLimits limits)
      : lp_path_(std::move(lp_path)), page_(page), limits_(limits) {}

  // Nothing is printed yet, so a printer problem first shows in end_document().
  void send(std::string_view bytes, std::source_location) override { document_ += bytes; }

  void end_document(std::source_location location) override {
    if (document_.empty()) return;
    std::string job = std::move(document_);
    // Emptied before submitting: if that throws, the failed document does not run into the next
    // one.
    document_.clear();
    submit(job, location);
  }

  bool print_pages(const model::ByteSource& pdf, std::string_view medium, std::string_view title,
                   std::source_location location) override {
    PrintQueue queue = ask_print_queue(beside_lp(""), limits_.question, kPagesJob, location);
    // Where no destination was told of, lp is asked all the same: its refusal
    // says what is missing, where a raw queue's message would mislead.
    if (queue.raw && !queue.none_told) return false;
    std::string paper = paper_of(queue, medium, location);
    posix::FileDescriptor job = written_to_a_file(pdf, location);
    check(run_child_on_file(lp_path_,
                            {"lp", "-s", "-t", std::string(title), "-o", "media=" + paper, "-o",
                             "document-format=application/pdf"},
                            job.get(), limits_.job),
          location);
    return true;
  }

 private:
  void submit(const std::string& job, std::source_location location) {
    check(run_lp(job, location), location);
  }

  // Fails with the message of a job the spooler refused, and its own words.
  void check(const ChildResult& result, std::source_location location) const {
    if (result.succeeded()) return;
    // Tested before the error text, so a timeout is reported as such whatever lp had written.
    if (result.timed_out) {
      throw model::Failure{"Device I/O error", location,
                           "lp: gave no answer in " + seconds(limits_.job) + ", and was stopped"};
    }
    if (result.spawn_error != 0) {
      throw model::Failure{result.spawn_error == ENOENT ? "Device unavailable" : "Device I/O error",
                           location, "lp: " + result.ending()};
    }
    std::string said = trimmed(result.errors);
    if (said.empty()) said = "lp: " + result.ending();
    const char* message = job_error_message(said);
    // With no scheduler to ask, lp can only say that it knows no destination.
    if (message == std::string_view("Device timeout") && !scheduler_running()) {
      // Only the detail grows; the message stays "Device timeout".
      said += "\nlpstat -r: scheduler is not running";
    }
    throw model::Failure{message, location, said};
  }

  // The job as the queue wants it: raw bytes, or the page with its medium.
  ChildResult run_lp(const std::string& job, std::source_location location) const {
    PrintQueue queue = ask_print_queue(beside_lp(""), limits_.question, "an envelope", location);
    if (queue.raw) return run_child(lp_path_, {"lp", "-s", "-o", "raw"}, job, limits_.job);
    PageJob pdf_job = page_job(job, page_, {queue.name, queue.media}, location);
    return run_child(lp_path_,
                     {"lp", "-s", "-t", "Envelope", "-o", "media=" + pdf_job.medium, "-o",
                      "document-format=application/pdf"},
                     pdf_job.pdf, limits_.job);
  }

  // Fractions are cut off: 1500 ms reads "1 s".
  static std::string seconds(std::chrono::milliseconds limit) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
  }

  bool scheduler_running() const {
    ChildResult status = run_child(beside_lp("lpstat"), {"lpstat", "-r"}, {}, limits_.question);
    // Only that exact answer counts as not running; if lpstat itself fails, nothing is claimed
    // about the scheduler.
    return !status.succeeded() || trimmed(status.output) != "scheduler is not running";
  }

  std::string beside_lp(std::string_view tool) const {
    // "/usr/bin/lp" with "lpstat" gives "/usr/bin/lpstat", and with "" gives "/usr/bin/". Without
    // a slash, npos + 1 wraps to 0 and the bare tool name is left.
    return lp_path_.substr(0, lp_path_.rfind('/') + 1) + std::string(tool);
  }

  std::string lp_path_;
  // Held by reference, so the code page must outlive the port.
  const model::CodePage& page_;
  SpoolerLimits limits_;
  std::string document_;  // the bytes of the document not yet ended
};

}  // namespace

std::unique_ptr<PrinterPort> open_spooler_printer(std::string lp_path, const model::CodePage& page,
                                                  SpoolerLimits limits) {
  return std::make_unique<SpoolerPort>(std::move(lp_path), page, limits);
}

}  // namespace kinroll::system
