#include "system/charset_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kinroll::system {
namespace {

// A name of letters, digits and the punctuation of MIME names only: iconv
// would take "//IGNORE" or a path as instructions.
bool plain_name(std::string_view name) {
  constexpr std::size_t kLongestName = 40;
  if (name.empty() || name.size() > kLongestName) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
  });
}

class Converter {
 public:
  explicit Converter(const std::string& charset)
      : handle_(iconv_open("UTF-32LE", charset.c_str())) {}
  ~Converter() {
    if (opened()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool opened() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  std::u32string convert(std::string_view bytes) {
    std::u32string text;
    // iconv's interface is not const-correct; it never writes the input.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
      if (step(&in, &in_left, text) != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      text.push_back(model::kUnreadable);
      // EILSEQ: this byte begins no character; EINVAL: the text ends inside one.
      std::size_t skipped = errno == EILSEQ ? 1 : in_left;
      in += skipped;
      in_left -= skipped;
    }
    // A set that shifts between modes may owe the last characters.
    step(nullptr, nullptr, text);
    return text;
  }

 private:
  std::size_t step(char** in, std::size_t* in_left, std::u32string& text) {
    std::array<char, 4096> buffer;
    char* out = buffer.data();
    std::size_t out_left = buffer.size();
    std::size_t result = iconv(handle_, in, in_left, &out, &out_left);
    int saved = errno;
    for (const char* unit = buffer.data(); unit + 4 <= out; unit += 4) {
      auto byte = [unit](int i) {
        return static_cast<char32_t>(static_cast<unsigned char>(unit[i]));
      };
      text.push_back(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
    errno = saved;
    return result;
  }

  iconv_t handle_;
};

}  // namespace

std::optional<std::u32string> IconvDecoder::decode(std::string_view bytes,
                                                   std::string_view charset) const {
  if (!plain_name(charset)) return std::nullopt;
  Converter converter{std::string(charset)};
  if (!converter.opened()) return std::nullopt;
  return converter.convert(bytes);
}

}  // namespace kinroll::system
