#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/vcard.h"

namespace testing_support {

// What a vCard text gives, read whole.
struct ReadResult {
  std::vector<kinroll::model::vcard::Card> cards;
  std::string error;
};
ReadResult read_vcards(std::string_view text, const kinroll::model::CodePage& code_page,
                       const kinroll::model::CharsetDecoder& charsets);

}  // namespace testing_support
