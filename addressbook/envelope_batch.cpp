#include "addressbook/envelope_batch.h"

#include <memory>

#include "addressbook/batch_options.h"
#include "addressbook/envelope_lines.h"
#include "addressbook/shell_commands.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

// Each envelope's printer bytes, as mode 6 sends them, for the pages of a file.
std::vector<std::string> printed_envelopes(const common::RecordTable& table,
                                           const std::vector<int>& rows, const ReturnAddress& from,
                                           bool free_matter) {
  std::vector<std::string> documents;
  for (int row : rows) {
    auto port = std::make_unique<system::MemoryPort>();
    const system::MemoryPort& printed = *port;
    system::Printer printer(std::move(port));
    print_envelope_lines(printer, envelope_lines(from, table.row(row), free_matter));
    documents.push_back(printed.bytes());
  }
  return documents;
}

}  // namespace

int run_envelopes(const system::Invocation& invocation) {
  auto read = read_batch_options(
      invocation.options, {BatchOption::selection, BatchOption::free_matter, BatchOption::output},
      invocation.code_page);
  if (auto* problem = std::get_if<std::string>(&read)) return usage_error(*problem);
  const BatchOptions& options = std::get<BatchOptions>(read);
  if (std::optional<int> refused = refuse_output_file(options.output, "the envelopes")) {
    return *refused;
  }
  return reporting_failures([&] {
    common::RecordTable table = common::read_record_file(kRecordFile);
    std::vector<int> rows = chosen_rows(table, options.selection, invocation.code_page);
    if (rows.empty()) return system::exit_status::failure;
    ReturnAddress from = read_return_address_named();
    if (options.output) {
      std::vector<std::string> documents =
          printed_envelopes(table, rows, from, options.free_matter);
      write_out(options.output, system::page_job(documents, invocation.code_page, {}).pdf);
      return system::exit_status::normal;
    }
    system::Printer printer(system::open_system_printer(invocation.code_page));
    for (int row : rows) {
      print_envelope_lines(printer, envelope_lines(from, table.row(row), options.free_matter));
    }
    return system::exit_status::normal;
  });
}

}  // namespace kinroll::addressbook
