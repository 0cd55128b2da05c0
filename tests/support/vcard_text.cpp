#include "tests/support/vcard_text.h"

namespace testing_support {

ReadResult read_vcards(std::string_view text, const console::CodePage& code_page,
                       const console::CharsetDecoder& charsets) {
  console::vcard::Reader reader(code_page, charsets);
  if (reader.feed(text)) reader.finish();
  return {reader.cards(), reader.error()};
}

}  // namespace testing_support
