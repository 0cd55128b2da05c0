#include "addressbook/label_commands.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "addressbook/batch_options.h"
#include "addressbook/envelope_lines.h"
#include "addressbook/shell_commands.h"
#include "model/label_layout.h"
#include "model/label_page.h"
#include "model/label_sheet.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

using model::LabelSheet;

// The text of one label, and whose lines they are, for the list of cut lines.
struct LabelText {
  std::string owner;               // "record 12 (JOHN SMITH)"
  std::vector<std::string> names;  // of each line: "street address"
  std::vector<std::u32string> lines;
};

// Enough of a name to tell whose label a line of the list is about.
constexpr std::size_t kNameShown = 32;

std::string_view without_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The address lines that hold something, each byte as the glyph the screen shows.
LabelText label_text(std::string owner, const std::array<std::string_view, 3>& lines,
                     const std::array<const char*, 3>& names, const model::CodePage& page) {
  LabelText label{std::move(owner), {}, {}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view shown = without_blanks(lines[i]);
    if (shown.empty()) continue;
    std::u32string& line = label.lines.emplace_back();
    for (char code : shown) line += page.to_unicode(static_cast<unsigned char>(code));
    label.names.emplace_back(names[i]);
  }
  return label;
}

// A label for each row: the record's address lines, named by its row and name.
std::vector<LabelText> record_labels(const common::RecordTable& table, const std::vector<int>& rows,
                                     const model::CodePage& page) {
  using model::field::city_state_zip, model::field::name, model::field::street_address;
  std::vector<LabelText> labels;
  for (int row : rows) {
    const model::ContactRecord& record = table.row(row);
    std::string_view who = without_blanks(record[name]).substr(0, kNameShown);
    std::string owner =
        "record " + std::to_string(row) + " (" + model::bytes_to_utf8(page, who) + ")";
    labels.push_back(label_text(std::move(owner),
                                {record[name], record[street_address], record[city_state_zip]},
                                {"name", "street address", "city-state-zip"}, page));
  }
  return labels;
}

std::string sheet_list() {
  std::string list;
  for (const LabelSheet& sheet : model::label_sheets()) {
    char line[160];
    std::snprintf(line, sizeof line, "%-6s %-7s %2d x %-3d %-16s", std::string(sheet.code).c_str(),
                  std::string(sheet.paper.name).c_str(), sheet.columns, sheet.rows,
                  std::string(sheet.label_size).c_str());
    std::string text = line;
    std::string also;
    for (std::string_view code : sheet.equivalents) {
      if (!code.empty()) also += (also.empty() ? "also " : ", ") + std::string(code);
    }
    text += also;
    list += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
  }
  return list;
}

// The sheet the options name, or the paper's usual one; null after a usage error.
const LabelSheet* chosen_sheet(const BatchOptions& options, int& status) {
  const LabelSheet* sheet = options.sheet
                                ? model::label_sheet(*options.sheet)
                                : &model::default_label_sheet(system::letter_paper_here());
  if (!sheet) {
    status = usage_error("no sheet '" + *options.sheet + "' is known; --sheet list names them");
  } else if (options.skip >= sheet->labels()) {
    status = usage_error("sheet " + std::string(sheet->code) + " holds " +
                         std::to_string(sheet->labels()) + " labels: --skip is 0 to " +
                         std::to_string(sheet->labels() - 1));
    sheet = nullptr;
  }
  return sheet;
}

// Each cut line once, on stderr; whether there was one.
bool list_cuts(const std::vector<LabelText>& labels, const std::vector<model::CutLine>& cuts) {
  std::vector<std::string> said;
  for (const model::CutLine& cut : cuts) {
    const LabelText& label = labels[cut.label];
    std::string line = label.owner + ": " + label.names[cut.line] +
                       (cut.kept == 0 ? " left off, the label is too low"
                                      : " cut to " + std::to_string(cut.kept) + " characters");
    if (std::find(said.begin(), said.end(), line) != said.end()) continue;
    say(line);
    said.push_back(line);
  }
  return !cuts.empty();
}

// The labels laid out on the sheet and written to the file, or printed as one job.
int put_on_sheets(const LabelSheet& sheet, const std::vector<LabelText>& labels,
                  const BatchOptions& options, const model::CodePage& page) {
  std::vector<std::u32string> every_line;
  std::vector<std::vector<std::u32string>> texts;
  for (const LabelText& label : labels) {
    every_line.insert(every_line.end(), label.lines.begin(), label.lines.end());
    texts.push_back(label.lines);
  }
  model::TrueTypeFont font = system::page_font(every_line, "the labels");
  model::LabelLayout layout =
      model::lay_out_labels(sheet, texts, options.skip, model::type_metrics(font));
  std::string pdf = model::label_pdf(sheet, layout, font);
  if (options.output) {
    write_out(options.output, pdf);
  } else if (!system::Printer(system::open_system_printer(page))
                  .print_pages(pdf, sheet.paper.media, "Labels")) {
    say("the print queue takes only a printer's own bytes (a raw queue or a printer device) and "
        "cannot print a sheet of labels: use --output FILE, or another queue (LPDEST)");
    return system::exit_status::failure;
  }
  return list_cuts(labels, layout.cuts) ? kLineCut : system::exit_status::normal;
}

// The options of a labels command; the exit status where they end it.
std::optional<int> read_label_options(const system::Invocation& invocation,
                                      std::set<BatchOption> taken, BatchOptions& options) {
  taken.insert({BatchOption::sheet, BatchOption::skip, BatchOption::output});
  auto read = read_batch_options(invocation.options, taken, invocation.code_page);
  if (auto* problem = std::get_if<std::string>(&read)) return usage_error(*problem);
  options = std::get<BatchOptions>(read);
  if (options.sheet == "list") {
    return reporting_failures([] {
      write_to_stdout(sheet_list());
      return system::exit_status::normal;
    });
  }
  return refuse_output_file(options.output, "the labels");
}

}  // namespace

int run_labels(const system::Invocation& invocation) {
  BatchOptions options;
  if (auto ended = read_label_options(invocation, {BatchOption::selection}, options)) {
    return *ended;
  }
  return reporting_failures([&] {
    // The paper settings that choose the sheet are read here, where a bad
    // paper file is a report like any other failure.
    int status = 0;
    const LabelSheet* sheet = chosen_sheet(options, status);
    if (!sheet) return status;
    common::RecordTable table = common::read_record_file(kRecordFile);
    std::vector<int> rows = chosen_rows(table, options.selection, invocation.code_page);
    if (rows.empty()) return system::exit_status::failure;
    std::vector<LabelText> labels = record_labels(table, rows, invocation.code_page);
    return put_on_sheets(*sheet, labels, options, invocation.code_page);
  });
}

int run_return_labels(const system::Invocation& invocation) {
  BatchOptions options;
  if (auto ended = read_label_options(invocation, {}, options)) return *ended;
  return reporting_failures([&] {
    int status = 0;
    const LabelSheet* sheet = chosen_sheet(options, status);
    if (!sheet) return status;
    ReturnAddress from = read_return_address_named();
    LabelText label =
        label_text("kinroll.fl2", {from.name, from.street, from.city},
                   {"name line", "street line", "city-state-zip line"}, invocation.code_page);
    std::vector<LabelText> labels(static_cast<std::size_t>(sheet->labels() - options.skip), label);
    return put_on_sheets(*sheet, labels, options, invocation.code_page);
  });
}

}  // namespace kinroll::addressbook
