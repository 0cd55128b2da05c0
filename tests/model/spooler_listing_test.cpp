// The spooler tools' listings taken apart: lpoptions' options and choices, lpstat's classes.
#include "model/spooler_listing.h"

#include <gtest/gtest.h>

namespace {

using kinroll::model::class_members;
using kinroll::model::option_choices;
using kinroll::model::option_value;

// Both the option and the queue name tests read this listing. The adjacent literals join into one
// line, and the space that ends the first keeps the two options apart.
const std::string kListing =
    "copies=1 printer-info='Office printer' printer-make-and-model='Generic PDF Printer' "
    "printer-state-reasons=none printer-uri-supported=ipp://localhost:631/printers/office";

TEST(OptionValue, TakesQuotesAndBackslashesApart) {
  EXPECT_EQ(option_value(kListing, "printer-make-and-model"), "Generic PDF Printer");
  EXPECT_EQ(option_value(kListing, "printer-state-reasons"), "none");
  EXPECT_EQ(option_value("model=HL\\'s\\ printer", "model"), "HL's printer");
  EXPECT_EQ(option_value(kListing, "printer-state"), std::nullopt) << "a longer name is another";
  // Here model=raw is text inside another option's quotes, so a plain search for the name would
  // wrongly find it.
  EXPECT_EQ(option_value("printer-info='model=raw'", "model"), std::nullopt);
}

TEST(QueueName, IsTheLastPartOfItsAddress) {
  EXPECT_EQ(kinroll::model::queue_name(kListing), "office");
  EXPECT_EQ(kinroll::model::queue_name("printer-uri-supported=ipp://localhost/classes/desks"),
            "desks");
  // Without an address the result is an empty string, not nullopt as with option_value.
  EXPECT_EQ(kinroll::model::queue_name("copies=1"), "");
}

TEST(OptionChoices, AreTheWordsAfterTheColonWithoutTheDefaultsStar) {
  const std::string listing =
      "InputSlot/Media Source: Auto *Main\n"
      "PageSize/Media Size: A4 Env10 EnvDL Legal *Letter\n"
      "PageRegion/PageRegion: A4 Letter\n";
  EXPECT_EQ(option_choices(listing, "PageSize"),
            (std::vector<std::string>{"A4", "Env10", "EnvDL", "Legal", "Letter"}));
  // Two keys begin with Page, but a key must match whole, up to the slash.
  EXPECT_EQ(option_choices(listing, "Page"), std::vector<std::string>{});
  EXPECT_EQ(option_choices("", "PageSize"), std::vector<std::string>{});
}

TEST(ClassMembers, AreTheIndentedNamesUnderTheHeading) {
  EXPECT_EQ(class_members("members of class desks:\n\tenvelopes\n\tbackroom\n"),
            (std::vector<std::string>{"envelopes", "backroom"}));
  // A second heading ends the list, so x is left out.
  EXPECT_EQ(class_members("members of class desks:\n\tenvelopes\nmembers of class b:\n\tx\n"),
            std::vector<std::string>{"envelopes"});
  EXPECT_EQ(class_members("members of class empty:\n"), std::vector<std::string>{});
  // An error message gives the same empty list as a class without members.
  EXPECT_EQ(class_members("lpstat: Invalid destination name in list \"x\"."),
            std::vector<std::string>{});
}

}  // namespace
