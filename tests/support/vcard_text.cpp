/*
 * Feeds the whole text to one reader and returns its cards and error; when feed returns false,
 * finish is skipped.
 */
#include "tests/support/vcard_text.h"

namespace testing_support {

ReadResult read_vcards(std::string_view text, const kinroll::model::CodePage& code_page,
                       const kinroll::model::CharsetDecoder& charsets) {
  kinroll::model::vcard::Reader reader(code_page, charsets);
  if (reader.feed(text)) reader.finish();
  return {reader.cards(), reader.error()};
}

}  // namespace testing_support
