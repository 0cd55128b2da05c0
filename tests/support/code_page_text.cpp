#include "tests/support/code_page_text.h"

#include "model/utf8.h"

namespace testing_support {

std::vector<std::reference_wrapper<const console::CodePage>> every_code_page() {
  std::vector<std::reference_wrapper<const console::CodePage>> pages;
  for (const char* number : {"437", "850", "852", "858", "865", "866"}) {
    pages.push_back(*console::code_page_named(number));
  }
  return pages;
}

std::optional<std::string> utf8_to_bytes(const console::CodePage& page, std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    console::Utf8Step step = console::read_utf8(utf8, at);
    if (step.status != console::Utf8Step::Status::character) return std::nullopt;
    std::optional<unsigned char> code = page.from_unicode(step.character);
    if (!code) return std::nullopt;
    out.push_back(static_cast<char>(*code));
    at += step.length;
  }
  return out;
}

}  // namespace testing_support
