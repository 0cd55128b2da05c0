/*
 * Looks up a fixed list of code pages by number and returns references to them in that order.
 */
#include "tests/support/code_page_text.h"

namespace testing_support {

std::vector<std::reference_wrapper<const kinroll::model::CodePage>> every_code_page() {
  std::vector<std::reference_wrapper<const kinroll::model::CodePage>> pages;
  for (const char* number : {"437", "850", "852", "858", "865", "866"}) {
    pages.push_back(*kinroll::model::code_page_named(number));
  }
  return pages;
}

}  // namespace testing_support
