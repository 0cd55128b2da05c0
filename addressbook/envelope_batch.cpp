/*
 * Turns the records chosen by the shell options into envelopes, sent to the printer one document
 * each or written together as pages of one output. The options and the output name are checked
 * before the record file is read. Both routes build an envelope's lines on demand from its place
 * in the row list and print them through print_envelope_lines, so the text is the same either way.
 * A printer failure stops the run and gains a line telling where to resume.
 */
#include "addressbook/envelope_batch.h"

#include <memory>

#include "addressbook/command_options.h"
#include "addressbook/envelope_lines.h"
#include "addressbook/shell_commands.h"
#include "addressbook/shell_selection.h"
#include "model/failure.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

// The printer bytes of one envelope, as mode 6 sends them, for a page of a file.
std::string printed_envelope(const EnvelopeLines& lines) {
  // The printer takes over the port, but the object itself does not move, so the reference stays
  // good as long as the printer lives, which is until the bytes have been returned.
  auto port = std::make_unique<system::MemoryPort>();
  const system::MemoryPort& printed = *port;
  system::Printer printer(std::move(port));
  print_envelope_lines(printer, lines);
  return printed.bytes();
}

std::string ordinal(int number) {
  int last = number % 10;
  // Numbers ending in 11, 12 or 13 take th: 112 gives 112th, while 122 gives 122nd.
  bool teen = number % 100 >= 11 && number % 100 <= 13;
  const char* suffix = teen || last > 3 || last == 0 ? "th"
                       : last == 1                   ? "st"
                       : last == 2                   ? "nd"
                                                     : "rd";
  return std::to_string(number) + suffix;
}

// Where a batch stopped, for the user's shell below the report: the record
// whose envelope failed, how many went before it, and how to go on.
std::string where_it_stopped(const std::string& record, int position, int chosen, int sent) {
  std::string went = sent == 0   ? "no envelope was sent"
                     : sent == 1 ? "1 envelope was sent"
                                 : std::to_string(sent) + " envelopes were sent";
  return "kinroll: the envelope of " + record + ", the " + ordinal(position) + " of the " +
         std::to_string(chosen) + " chosen, was not printed; " + went + " before it; --from " +
         std::to_string(position) + " goes on from there";
}

}  // namespace

int run_envelopes(const system::Invocation& invocation) {
  // Options outside this set, such as --sheet, are refused as unknown arguments.
  auto read = read_batch_options(
      invocation.options,
      {BatchOption::selection, BatchOption::from, BatchOption::free_matter, BatchOption::output},
      invocation.code_page);
  if (auto* problem = std::get_if<std::string>(&read)) return usage_error(*problem);
  const BatchOptions& options = std::get<BatchOptions>(read);
  if (auto problem = pdf_output_problem(options.output, "the envelopes"))
    return usage_error(*problem);
  return reporting_failures([&] {
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    std::vector<int> rows = chosen_rows(table, options.selection, invocation.code_page);
    if (rows.empty()) return system::exit_status::failure;
    // Counted before --from shortens the list, since the report speaks of the whole selection.
    int chosen = static_cast<int>(rows.size());
    rows = rows_from(std::move(rows), options.from);
    if (rows.empty()) return system::exit_status::failure;
    ReturnAddress from = read_return_address_named();
    auto lines_of = [&](std::size_t index) {
      return envelope_lines(from, table.row(rows[index]), options.free_matter);
    };
    if (options.output) {
      write_out(
          options.output,
          system::PageBatch(
              rows.size(), [&](std::size_t index) { return printed_envelope(lines_of(index)); },
              invocation.code_page));
      return system::exit_status::normal;
    }
    system::Printer printer(system::open_system_printer(invocation.code_page));
    for (std::size_t index = 0; index < rows.size(); ++index) {
      try {
        print_envelope_lines(printer, lines_of(index));
      } catch (model::Failure& failure) {
        // With --from 5 and a failure at index 2, the position is 7 and two envelopes went before
        // it, so the advice is --from 7.
        int position = options.from + static_cast<int>(index);
        std::string line = where_it_stopped(record_named(table, rows[index], invocation.code_page),
                                            position, chosen, static_cast<int>(index));
        // The failure is caught by reference, so the bare throw passes on the added line.
        failure.detail += (failure.detail.empty() ? "" : "\n") + line;
        throw;
      }
    }
    return system::exit_status::normal;
  });
}

}  // namespace kinroll::addressbook
