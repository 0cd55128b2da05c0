#include "addressbook/label_commands.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <functional>
#include <optional>

#include "addressbook/command_options.h"
#include "addressbook/envelope_lines.h"
#include "addressbook/shell_commands.h"
#include "addressbook/shell_selection.h"
#include "model/label_layout.h"
#include "model/label_page.h"
#include "model/label_sheet.h"
#include "model/record.h"
#include "system/page_job.h"
#include "system/printer.h"
#include "system/program.h"

namespace kinroll::addressbook {
namespace {

using model::LabelSheet;

// One label's address lines in the code page's bytes, those that hold
// something, and the name of each for the list of cut lines.
struct LabelLines {
  std::vector<std::string_view> lines;
  std::vector<const char*> names;  // "street address"
};

// The label numbered `index` of those printed.
using LabelAt = std::function<LabelLines(std::size_t index)>;

LabelLines label_lines(const std::array<std::string_view, 3>& lines,
                       const std::array<const char*, 3>& names) {
  LabelLines label;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view shown = model::without_blanks(lines[i]);
    if (shown.empty()) continue;
    label.lines.push_back(shown);
    label.names.push_back(names[i]);
  }
  return label;
}

LabelLines record_label(const book::RecordView& record) {
  using model::field::city_state_zip, model::field::name, model::field::street_address;
  return label_lines({record[name], record[street_address], record[city_state_zip]},
                     {"name", "street address", "city-state-zip"});
}

// The sheets of labels as a PDF made as it is written, a label at a time,
// each line in the glyphs the screen shows for its bytes; the lines cut
// noted as they are set.
class Sheets final : public model::ByteSource {
 public:
  Sheets(const LabelSheet& sheet, std::size_t count, LabelAt label_at, int skip,
         const model::CodePage& page)
      : sheet_(sheet), count_(count), label_at_(std::move(label_at)), skip_(skip), page_(page) {
    // Every character printed, once: the font is the one that shows them all.
    std::bitset<256> used;
    for (std::size_t index = 0; index < count_; ++index) {
      for (std::string_view line : label_at_(index).lines) {
        for (char code : line) used.set(static_cast<unsigned char>(code));
      }
    }
    std::u32string characters;
    for (std::size_t code = 0; code < used.size(); ++code) {
      if (used.test(code)) characters += page_.to_unicode(static_cast<unsigned char>(code));
    }
    font_.emplace(system::page_font({characters}, "the labels"));
  }

  void feed(model::ByteSink& sink) const override {
    cuts_.clear();
    model::LabelPdf pdf(sheet_, *font_, sink);
    model::TypeMetrics type = model::type_metrics(*font_);
    std::vector<std::u32string> lines;
    for (std::size_t index = 0; index < count_; ++index) {
      lines.clear();
      for (std::string_view bytes : label_at_(index).lines) {
        std::u32string& line = lines.emplace_back();
        for (char code : bytes) line += page_.to_unicode(static_cast<unsigned char>(code));
      }
      std::size_t slot = index + static_cast<std::size_t>(skip_);
      pdf.add(slot / static_cast<std::size_t>(sheet_.labels()),
              model::lay_out_label(sheet_, lines, slot, type, index, cuts_));
    }
    pdf.finish();
  }

  // The lines cut as the sheets were last written.
  const std::vector<model::CutLine>& cuts() const { return cuts_; }

 private:
  const LabelSheet& sheet_;
  std::size_t count_;
  LabelAt label_at_;
  int skip_;
  const model::CodePage& page_;
  std::optional<model::TrueTypeFont> font_;
  mutable std::vector<model::CutLine> cuts_;
};

// Builds the text for "--sheet list": one line a sheet with its code, paper, columns by rows,
// label size and any equivalent codes.
std::string sheet_list() {
  std::string list;
  for (const LabelSheet& sheet : model::label_sheets()) {
    char line[160];
    // The views are copied into strings because "%s" needs a terminating zero, which a string_view
    // does not promise.
    std::snprintf(line, sizeof line, "%-6s %-7s %2d x %-3d %-16s", std::string(sheet.code).c_str(),
                  std::string(sheet.paper.name).c_str(), sheet.columns, sheet.rows,
                  std::string(sheet.label_size).c_str());
    std::string text = line;
    std::string also;
    for (std::string_view code : sheet.equivalents) {
      // Empty entries are skipped. Two codes A and B come out as "also A, B".
      if (!code.empty()) also += (also.empty() ? "also " : ", ") + std::string(code);
    }
    text += also;
    // Cuts the blanks that the padded last column leaves when no equivalent follows.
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
    // The limit depends on the sheet, so the sheet is settled first. With 30 labels, --skip may be
    // 0 to 29, which leaves at least one label free on the first sheet.
    status = usage_error("sheet " + std::string(sheet->code) + " holds " +
                         std::to_string(sheet->labels()) + " labels: --skip is 0 to " +
                         std::to_string(sheet->labels() - 1));
    sheet = nullptr;
  }
  return sheet;
}

// Each cut line once, on stderr, named by whose label it is on; whether there
// was one. The labels of one owner come one after the other (a record's
// once, the return address's on every label), so only the lines said of the
// last owner are remembered.
bool list_cuts(const std::vector<model::CutLine>& cuts, const LabelAt& label_at,
               const std::function<std::string(std::size_t index)>& owner) {
  std::string last_owner;
  std::vector<std::string> said;  // of the last owner
  for (const model::CutLine& cut : cuts) {
    std::string whose = owner(cut.label);
    if (whose != last_owner) said.clear();
    last_owner = whose;
    std::string line = whose + ": " + label_at(cut.label).names[cut.line] +
                       (cut.kept == 0 ? " left off, the label is too low"
                                      : " cut to " + std::to_string(cut.kept) + " characters");
    if (std::find(said.begin(), said.end(), line) != said.end()) continue;
    say(line);
    said.push_back(line);
  }
  return !cuts.empty();
}

// The labels laid out on the sheets and written to the file, or printed as one job.
int put_on_sheets(const LabelSheet& sheet, std::size_t count, const LabelAt& label_at,
                  const std::function<std::string(std::size_t index)>& owner,
                  const BatchOptions& options, const model::CodePage& page) {
  Sheets sheets(sheet, count, label_at, options.skip, page);
  if (options.output) {
    write_out(options.output, sheets);
  } else if (!system::Printer(system::open_system_printer(page))
                  .print_pages(sheets, sheet.paper.media, "Labels")) {
    say("the print queue takes only a printer's own bytes (a raw queue or a printer device) and "
        "cannot print a sheet of labels: use --output FILE, or another queue (LPDEST)");
    return system::exit_status::failure;
  }
  return list_cuts(sheets.cuts(), label_at, owner) ? kLineCut : system::exit_status::normal;
}

int list_sheets() {
  return reporting_failures([] {
    write_to_stdout(sheet_list());
    return system::exit_status::normal;
  });
}

// The options of a labels command; the exit status where they end it.
std::optional<int> read_label_options(const system::Invocation& invocation,
                                      std::set<BatchOption> taken, BatchOptions& options) {
  taken.insert({BatchOption::sheet, BatchOption::skip, BatchOption::output});
  auto read = read_batch_options(invocation.options, taken, invocation.code_page);
  if (auto* problem = std::get_if<std::string>(&read)) return usage_error(*problem);
  options = std::get<BatchOptions>(read);
  if (options.sheet == "list") return list_sheets();
  if (auto problem = pdf_output_problem(options.output, "the labels")) return usage_error(*problem);
  return {};
}

}  // namespace

int run_labels(const system::Invocation& invocation) {
  BatchOptions options;
  if (auto ended =
          read_label_options(invocation, {BatchOption::selection, BatchOption::from}, options)) {
    return *ended;
  }
  return reporting_failures([&] {
    // The paper settings that choose the sheet are read here, where a bad
    // paper file is a report like any other failure.
    int status = 0;
    const LabelSheet* sheet = chosen_sheet(options, status);
    if (!sheet) return status;
    book::RecordTable table = book::read_record_file(book::kRecordFile);
    std::vector<int> rows = chosen_rows(table, options.selection, invocation.code_page);
    if (rows.empty()) return system::exit_status::failure;
    // The first record printed takes the first free label, behind the skipped ones.
    rows = rows_from(std::move(rows), options.from);
    if (rows.empty()) return system::exit_status::failure;
    auto label_at = [&](std::size_t index) { return record_label(table.row(rows[index])); };
    auto owner = [&](std::size_t index) {
      return record_named(table, rows[index], invocation.code_page);
    };
    return put_on_sheets(*sheet, rows.size(), label_at, owner, options, invocation.code_page);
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
    auto label_at = [&](std::size_t) {
      return label_lines({from.name, from.street, from.city},
                         {"name line", "street line", "city-state-zip line"});
    };
    auto owner = [](std::size_t) { return std::string("kinroll.fl2"); };
    return put_on_sheets(*sheet, static_cast<std::size_t>(sheet->labels() - options.skip), label_at,
                         owner, options, invocation.code_page);
  });
}

int run_sheet_list(const system::Invocation& invocation) {
  if (invocation.argument != "list") {
    return usage_error("--sheet alone takes only 'list'; --labels --sheet NAME chooses a sheet");
  }
  return list_sheets();
}

}  // namespace kinroll::addressbook
