#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/charsets.h"

namespace kinroll::system {

// The C library's iconv as the decoder of contact files: every character set
// it knows, by any of its names.
class IconvDecoder final : public model::CharsetDecoder {
 public:
  std::optional<std::u32string> decode(std::string_view bytes,
                                       std::string_view charset) const override;
};

}  // namespace kinroll::system
