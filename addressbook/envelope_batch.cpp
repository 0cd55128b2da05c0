#include "addressbook/envelope_batch.h"

#include <memory>

#include "addressbook/command_options.h"
#include "addressbook/envelope_lines.h"
#include "addressbook/shell_commands.h"
#include "addressbook/shell_selection.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

// The printer bytes of one envelope, as mode 6 sends them, for a page of a file.
std::string printed_envelope(const EnvelopeLines& lines) {
  auto port = std::make_unique<system::MemoryPort>();
  const system::MemoryPort& printed = *port;
  system::Printer printer(std::move(port));
  print_envelope_lines(printer, lines);
  return printed.bytes();
}

}  // namespace

int run_envelopes(const system::Invocation& invocation) {
  auto read = read_batch_options(
      invocation.options, {BatchOption::selection, BatchOption::free_matter, BatchOption::output},
      invocation.code_page);
  if (auto* problem = std::get_if<std::string>(&read)) return usage_error(*problem);
  const BatchOptions& options = std::get<BatchOptions>(read);
  if (auto problem = output_file_problem(options.output, "the envelopes")) {
    return usage_error(*problem);
  }
  return reporting_failures([&] {
    common::RecordTable table = common::read_record_file(common::kRecordFile);
    std::vector<int> rows = chosen_rows(table, options.selection, invocation.code_page);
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
      print_envelope_lines(printer, lines_of(index));
    }
    return system::exit_status::normal;
  });
}

}  // namespace kinroll::addressbook
