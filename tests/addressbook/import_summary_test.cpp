#include <gtest/gtest.h>

#include <string>

#include "addressbook/vcard_transfer.h"

namespace {

// True when the text holds a byte that would steer a terminal: a C0 control
// other than the line end, DEL, or a C1 control in its UTF-8 form.
bool steers_a_terminal(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    auto byte = static_cast<unsigned char>(text[at]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
    if (byte == 0xC2 && at + 1 < text.size()) {
      auto next = static_cast<unsigned char>(text[at + 1]);
      if (next >= 0x80 && next < 0xA0) return true;
    }
  }
  return false;
}

// The card's name and the words about its changes both come from the card;
// neither reaches the terminal with its control characters.
TEST(ImportSummary, ControlCharactersOfACardShowAsQuestionMarks) {
  kinroll::model::vcard::Card card;
  card.line = 7;
  card.name = "ANN\x1b[2J";
  card.named = true;
  card.fields[kinroll::model::field::name] = "ANN";
  card.changes = {
      "birth date: \xc2\x9b"
      "31mred kept in the note"};
  kinroll::book::RecordTable table;
  kinroll::addressbook::ImportOutcome outcome = kinroll::addressbook::add_cards(table, {card});
  std::string summary = kinroll::addressbook::import_summary(outcome, "standard input");
  EXPECT_FALSE(steers_a_terminal(summary)) << summary;
  EXPECT_EQ(summary,
            "kinroll: 1 card read from standard input, 1 added, 0 skipped\n"
            "  ANN?[2J (line 7): birth date: ?31mred kept in the note\n");
}

}  // namespace
