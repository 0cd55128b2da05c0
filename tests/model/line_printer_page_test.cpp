// Fonts made here, table by table, so every branch of the reader is reached;
// the real fonts and the real PDF readers meet in the spooler's tests.
#include "model/line_printer_page.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace {

using kinroll::model::line_printer_pdf;
using kinroll::model::printed_lines;
using kinroll::model::TrueTypeFont;

// High byte first, as font files store their numbers. Just the low 16 bits are kept, so 0x10000 -
// 500 is written as 0xFE0C, which reads back as -500.
std::string u16(unsigned value) {
  return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}
std::string u32(unsigned value) { return u16(value >> 16) + u16(value & 0xFFFF); }

// One run of characters, start and end both included. Without glyphs, a character's glyph is its
// code plus delta modulo 0x10000, so a delta of 0x10000 - 63 takes 'A' (65) to glyph 2.
struct Segment {
  unsigned start, end, delta;
  // Needs one entry for each code from start to end, as nothing here checks the number; an entry
  // of 0 stands for no glyph.
  std::vector<unsigned> glyphs;  // through the glyph array when not empty
};

// A format 4 character map; the last segment must end at 0xFFFF.
std::string character_map(const std::vector<Segment>& segments) {
  // The format keeps ends, starts, deltas and offsets as parallel arrays, so each is gathered on
  // its own and joined after the loop.
  std::size_t count = segments.size();
  std::string ends, starts, deltas, offsets, array;
  std::size_t array_entries = 0;
  for (std::size_t i = 0; i < count; ++i) {
    ends += u16(segments[i].end);
    starts += u16(segments[i].start);
    deltas += u16(segments[i].delta);
    if (segments[i].glyphs.empty()) {
      // An offset of 0 tells the reader to use the delta alone.
      offsets += u16(0);
    } else {
      // From this offset entry to the segment's first entry of the glyph array.
      offsets += u16(static_cast<unsigned>(2 * (count - i) + 2 * array_entries));
      // For the third segment of mono_parts, i is 2 of 4 with no entries before it, so the offset
      // above is 2 * 2 + 0 = 4: past its own offset and the last segment's, onto the first glyph.
      for (unsigned glyph : segments[i].glyphs) array += u16(glyph);
      array_entries += segments[i].glyphs.size();
    }
  }
  // Twice the segment count comes first, then three search hints left at 0, so the reader has to
  // find its segment without them. The lone 0 between ends and starts is the format's padding
  // word.
  std::string body = u16(static_cast<unsigned>(2 * count)) + u16(0) + u16(0) + u16(0) + ends +
                     u16(0) + starts + deltas + offsets + array;
  // The length covers the whole subtable: 6 bytes for format, length and language, then the body.
  // The 50-byte body of mono_parts makes it 56.
  std::string subtable = u16(4) + u16(static_cast<unsigned>(6 + body.size())) + u16(0) + body;
  // One encoding record, platform 3 and encoding 1 (Windows, Unicode). The offset 12 is what
  // stands before the subtable, 4 bytes of header and 8 of record; SymbolMapOnly below cuts off
  // exactly these 12 bytes to put its own record there.
  return u16(0) + u16(1) + u16(3) + u16(1) + u32(12) + subtable;
}

// A font still in pieces, so that a test can drop or replace a table before the directory is
// worked out. The map sorts by tag, the order a font directory needs; capitals sort first, so OS/2
// leads and post ends the file.
struct FontParts {
  std::string version = u32(0x00010000);
  std::map<std::string, std::string> tables;
};

std::string font_file(const FontParts& parts) {
  std::string directory, data;
  // The header takes 12 bytes and each directory entry 16, so the eight tables of mono_parts begin
  // at 140.
  std::size_t offset = 12 + 16 * parts.tables.size();
  for (const auto& [tag, bytes] : parts.tables) {
    // An entry is tag, checksum, offset and length; a tag of other than four characters would
    // shift all that follows. Checksums stay 0 and tables are not padded, so the 54 bytes of head
    // put hhea at 362, no multiple of four.
    directory += tag + u32(0) + u32(static_cast<unsigned>(offset + data.size())) +
                 u32(static_cast<unsigned>(bytes.size()));
    data += bytes;
  }
  return parts.version + u16(static_cast<unsigned>(parts.tables.size())) + u16(0) + u16(0) +
         u16(0) + directory + data;
}

// A fixed-pitch font of 2048 units: space is glyph 1, A-Z glyphs 2-27, and
// U-umlaut (0xDC) and sharp s (0xDF) glyphs 30 and 31 through the glyph array.
FontParts mono_parts() {
  // Tables start as zeros and get their fields at fixed offsets, so a test can change one field
  // with replace and keep the rest valid.
  FontParts parts;
  std::string head(54, '\0');
  head.replace(18, 2, u16(2048));
  head.replace(36, 8, u16(0xFF00) + u16(0xFE00) + u16(1300) + u16(1900));  // -256 -512 1300 1900
  std::string hhea(36, '\0');
  hhea.replace(4, 4, u16(1800) + u16(0x10000 - 500));
  // Two advances in hmtx: 1000 for glyph 0, the missing-glyph box, and 1233 for glyph 1. Glyphs
  // past the count take the last advance, so the letters are 1233 wide too. This count and the
  // hmtx table must change together.
  hhea.replace(34, 2, u16(2));
  std::string post(32, '\0');
  post.replace(12, 4, u32(1));
  std::string os2(96, '\0');
  // One Windows record for name 6, the PostScript name. Its text starts at 18, after 6 bytes of
  // header and 12 of record. The explicit 22 is needed because the UTF-16 text begins with a zero
  // byte, which would end a plain literal at once.
  std::string name = u16(0) + u16(1) + u16(18) + u16(3) + u16(1) + u16(0x409) + u16(6) + u16(22) +
                     u16(0) + std::string("\0T\0e\0s\0t\0 \0M\0o\0n\0o\0!\0X", 22);
  parts.tables = {
      {"OS/2", os2},
      {"cmap", character_map({{' ', ' ', 0x10000 - 31, {}},
                              {'A', 'Z', 0x10000 - 63, {}},
                              {0xDC, 0xDF, 0, {30, 0, 0, 31}},
                              {0xFFFF, 0xFFFF, 1, {}}})},
      {"glyf", std::string(4, '\0')},
      {"head", head},
      {"hhea", hhea},
      {"hmtx", u16(1000) + u16(0) + u16(1233) + u16(0)},
      {"name", name},
      {"post", post},
  };
  return parts;
}

// Both ways through the map are taken: 'Z' is 90 - 63 = 27 by its delta, while 0xDF is the fourth
// entry counted from 0xDC and gives 31.
TEST(TrueTypeFont, GlyphsComeFromTheUnicodeMap) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph(U' '), 1);
  EXPECT_EQ(font->glyph(U'A'), 2);
  EXPECT_EQ(font->glyph(U'Z'), 27);
  EXPECT_EQ(font->glyph(U'Ü'), 30);
  EXPECT_EQ(font->glyph(U'ß'), 31);
  EXPECT_EQ(font->glyph(U'Ý'), 0) << "an empty entry of the glyph array";
  EXPECT_EQ(font->glyph(U'a'), 0) << "between segments";
  EXPECT_EQ(font->glyph(U'\U0001F600'), 0) << "beyond the map";
}

// Font units are scaled by 1000 / 2048 and rounded to the nearest: 1800 gives 878.9 and so 879,
// -500 gives -244.1 and so -244.
TEST(TrueTypeFont, MetricsInThousandthsAndTheNameAsAPdfName) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->fixed_pitch());
  EXPECT_EQ(font->advance(), 602) << "the space glyph's, 1233 of 2048";
  EXPECT_EQ(font->ascender(), 879);
  EXPECT_EQ(font->descender(), -244);
  EXPECT_EQ(font->x_min(), -125);
  EXPECT_EQ(font->y_min(), -250);
  EXPECT_EQ(font->x_max(), 635);
  EXPECT_EQ(font->y_max(), 928);
  EXPECT_EQ(font->postscript_name(), "TestMonoX") << "blank and ! are no part of a PDF name";
  EXPECT_EQ(font->bytes(), font_file(mono_parts()));
}

struct RefusedFont {
  const char* name;
  FontParts parts;
};

// googletest finds PrintTo by the argument's type and describes a case with it, where it would
// otherwise dump the struct's raw bytes. The suites have no name generator, so their tests are
// just numbered.
void PrintTo(const RefusedFont& c, std::ostream* os) { *os << c.name; }

// The table goes before font_file lays out the file, so the directory stays consistent and the
// missing table is the one reason to refuse.
RefusedFont without(const char* name, const std::string& tag) {
  FontParts parts = mono_parts();
  parts.tables.erase(tag);
  return {name, parts};
}

// The new bytes may have any length, since sizes and offsets are worked out later by font_file.
RefusedFont with_table(const char* name, const std::string& tag, std::string bytes) {
  FontParts parts = mono_parts();
  parts.tables[tag] = std::move(bytes);
  return {name, parts};
}

class TrueTypeRefusal : public ::testing::TestWithParam<RefusedFont> {};

TEST_P(TrueTypeRefusal, IsNoFontToEmbed) {
  EXPECT_FALSE(TrueTypeFont::read(font_file(GetParam().parts)));
}

// EmbeddingRestricted puts 2 at offset 8 of OS/2, the bit that forbids embedding. ShortHeader's 20
// bytes reach the units per em at 18 but not the bounding box at 36. An advance of 1 unit is 1000
// / 2048 = 0.49 thousandths, which rounds to 0 and leaves no width to work out a font size from.
INSTANTIATE_TEST_SUITE_P(
    Fonts, TrueTypeRefusal,
    ::testing::Values(
        RefusedFont{"PostScriptOutlines", {u32(0x4F54544F), mono_parts().tables}},  // 'OTTO'
        without("NoGlyphOutlines", "glyf"), without("NoCharacterMap", "cmap"),
        without("NoHeader", "head"), without("NoMetrics", "hmtx"),
        with_table("EmbeddingRestricted", "OS/2",
                   std::string(8, '\0') + u16(2) + std::string(86, '\0')),
        with_table("SymbolMapOnly", "cmap",
                   u16(0) + u16(1) + u16(3) + u16(0) + u32(12) +
                       character_map({{0xFFFF, 0xFFFF, 1, {}}}).substr(12)),
        with_table("ShortHeader", "head", std::string(20, '\0')),
        with_table("NoUnitsPerEm", "head", std::string(54, '\0')),
        with_table("AdvanceRoundingToNothing", "hmtx", u16(1) + u16(0) + u16(1) + u16(0))));

// The last table of the file is cut short by every cut: no read goes past the end.
TEST(TrueTypeFont, EveryCutOfTheFileIsRefused) {
  std::string whole = font_file(mono_parts());
  // Runs from the empty string to one byte short of the whole 478.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(TrueTypeFont::read(whole.substr(0, length))) << length << " bytes";
  }
}

// A monospaced font may leave the post table's flag unset; its advances tell.
TEST(TrueTypeFont, IsMonospacedByItsAdvancesNotByTheFlag) {
  // The box's advance of 1000 differs from the 1233 of the rest and the font still counts as
  // fixed-pitch, so glyph 0 has no say.
  FontParts unflagged = mono_parts();
  unflagged.tables["post"] = std::string(32, '\0');
  auto font = TrueTypeFont::read(font_file(unflagged));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->fixed_pitch());

  FontParts proportional = mono_parts();
  proportional.tables["hmtx"] = u16(1000) + u16(0) + u16(1233) + u16(0) + u16(600) + u16(0);
  // With the count left at 2, the reader would take 600 for a side bearing and miss the third
  // advance. The flag is still set in this font, so it cannot outweigh the advances either.
  proportional.tables["hhea"].replace(34, 2, u16(3));
  font = TrueTypeFont::read(font_file(proportional));
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->fixed_pitch()) << "a glyph of another width";

  // Copied from proportional to keep its count of three advances.
  FontParts marks = proportional;
  marks.tables["hmtx"] = u16(1233) + u16(0) + u16(1233) + u16(0) + u16(0) + u16(0);
  font = TrueTypeFont::read(font_file(marks));
  ASSERT_TRUE(font);
  EXPECT_TRUE(font->fixed_pitch()) << "combining marks move by nothing";
}

struct LinesCase {
  const char* name;
  std::string bytes;
  // UTF-32 has one element to a character, so a line's length is its width in columns.
  std::vector<std::u32string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class PrintedLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(PrintedLines, SplitAtLineEndsWithEachCodeAsItsGlyph) {
  EXPECT_EQ(printed_lines(GetParam().bytes, kinroll::model::code_page_437()), GetParam().lines);
}

// A line ends at the pair \r\n: two pairs give two empty lines and no third, while the lone \n in
// the last row is drawn as its glyph. That row passes its length of 5 so that the closing zero
// byte, shown as a blank, is not lost.
INSTANTIATE_TEST_SUITE_P(
    Streams, PrintedLines,
    ::testing::Values(
        LinesCase{"Nothing", "", {}}, LinesCase{"EmptyLines", "\r\n\r\n", {U"", U""}},
        LinesCase{"LastLineUnended", "AB\r\nC", {U"AB", U"C"}},
        LinesCase{"CodePageLetters", "J\x9aRGEN M\x81LLER \xE1\r\n", {U"JÜRGEN MüLLER ß"}},
        LinesCase{"FrameAndBlocks", "\xC9\xCD\xBB\xDB\xB0\r\n", {U"╔═╗█░"}},
        LinesCase{"ControlCodesAsOnTheScreen", std::string("\x01\x08\t\n\x00", 5), {U"☺◘○◙ "}}));

TEST(PrintedLines, TakeTheirGlyphsFromTheCodePageInUse) {
  const kinroll::model::CodePage* nordic = kinroll::model::code_page_named("865");
  ASSERT_NE(nordic, nullptr);
  // 0x9B and 0x9D are ø and Ø in page 865 but the cent and yen signs in 437, so the result shows
  // which table was used.
  EXPECT_EQ(printed_lines("S\x9BREN \x9D\r\n", *nordic), std::vector<std::u32string>{U"SøREN Ø"});
}

// DL in points: 110 / 25.4 * 72 = 311.81, and twice that for 220 mm.
constexpr kinroll::model::MediumSize kDL = {311.81, 623.62};

// Every object the cross-reference table names starts where it says.
void expect_sound_cross_references(const std::string& pdf) {
  // The last startxref gives the table's offset; 10 is the length of that word with its newline.
  std::size_t table = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
  // An ASSERT in a helper leaves just the helper, so the calling test goes on after a failure
  // here.
  ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
  std::size_t at = pdf.find('\n', pdf.find('\n', table + 5) + 1) + 1;  // past "0 N" and entry 0
  // Entries are 20 bytes long and begin with a ten-digit offset, so the loop steps from one to the
  // next without searching. Objects must be numbered from 1 without gaps.
  for (int id = 1; pdf.compare(at, 7, "trailer") != 0; ++id, at += 20) {
    std::size_t offset = std::stoul(pdf.substr(at, 10));
    EXPECT_EQ(pdf.substr(offset, std::to_string(id).size() + 6), std::to_string(id) + " 0 obj")
        << "object " << id;
  }
}

TEST(LinePrinterPdf, OnePortraitPageDrawnTurnedWithTheWholeFont) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  // The left edge comes from 80 columns, not from these short lines: 80 * 7.2 = 576 points centred
  // in 623.62 leave 23.81. The first baseline is 311.81 - 36 - 10.51 = 265.30, where 10.51 is the
  // ascender, 0.879 of 11.96.
  auto page = line_printer_pdf({U"AB", U"", U" ÜZa"}, *font, kDL);
  ASSERT_TRUE(page);
  const std::string& pdf = page->pdf;
  EXPECT_TRUE(pdf.starts_with("%PDF-1.4\n"));
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  expect_sound_cross_references(pdf);
  EXPECT_NE(pdf.find("/Count 1 "), std::string::npos);
  EXPECT_NE(pdf.find("/MediaBox [0 0 311.81 623.62] /Resources"), std::string::npos)
      << "the page as it must arrive, left to no filter to turn";
  // The drawing turned a quarter counter-clockwise, 10 characters per inch
  // (12 point text at 602 thousandths an advance), 6 lines per inch, half an
  // inch in from the top and centred across.
  EXPECT_NE(pdf.find("q 0.00 1.00 -1.00 0.00 311.81 0.00 cm\nBT\n/F1 11.96 Tf\n0.00 Tc\n"
                     "12.00 TL\n23.81 265.30 Td\n"
                     "<00020003> Tj T*\nT*\n<0001001E001B0000> Tj T*\nET\nQ"),
            std::string::npos)
      << pdf.substr(0, 2000) << "\na character the font lacks shows as its missing-glyph box";
  // The identity map makes the codes in the text glyph numbers, so 001E is glyph 30.
  EXPECT_NE(pdf.find("/DW 602 /CIDToGIDMap /Identity"), std::string::npos);
  EXPECT_NE(pdf.find("/FontName /TestMonoX /Flags 33 /FontBBox [-125 -250 635 928]"),
            std::string::npos);
  // Five distinct glyphs, in order of glyph number and not of appearance. A viewer needs this map
  // to search or copy, as the text holds no character codes.
  EXPECT_NE(pdf.find("5 beginbfchar\n<0001> <0020>\n<0002> <0041>\n<0003> <0042>\n<001B> "
                     "<005A>\n<001E> <00DC>\nendbfchar"),
            std::string::npos)
      << "each glyph shown but the box maps back to its character";
  std::string embedded = "/Length1 " + std::to_string(font->bytes().size()) + " /Length " +
                         std::to_string(font->bytes().size()) + " >>\nstream\n" + font->bytes() +
                         "\nendstream";
  EXPECT_NE(pdf.find(embedded), std::string::npos);
}

// A batch's pages go out as they are set, so that none is held after it:
// each page reaches the sink before the next is added, and the file's shared
// parts (the font, the page tree) come at its end.
TEST(LinePrinterPdf, EachPageOfABatchReachesTheSinkAsItIsAdded) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  kinroll::model::StringSink sink;
  kinroll::model::LinePrinterPdf batch(*font, kDL, 0, sink);
  // Starts with what is written before any page, so that the first page's growth is measured too.
  std::vector<std::size_t> sizes = {sink.text().size()};
  for (const char32_t* line : {U"AB", U"BA", U"ZZ"}) {
    ASSERT_TRUE(batch.add_page({line}));
    sizes.push_back(sink.text().size());
    EXPECT_NE(sink.text().find(" Tj T*\nET\nQ"), std::string::npos);
    EXPECT_GT(sizes.back(), sizes[sizes.size() - 2]);
    EXPECT_LT(sizes.back() - sizes[sizes.size() - 2], 1000u) << "a page, without the font";
  }
  EXPECT_EQ(sink.text().find("/FontFile2"), std::string::npos);
  std::size_t before = sink.text().size();
  // 200 characters at 17 per inch take 847 points of the 623.62 there are. The refusal must leave
  // the batch usable: after finish() the count is still 3 and the offsets hold.
  EXPECT_FALSE(batch.add_page({std::u32string(200, U'A')})) << "wider than 17 to the inch";
  EXPECT_EQ(sink.text().size(), before) << "nothing of a page that fits on none";
  batch.finish();
  const std::string& pdf = sink.text();
  expect_sound_cross_references(pdf);
  EXPECT_NE(pdf.find("/Count 3 "), std::string::npos);
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
}

TEST(LinePrinterPdf, AnEmptyDocumentIsOneEmptyPage) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  auto page = line_printer_pdf({}, *font, {297, 684});
  ASSERT_TRUE(page);
  expect_sound_cross_references(page->pdf);
  EXPECT_NE(page->pdf.find("/Count 1 "), std::string::npos);
  EXPECT_NE(page->pdf.find("/MediaBox [0 0 297.00 684.00] /Resources"), std::string::npos);
}

constexpr double kMillimetre = 72 / 25.4;

// Media are given upright but the text runs along the longer side, so the second number of medium
// limits the widest line and the first limits the rows.
struct FitCase {
  const char* name;
  kinroll::model::MediumSize medium;
  std::size_t widest;  // characters of the widest line
  std::size_t rows;
  // 78 characters at 10 per inch are 561.6 points, too wide for Monarch's 540, but 468 at 12. C6's
  // 459.21 cannot take those 468, so it gets 15, which needs 374.4.
  double characters_per_inch;
  // 24 rows at 6 per inch need 288 points, but DL has 311.81 - 36 = 275.81 below the top half
  // inch, so they are set at 8 per inch and need 216.
  double lines_per_inch;
  // Lines left off the page. At 9 points each, 275.81 points hold 30 lines (270) and not a 31st
  // (279), so 40 rows lose 10.
  std::size_t cut;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(EnvelopeFit, SetsTheLinesAtTheWidestPitchThatFits) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  std::vector<std::u32string> lines(GetParam().rows, U"A");
  // One long line among lines of a single character sets the pitch alone; rows must be at least 1
  // for front() to be valid.
  lines.front() = std::u32string(GetParam().widest, U'A');
  auto page = line_printer_pdf(lines, *font, GetParam().medium);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->characters_per_inch, GetParam().characters_per_inch);
  EXPECT_EQ(page->lines_per_inch, GetParam().lines_per_inch);
  EXPECT_EQ(page->lines_cut, GetParam().cut);
  EXPECT_NE(page->pdf.find("/Count 1 "), std::string::npos) << "always one page";
}

// The marked envelope's widest line is 78 characters; 255-character fields
// give lines of 80 and 31 lines in all.
INSTANTIATE_TEST_SUITE_P(
    Sizes, EnvelopeFit,
    ::testing::Values(
        FitCase{"DL", {110 * kMillimetre, 220 * kMillimetre}, 78, 10, 10, 6, 0},
        FitCase{"Number10", {297, 684}, 78, 10, 10, 6, 0},
        FitCase{"C5", {162 * kMillimetre, 229 * kMillimetre}, 78, 10, 10, 6, 0},
        FitCase{"MonarchAtElite", {279, 540}, 78, 10, 12, 6, 0},
        FitCase{"C6Condensed", {114 * kMillimetre, 162 * kMillimetre}, 78, 10, 15, 6, 0},
        FitCase{"C6ShortLinesStayAtPica", {114 * kMillimetre, 162 * kMillimetre}, 40, 10, 10, 6, 0},
        FitCase{"LongestFieldsAtEightLinesPerInch",
                {110 * kMillimetre, 220 * kMillimetre},
                80,
                24,
                10,
                8,
                0},
        FitCase{"MoreThanFitIsCutAtTheBottom",
                {110 * kMillimetre, 220 * kMillimetre},
                80,
                40,
                10,
                8,
                10}));

TEST(LinePrinterPdf, AnEnvelopeTooNarrowEvenAtSeventeenPerInchGetsNoPage) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  // 80 characters at 17 per inch are 339 points, more than 90 mm less the margins.
  std::vector<std::u32string> lines = {std::u32string(80, U'A')};
  EXPECT_FALSE(line_printer_pdf(lines, *font, {60 * kMillimetre, 90 * kMillimetre}));
  // The same envelope takes a short line, so the refusal above comes from the line's width and not
  // from the paper.
  EXPECT_TRUE(line_printer_pdf({U"AB"}, *font, {60 * kMillimetre, 90 * kMillimetre}));
}

TEST(LinePrinterPdf, ASmallerLinePitchSetsASmallerFontAtTheSameCharacterPitch) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  // 24 rows force 9-point lines, and the font shrinks with them: 11.96 * 9 / 12 = 8.97. Its
  // advance is then 0.602 * 8.97 = 5.40 points, and 1.80 more restores the 7.20 of 10 per inch.
  auto page = line_printer_pdf(std::vector<std::u32string>(24, U"A"), *font,
                               {110 * kMillimetre, 220 * kMillimetre});
  ASSERT_TRUE(page);
  // Three quarters of 11.96 points, its advances spaced out to a tenth of an inch.
  EXPECT_NE(page->pdf.find("/F1 8.97 Tf\n1.80 Tc\n9.00 TL\n"), std::string::npos);
}

// The four turns share two matrices, half a turn apart: 0 and 90 give one, 180 and 270 the other.
// The box stays upright in all four.
struct TurnCase {
  int turn;
  const char* box;
  const char* matrix;
};

void PrintTo(const TurnCase& c, std::ostream* os) { *os << "turned " << c.turn; }

class EnvelopeTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(EnvelopeTurn, DrawsThePageAsItMustArrive) {
  auto font = TrueTypeFont::read(font_file(mono_parts()));
  ASSERT_TRUE(font);
  // The first matrix takes (x, y) to (297 - y, x), so the drawing's lower left corner lands at the
  // page's lower right; the second takes it to (y, 684 - x), which puts that corner at the upper
  // left.
  auto page = line_printer_pdf({U"AB"}, *font, {297, 684}, GetParam().turn);
  ASSERT_TRUE(page);
  EXPECT_NE(page->pdf.find(std::string("/MediaBox [0 0 ") + GetParam().box + "]"),
            std::string::npos);
  EXPECT_NE(page->pdf.find(std::string("q ") + GetParam().matrix + " cm\n"), std::string::npos);
  // The turn lies in the drawing alone; a /Rotate entry as well would turn the page a second time.
  EXPECT_EQ(page->pdf.find("/Rotate"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, EnvelopeTurn,
    ::testing::Values(TurnCase{0, "297.00 684.00", "0.00 1.00 -1.00 0.00 297.00 0.00"},
                      TurnCase{90, "297.00 684.00", "0.00 1.00 -1.00 0.00 297.00 0.00"},
                      TurnCase{180, "297.00 684.00", "0.00 -1.00 1.00 0.00 0.00 684.00"},
                      TurnCase{270, "297.00 684.00", "0.00 -1.00 1.00 0.00 0.00 684.00"}));

}  // namespace
