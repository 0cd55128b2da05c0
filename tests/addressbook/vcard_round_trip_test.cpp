// Generated records out through the export and back through the import, in
// every code page: every record comes back byte for byte, the home and work
// entries of one person (one name and birth date) both.

#include <gtest/gtest.h>

#include <random>

#include "addressbook/vcard_transfer.h"
#include "system/charset_decoder.h"
#include "tests/support/code_page_text.h"
#include "tests/support/vcard_text.h"

namespace {

const kinroll::model::CalendarDate kToday{2026, 12, 21};

// The codes a typed line may hold, but the double quote (a field that needs
// quoting cannot hold it) and a glyph of codes 1-31 that the page also has as
// a letter (§ in 850), which comes back as the letter.
std::string alphabet_of(const kinroll::model::CodePage& page) {
  std::string alphabet;
  for (int code = 1; code < 256; ++code) {
    auto byte = static_cast<unsigned char>(code);
    if (kinroll::model::is_text_code(byte) && code != '"' &&
        page.from_unicode(page.to_unicode(byte)) == byte) {
      alphabet += static_cast<char>(code);
    }
  }
  return alphabet;
}

// 1000 records; every third shares its name and birth date with the one
// before it, as a person's home and work entries do.
kinroll::book::RecordTable generated(std::mt19937& random, const kinroll::model::CodePage& page) {
  const std::string alphabet = alphabet_of(page);
  const std::string dates[] = {"1/1/1900", "12/31/2025", "2/29/2000", "7/4", "07/04/1976",
                               "9/9/99",   "?",          "N/A",       ""};
  kinroll::book::RecordTable table;
  for (int n = 0; n < 1000; ++n) {
    kinroll::model::ContactRecord record;
    for (std::string& field : record) {
      std::size_t length = random() % (n % 10 == 0 ? 256 : 30);
      for (std::size_t i = 0; i < length; ++i) field += alphabet[random() % alphabet.size()];
    }
    if (n % 2 == 0) record[3] = dates[random() % std::size(dates)];
    if (n % 3 == 2) {
      record[0] = table.row(n)[0];
      record[3] = table.row(n)[3];
    }
    // A record without a name comes back too.
    if (n % 97 == 0) record[0].clear();
    table.append(record);
  }
  return table;
}

TEST(VcardRoundTrip, TwoThousandRecordsInEveryCodePageComeBack) {
  std::mt19937 random(20261221);
  const kinroll::system::IconvDecoder charsets;
  for (const kinroll::model::CodePage& page : testing_support::every_code_page()) {
    for (int batch = 0; batch < 2; ++batch) {
      kinroll::book::RecordTable table = generated(random, page);
      std::string exported = kinroll::addressbook::vcards_of(table, page, kToday);
      testing_support::ReadResult read = testing_support::read_vcards(exported, page, charsets);
      ASSERT_EQ(read.error, "") << page.number();
      kinroll::book::RecordTable imported;
      kinroll::addressbook::ImportOutcome outcome =
          kinroll::addressbook::add_cards(imported, read.cards);
      EXPECT_EQ(outcome.exit_status(), 0) << page.number();
      ASSERT_EQ(imported.count(), table.count()) << page.number();
      for (int row = 1; row <= table.count(); ++row) {
        ASSERT_EQ(imported.row(row), table.row(row)) << "row " << row << " in " << page.number();
      }
    }
  }
}

// Re-importing an export adds nothing twice; copies of one record are one.
TEST(VcardRoundTrip, AnExportImportedAgainAddsNothing) {
  kinroll::book::RecordTable table;
  table.append({"ANN", "1 ELM ST", "TOWN", "5/7/1960", "555-0101"});
  table.append({"ANN", "9 WORK RD", "CITY", "5/7/1960", "555-0202"});
  table.append({"ANN", "9 WORK RD", "CITY", "5/7/1960", "555-0202"});
  const kinroll::system::IconvDecoder charsets;
  std::string exported =
      kinroll::addressbook::vcards_of(table, kinroll::model::code_page_437(), kToday);
  testing_support::ReadResult read =
      testing_support::read_vcards(exported, kinroll::model::code_page_437(), charsets);
  ASSERT_EQ(read.cards.size(), 3u);
  kinroll::book::RecordTable again = table;
  kinroll::addressbook::ImportOutcome outcome = kinroll::addressbook::add_cards(again, read.cards);
  EXPECT_EQ(outcome.added, 0u);
  EXPECT_EQ(again.count(), 3);
}

// An export numbers the exact copies of a record (X, X-2, X-3): each copy
// is new to a file that holds fewer of them, and only there.
TEST(VcardRoundTrip, ExactCopiesComeBackAsManyAsTheFileLacks) {
  const kinroll::model::ContactRecord ann = {"ANN", "1 ELM ST", "TOWN", "5/7/1960", "555-0101"};
  const kinroll::model::ContactRecord bob = {"BOB", "", "", "", ""};
  kinroll::book::RecordTable table;
  for (const auto& record : {ann, ann, bob, ann}) table.append(record);
  const kinroll::system::IconvDecoder charsets;
  std::string exported =
      kinroll::addressbook::vcards_of(table, kinroll::model::code_page_437(), kToday);
  testing_support::ReadResult read =
      testing_support::read_vcards(exported, kinroll::model::code_page_437(), charsets);
  ASSERT_EQ(read.cards.size(), 4u);
  struct Case {
    std::vector<kinroll::model::ContactRecord> on_file;
    std::size_t added;
  };
  // A folder gives the cards in name order, where X-2 comes before X.
  std::vector<kinroll::model::vcard::Card> reversed(read.cards.rbegin(), read.cards.rend());
  for (const Case& c : {Case{{}, 4}, Case{{ann}, 3}, Case{{ann, ann, bob}, 1},
                        Case{{ann, bob, ann, ann}, 0}, Case{{ann, ann, ann, ann, bob}, 0}}) {
    for (const auto& cards : {read.cards, reversed}) {
      kinroll::book::RecordTable file;
      for (const auto& record : c.on_file) file.append(record);
      kinroll::addressbook::ImportOutcome outcome = kinroll::addressbook::add_cards(file, cards);
      EXPECT_EQ(outcome.added, c.added) << c.on_file.size() << " on file";
      EXPECT_EQ(outcome.skipped, 4 - c.added) << c.on_file.size() << " on file";
    }
  }
  // Another program's copy is the record it copies, whatever its UID says.
  std::string copied = exported.substr(0, exported.find("END:VCARD\r\n") + 11);
  std::size_t uid = copied.find("UID:");
  std::string foreign = copied;
  foreign.replace(uid, copied.find("\r\n", uid) - uid, "UID:f81d4fae-7dec-2");
  read = testing_support::read_vcards(copied + foreign, kinroll::model::code_page_437(), charsets);
  kinroll::book::RecordTable file;
  EXPECT_EQ(kinroll::addressbook::add_cards(file, read.cards).added, 1u);
}

TEST(VcardRoundTrip, UidsAreStableAndOwnedByOneCard) {
  kinroll::book::RecordTable table;
  table.append({"ANN", "1 ELM ST", "TOWN", "5/7/1960", "555-0101"});
  table.append({"BOB", "", "", "", ""});
  table.append({"ANN", "1 ELM ST", "TOWN", "5/7/1960", "555-0101"});
  std::string first =
      kinroll::addressbook::vcards_of(table, kinroll::model::code_page_437(), kToday);
  EXPECT_EQ(kinroll::addressbook::vcards_of(table, kinroll::model::code_page_437(), kToday), first);
  std::vector<std::string> uids;
  for (std::size_t at = first.find("UID:"); at != std::string::npos;
       at = first.find("UID:", at + 1)) {
    uids.push_back(first.substr(at, first.find("\r\n", at) - at));
  }
  ASSERT_EQ(uids.size(), 3u);
  EXPECT_EQ(uids[2], uids[0] + "-2");
  EXPECT_NE(uids[1], uids[0]);
  // The same record elsewhere in the table keeps its UID.
  kinroll::book::RecordTable moved;
  moved.append(table.row(2));
  moved.append(table.row(1));
  EXPECT_NE(kinroll::addressbook::vcards_of(moved, kinroll::model::code_page_437(), kToday)
                .find(uids[0] + "\r\n"),
            std::string::npos);
}

}  // namespace
