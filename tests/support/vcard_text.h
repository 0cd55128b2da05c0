#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/vcard.h"

namespace testing_support {

// What a vCard text gives, read whole.
struct ReadResult {
  std::vector<console::vcard::Card> cards;
  std::string error;
};
ReadResult read_vcards(std::string_view text, const console::CodePage& code_page,
                       const console::CharsetDecoder& charsets);

}  // namespace testing_support
