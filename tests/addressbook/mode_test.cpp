/*
 * Checks which mode each number typed at the main menu leads to, including fractions and numbers
 * outside the menu.
 */
#include <gtest/gtest.h>

#include <optional>

#include "addressbook/address_book.h"

namespace kinroll::addressbook {
namespace {

// An empty mode means that the menu has nothing to run for the number.
struct ModeCase {
  float number;
  std::optional<Mode> mode;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "answer " << c.number; }

class ModeOfAnswer : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeOfAnswer, IsTheModeTheMenuRuns) {
  EXPECT_EQ(mode_of(GetParam().number), GetParam().mode);
}

// From 1 to 9, a number without a mode of its own falls to recall by name: 2.5 is not rounded to
// 2, and 8.99 does not exit. Below 1 or above 9 there is no mode.
INSTANTIATE_TEST_SUITE_P(
    MenuNumbers, ModeOfAnswer,
    testing::Values(ModeCase{1, Mode::recall_by_name}, ModeCase{2, Mode::recall_by_date},
                    ModeCase{3, Mode::new_record}, ModeCase{4, Mode::revise},
                    ModeCase{5, Mode::remove}, ModeCase{6, Mode::envelope},
                    ModeCase{7, Mode::recall_by_name}, ModeCase{8, Mode::recall_by_name},
                    ModeCase{9, Mode::exit}, ModeCase{2.5f, Mode::recall_by_name},
                    ModeCase{6.5f, Mode::recall_by_name}, ModeCase{8.99f, Mode::recall_by_name},
                    ModeCase{0, std::nullopt}, ModeCase{0.99f, std::nullopt},
                    ModeCase{9.01f, std::nullopt}, ModeCase{-3, std::nullopt},
                    ModeCase{1e30f, std::nullopt}));

}  // namespace
}  // namespace kinroll::addressbook
