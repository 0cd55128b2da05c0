// The sheet table against the makers' figures in gLabels' template files
// (Debian's glabels-data), and the placing of the labels on a sheet.
#include "model/label_sheet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace kinroll::model {
// Declared in LabelSheet's namespace so that GoogleTest finds it and names the failing sheet by
// its code.
void PrintTo(const LabelSheet& sheet, std::ostream* out) { *out << sheet.code; }
}  // namespace kinroll::model

namespace {

namespace fs = std::filesystem;
using kinroll::model::LabelSheet;

// The comparison reads the files of an installed gLabels, so it depends on the machine the tests
// run on.
const fs::path kTemplates = "/usr/share/libglabels-3.0/templates";

// What gLabels says of one sheet, in points.
struct Template {
  std::string paper;  // the PWG name of its paper: "na_letter"
  double paper_width = 0, paper_height = 0;
  double width = 0, height = 0;
  // Empty when the template gives no margin, which is different from a margin of 0: the comparison
  // is then left out.
  std::optional<double> markup_margin;
  int nx = 0, ny = 0;
  double x0 = 0, y0 = 0, dx = 0, dy = 0;
};

// A file that cannot be opened gives an empty string, not an error.
std::string contents(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The value of an attribute in an element's head.
std::optional<std::string> attribute(std::string_view head, std::string_view name) {
  // The leading space makes the whole name match: asking for "size" must not find the end of
  // "pwg_size". The equals sign and quote do the same for the end of the name.
  std::string key = " " + std::string(name) + "=\"";
  std::size_t at = head.find(key);
  if (at == std::string_view::npos) return {};
  at += key.size();
  return std::string(head.substr(at, head.find('"', at) - at));
}

// The head of the first element of that name in the text.
std::string head_of(std::string_view text, std::string_view name) {
  // The space after the name keeps out elements whose names merely begin with it. An element
  // without attributes is therefore not found either, and the result is empty.
  std::size_t at = text.find("<" + std::string(name) + " ");
  if (at == std::string_view::npos) return {};
  // The closing > is included, so a head that was found is not empty and callers can test for
  // absence with empty().
  return std::string(text.substr(at, text.find('>', at) + 1 - at));
}

// A length as gLabels writes it: a number and a unit, points without one; 0 when absent.
double length_of(std::string_view head, std::string_view name) {
  std::string length = attribute(head, name).value_or("0");
  // strtod leaves end at the first character after the number, so what remains is the unit:
  // "25.4mm" gives 25.4 and "mm", hence 72 points. The pointer refers into length, which must
  // outlive unit.
  char* end = nullptr;
  double value = std::strtod(length.c_str(), &end);
  std::string_view unit = end;
  if (unit == "in") return value * 72;
  if (unit == "mm") return value * 72 / 25.4;
  if (unit == "cm") return value * 720 / 25.4;
  // An unknown unit fails the running test, but the number is still returned as points.
  EXPECT_TRUE(unit.empty() || unit == "pt") << name << "=" << length;
  return value;
}

// Every template of the files by brand and part, read when asked for.
class Templates {
 public:
  // The paper sizes are collected first, by their id, and then the templates of the files in the
  // directory. Elements are found by searching the text, without an XML parser, and a later one
  // with the same key replaces the earlier.
  Templates() {
    std::string papers = contents(kTemplates / "paper-sizes.xml");
    for (std::size_t at = papers.find("<Paper-size "); at != std::string::npos;
         at = papers.find("<Paper-size ", at + 1)) {
      std::string head = papers.substr(at, papers.find('>', at) + 1 - at);
      papers_[attribute(head, "id").value_or("")] = head;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(kTemplates)) {
      std::string text = contents(entry.path());
      for (std::size_t at = text.find("<Template "); at != std::string::npos;
           at = text.find("<Template ", at + 1)) {
        std::size_t head_end = text.find('>', at);
        // A template that closes itself with /> has no end tag. Searching for one would run on
        // into the next template and take its figures for this one's.
        std::size_t end = text[head_end - 1] == '/' ? head_end + 1 : text.find("</Template>", at);
        std::string element = text.substr(at, end - at);
        std::string head = element.substr(0, element.find('>'));
        std::string brand = attribute(head, "brand").value_or("");
        elements_[brand + " " + attribute(head, "part").value_or("")] = element;
      }
    }
  }

  bool empty() const { return elements_.empty(); }

  // Gives nothing for an unknown brand and part. Parts missing from a template that is found read
  // as 0 or stay empty, so they show up as differences when compared.
  std::optional<Template> find(const std::string& brand, const std::string& part) const {
    auto found = elements_.find(brand + " " + part);
    if (found == elements_.end()) return {};
    const std::string& element = found->second;
    std::string head = head_of(element, "Template");
    // A template may just name another part of the same brand as its equal. The search then starts
    // again with that part, until it reaches a template with figures of its own.
    if (std::optional<std::string> equivalent = attribute(head, "equiv")) {
      return find(brand, *equivalent);
    }
    Template sheet;
    std::string size = attribute(head, "size").value_or("");
    // With an unknown size the paper's name stays empty and its width and height 0, so the sheet
    // does not pass the comparison.
    if (auto paper = papers_.find(size); paper != papers_.end()) {
      sheet.paper = attribute(paper->second, "pwg_size").value_or("");
      sheet.paper_width = length_of(paper->second, "width");
      sheet.paper_height = length_of(paper->second, "height");
    }
    std::string rectangle = head_of(element, "Label-rectangle");
    std::string layout = head_of(element, "Layout");
    sheet.width = length_of(rectangle, "width");
    sheet.height = length_of(rectangle, "height");
    if (std::string margin = head_of(element, "Markup-margin"); !margin.empty()) {
      sheet.markup_margin = length_of(margin, "size");
    }
    sheet.nx = std::stoi(attribute(layout, "nx").value_or("0"));
    sheet.ny = std::stoi(attribute(layout, "ny").value_or("0"));
    sheet.x0 = length_of(layout, "x0");
    sheet.y0 = length_of(layout, "y0");
    sheet.dx = length_of(layout, "dx");
    sheet.dy = length_of(layout, "dy");
    return sheet;
  }

 private:
  std::map<std::string, std::string> papers_;    // the head of each paper size, by id
  std::map<std::string, std::string> elements_;  // each template's text, by brand and part
};

const Templates& templates() {
  // Built on the first call and shared by the later ones, so the files are read once for all the
  // sheets, and not before a test needs them.
  static const Templates all;
  return all;
}

// Where gLabels keeps each sheet: Avery's own template, except for one it lacks.
struct Source {
  std::string brand, part;
};
Source source_of(std::string_view code) {
  // gLabels 3.4 has no L7173; this sheet has its layout, in figures of its own maker.
  if (code == "L7173") return {"Endisch", "6409957x"};
  return {"Avery", std::string(code)};
}

class SheetTable : public testing::TestWithParam<LabelSheet> {};

// The sheet's own code and its equivalents are looked up separately, because the one entry in the
// table claims the same figures for all of them.
TEST_P(SheetTable, EqualsTheMakersFiguresInGLabels) {
  ASSERT_FALSE(templates().empty())
      << "no templates in " << kTemplates << " (Debian: apt-get install glabels-data)";
  const LabelSheet& sheet = GetParam();
  std::vector<std::string_view> codes = {sheet.code};
  for (std::string_view code : sheet.equivalents) {
    // Unused places in the list of equivalents are empty and stand for no code.
    if (!code.empty()) codes.push_back(code);
  }
  constexpr double kExactly = 1e-6;
  for (std::string_view code : codes) {
    SCOPED_TRACE(std::string(code));
    Source source = source_of(code);
    std::optional<Template> glabels = templates().find(source.brand, source.part);
    ASSERT_TRUE(glabels) << source.brand << " " << source.part << " is not in gLabels' files";
    // The media name continues after the PWG name with an underscore and the dimensions. Including
    // the underscore stops a paper whose name is merely the beginning of another from matching.
    EXPECT_TRUE(sheet.paper.media.starts_with(glabels->paper + "_")) << sheet.paper.media;
    EXPECT_NEAR(sheet.paper.size.width, glabels->paper_width, kExactly);
    EXPECT_NEAR(sheet.paper.size.height, glabels->paper_height, kExactly);
    EXPECT_EQ(sheet.columns, glabels->nx);
    EXPECT_EQ(sheet.rows, glabels->ny);
    EXPECT_NEAR(sheet.label_width, glabels->width, kExactly);
    EXPECT_NEAR(sheet.label_height, glabels->height, kExactly);
    EXPECT_NEAR(sheet.left, glabels->x0, kExactly);
    EXPECT_NEAR(sheet.top, glabels->y0, kExactly);
    EXPECT_NEAR(sheet.column_pitch, glabels->dx, kExactly);
    EXPECT_NEAR(sheet.row_pitch, glabels->dy, kExactly);
    if (glabels->markup_margin) {
      EXPECT_NEAR(sheet.inner_margin, *glabels->markup_margin, kExactly);
    }
  }
}

// Checks the printable part of each label against the whole area of the others, so print that
// strays a little cannot land on a neighbour. The printable size must also be positive, or a
// margin too large for the label would go unnoticed.
TEST_P(SheetTable, EveryLabelLiesOnThePaperAndEachPrintablePartInsideItsLabelAlone) {
  const LabelSheet& sheet = GetParam();
  for (int index = 0; index < sheet.labels(); ++index) {
    kinroll::model::Box label = sheet.label(index);
    EXPECT_GE(label.left, 0) << index;
    EXPECT_GE(label.top, 0) << index;
    EXPECT_LE(label.right(), sheet.paper.size.width) << index;
    EXPECT_LE(label.bottom(), sheet.paper.size.height) << index;
    kinroll::model::Box printable = sheet.printable(index);
    EXPECT_GT(printable.width, 0);
    EXPECT_GT(printable.height, 0);
    for (int other = 0; other < sheet.labels(); ++other) {
      if (other == index) continue;
      kinroll::model::Box next = sheet.label(other);
      // Two boxes are apart as soon as one lies wholly to one side of the other, so one of the
      // four conditions is enough. Touching edges are allowed, because labels may lie side by side
      // without a gap.
      bool apart = printable.right() <= next.left || next.right() <= printable.left ||
                   printable.bottom() <= next.top || next.bottom() <= printable.top;
      EXPECT_TRUE(apart) << "the print of label " << index << " reaches label " << other;
    }
  }
}

// Copies the table into a vector, so each test parameter is a sheet of its own.
std::vector<LabelSheet> all_sheets() {
  return {kinroll::model::label_sheets().begin(), kinroll::model::label_sheets().end()};
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetTable, testing::ValuesIn(all_sheets()));

// The 5160 has three columns, so label 3 begins the second row, back at the left edge and one inch
// lower. Label 29 is the last of 30: ten rows of one inch below the top margin of half an inch end
// at 10.5 inches.
TEST(LabelSheets, LabelsGoRowByRowFromTheTopLeft) {
  const LabelSheet& sheet = *kinroll::model::label_sheet("5160");
  kinroll::model::Box first = sheet.label(0), second = sheet.label(1), fourth = sheet.label(3);
  EXPECT_DOUBLE_EQ(first.left, 0.15625 * 72);
  EXPECT_DOUBLE_EQ(first.top, 0.5 * 72);
  EXPECT_DOUBLE_EQ(second.left, first.left + 2.78125 * 72);
  EXPECT_DOUBLE_EQ(second.top, first.top);
  EXPECT_DOUBLE_EQ(fourth.left, first.left);
  EXPECT_DOUBLE_EQ(fourth.top, first.top + 72);
  EXPECT_DOUBLE_EQ(sheet.label(29).bottom(), 10.5 * 72);
}

// An equivalent code leads to the sheet that lists it, so 8160 answers with 5160. The whole code
// must match: neither the beginning "5" nor the longer "L7160x" finds a sheet, and an unknown code
// gives a null pointer.
TEST(LabelSheets, AreFoundByTheirCodesAndEquivalentsInAnyCase) {
  struct Case {
    std::string_view asked, found;
  };
  for (Case c : {Case{"5160", "5160"}, Case{"8160", "5160"}, Case{"l7160", "L7160"},
                 Case{"J8161", "L7161"}, Case{"7163", "L7163"}, Case{"L7173", "L7173"}}) {
    const LabelSheet* sheet = kinroll::model::label_sheet(c.asked);
    ASSERT_NE(sheet, nullptr) << c.asked;
    EXPECT_EQ(sheet->code, c.found) << c.asked;
  }
  for (std::string_view unknown : {"", "5", "L7160x", "A4"}) {
    EXPECT_EQ(kinroll::model::label_sheet(unknown), nullptr) << unknown;
  }
}

// The two defaults are for different papers: 5160 is a US Letter sheet and L7160 an A4 one.
TEST(LabelSheets, TheDefaultFollowsThePaper) {
  EXPECT_EQ(kinroll::model::default_label_sheet(true).code, "5160");
  EXPECT_EQ(kinroll::model::default_label_sheet(false).code, "L7160");
}

}  // namespace
