/*
 * Splits the head of a card line into a name and parameters, and turns raw property values into
 * Unicode text. A value passes through fixed stages: transfer encoding to bytes, bytes to
 * characters by the character set, composition, line breaks, and last the escapes. Structured
 * values are split while still escaped, so that an escaped separator stays inside its part. A
 * ValueDecoder takes its escape rules from the card's version when it is built, and gathers notes
 * on its guesses until take_notes empties them.
 */
#include <algorithm>
#include <cctype>
#include <utility>

#include "model/ascii.h"
#include "model/composition.h"
#include "model/vcard_card.h"

namespace kinroll::model::vcard {
namespace {

// Calls `part` with each piece between the separators outside double quotes.
template <typename Part>
void for_each_unquoted(std::string_view text, char separator, Part part) {
  // The quotes stay in the pieces, and one that is never closed hides every later separator. An
  // empty text still yields one empty piece.
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      part(text.substr(start, i - start));
      start = i + 1;
    }
  }
  part(text.substr(start));
}

std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

// Parameter values escape a newline as ^n (and as \n in the wild), ^ as ^^, " as ^'.
std::string parameter_text(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A zero stands for the end of the text, so a trailing ^ or backslash is kept as it is. Each
    // match skips both characters: ^^n gives ^n, not a newline.
    char next = i + 1 < text.size() ? text[i + 1] : 0;
    if (text[i] == '^' && (next == 'n' || next == 'N')) {
      result += '\n', ++i;
    } else if (text[i] == '^' && next == '^') {
      result += '^', ++i;
    } else if (text[i] == '^' && next == '\'') {
      result += '"', ++i;
    } else if (text[i] == '\\' && (next == 'n' || next == 'N')) {
      result += '\n', ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string decode_quoted_printable(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // =C3=A9 becomes the two bytes C3 A9, which are made a letter only later, by the character
    // set. An equals sign without two hex digits after it is kept as text.
    if (text[i] == '=' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
        hex_digit_value(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Blanks and line breaks between the groups are skipped, as are stray
// characters; the padding ends the value.
std::string decode_base64(std::string_view text) {
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    int value = base64_value(c);
    if (value < 0) continue;
    // Only the low `count` bits are still wanted; older ones may shift out at the top. For "TWFu",
    // T (19) and W (22) make 1238 in 12 bits; shifted right by 4 that is 77, "M", and 4 bits wait
    // for the next character.
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// Works byte by byte, so a letter of two high bytes becomes two marks.
std::u32string ascii_or_unreadable(std::string_view bytes) {
  std::u32string text;
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    text.push_back(code < 0x80 ? code : kUnreadable);
  }
  return text;
}

bool all_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

}  // namespace

// The result points into the caller's bytes, which must outlive it. CR and LF are not trimmed.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The parameter's name is compared exactly, so it must be given in upper case, as the parser
// stores it.
bool Property::has(std::string_view parameter, std::string_view value_wanted) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](const Parameter& p) {
    return p.name == parameter && same_ignoring_case(p.value, value_wanted);
  });
}

// The pointer leads into the property's own list and is good only while that list is unchanged.
const std::string* Property::parameter(std::string_view wanted) const {
  for (const Parameter& p : parameters) {
    if (p.name == wanted) return &p.value;
  }
  return nullptr;
}

const Property* CardText::first(std::string_view name) const {
  for (const Property& p : properties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// The list holds pointers into `properties`, so adding to or clearing the card's properties makes
// it stale.
PropertyList CardText::all(std::string_view name) const {
  PropertyList found;
  for (const Property& p : properties) {
    if (p.name == name) found.push_back(&p);
  }
  return found;
}

// The name must be in upper case. VERSION has to be listed although the reader stores it apart
// from the properties: without it the version would stay empty, and every card would be read by
// the rules of 2.1.
bool kept_name(std::string_view name) {
  static constexpr std::string_view kKept[] = {"FN",   "N",    "ORG",     "ADR",    "LABEL", "TEL",
                                               "BDAY", "NOTE", "VERSION", "PRODID", "UID"};
  return std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept);
}

Property parse_name_and_parameters(std::string_view head) {
  Property property;
  auto take_name = [&](std::string_view name) {
    if (std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
      name.remove_prefix(dot + 1);
    }
    property.name = ascii_uppercase(name);
  };
  // Most properties have no parameters.
  if (head.find(';') == std::string_view::npos) {
    take_name(head);
    return property;
  }
  bool first = true;
  for_each_unquoted(head, ';', [&](std::string_view part) {
    // Only the first piece is the name; the flag flips once, and every later piece is a parameter.
    if (std::exchange(first, false)) return take_name(part);
    std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) {
      // Version 2.1 writes values without a name: HOME is stored as TYPE=HOME, but BASE64 as
      // ENCODING=BASE64, where characters() looks for it.
      std::string bare = ascii_uppercase(part);
      bool encoding = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" ||
                      bare == "7BIT" || bare == "B";
      property.parameters.push_back({encoding ? "ENCODING" : "TYPE", bare});
      return;
    }
    std::string parameter_name = ascii_uppercase(part.substr(0, equals));
    for_each_unquoted(part.substr(equals + 1), ',', [&](std::string_view value) {
      // TYPE="home,voice" lists its values inside the quotes.
      std::string_view text = unquoted(value);
      if (parameter_name == "TYPE") {
        for_each_unquoted(text, ',', [&](std::string_view type) {
          property.parameters.push_back({parameter_name, std::string(type)});
        });
      } else {
        // Escapes are undone after splitting and unquoting, so a quote written as ^' neither
        // shields a comma nor is stripped.
        property.parameters.push_back({parameter_name, parameter_text(text)});
      }
    });
  });
  return property;
}

// The version is looked at only here, so the card must have been read whole before its decoder is
// built. A card without a version is treated as 2.1, which affects escapes, lists and the guess at
// a character set.
ValueDecoder::ValueDecoder(const CardText& text, const CharsetDecoder& charsets)
    : text_(text),
      charsets_(charsets),
      old_escapes_(text.version == "2.1" || text.version.empty()) {}

// Escapes are looked for in characters, not bytes: in a set such as Shift_JIS the second byte of a
// letter can equal a backslash.
std::u32string ValueDecoder::text(const Property& property) {
  std::u32string value = characters(property);
  // Most values escape nothing: they are given back as decoded, not copied.
  if (value.find(U'\\') == std::u32string::npos) return value;
  return unescaped(value);
}

std::u32string ValueDecoder::plain(const std::string& bytes) {
  std::u32string text = in_charset(bytes, nullptr);
  compose(text);
  return text;
}

std::span<const std::u32string> Components::list(std::size_t component) const {
  if (component >= ends.size()) return {};
  std::size_t begin = component == 0 ? 0 : ends[component - 1];
  return {values.data() + begin, ends[component] - begin};
}

Components ValueDecoder::components(const Property& property, bool lists) {
  std::u32string value = characters(property);
  std::u32string_view text = value;
  Components parts;
  // Escaped separators are counted too, so the reserved sizes are upper bounds.
  std::size_t semicolons = std::count(text.begin(), text.end(), U';');
  parts.ends.reserve(semicolons + 1);
  parts.values.reserve(semicolons + 1 + (lists ? std::count(text.begin(), text.end(), U',') : 0));
  std::size_t start = 0;
  auto end_part = [&](std::size_t end) {
    parts.values.push_back(unescaped(text.substr(start, end - start)));
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Steps over the escaped character, so "a\;b" stays one part; unescaped() removes the
    // backslash when the part is cut out.
    if (text[i] == U'\\' && i + 1 < text.size()) {
      ++i;
    } else if (text[i] == U';') {
      end_part(i);
      parts.ends.push_back(parts.values.size());
      start = i + 1;
    } else if (text[i] == U',' && lists && !old_escapes_) {
      // A comma ends a value but not its component, so no end is recorded.
      end_part(i);
      start = i + 1;
    }
  }
  // The last part has no separator after it. An empty value therefore still gives one component
  // holding one empty string.
  end_part(text.size());
  parts.ends.push_back(parts.values.size());
  return parts;
}

std::vector<std::string> ValueDecoder::take_notes() { return std::exchange(notes_, {}); }

std::u32string ValueDecoder::characters(const Property& property) {
  const std::string* bytes = &property.value;
  // Declared out here because `bytes` may point to it until the end of the function.
  std::string decoded_bytes;
  bool encoded = true;
  if (property.has("ENCODING", "QUOTED-PRINTABLE")) {
    decoded_bytes = decode_quoted_printable(*bytes);
  } else if (property.has("ENCODING", "BASE64") || property.has("ENCODING", "B")) {
    decoded_bytes = decode_base64(*bytes);
  } else {
    encoded = false;
  }
  if (encoded) bytes = &decoded_bytes;
  const std::string* charset = property.parameter("CHARSET");
  // What a UTF-16 file said is UTF-8 now; only encoded bytes keep their set.
  if (text_.unicode_file && !encoded) charset = nullptr;
  std::u32string text = in_charset(*bytes, charset);
  compose(text);
  if (text.find(U'\r') == std::u32string::npos) return text;
  // CR LF and a lone CR are line breaks, as LF is.
  std::size_t kept = 0;
  // Rewrites in place: `kept` never overtakes `i`, as each step writes one character and reads one
  // or two. CR LF CR becomes two line feeds.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\r') {
      text[kept++] = U'\n';
      if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    } else {
      text[kept++] = text[i];
    }
  }
  text.resize(kept);
  return text;
}

std::u32string ValueDecoder::in_charset(const std::string& bytes, const std::string* charset) {
  // Tried before UTF-8: in such a card even bytes that are valid UTF-8 are read in the set named
  // elsewhere. When that set is absent or cannot be used, the steps below decide.
  if (!charset && !all_ascii(bytes) && old_escapes_ && !text_.unicode_file) {
    if (std::optional<std::u32string> text = in_named_charset(bytes)) return std::move(*text);
  }
  // A property that claims UTF-8 or ASCII gets the same fallback as one that claims nothing, so a
  // wrong label does not lose its letters.
  if (!charset || is_utf8_name(*charset) || is_ascii_name(*charset)) {
    // ASCII, as most values are, is UTF-8 that stands for itself.
    if (all_ascii(bytes)) return {bytes.begin(), bytes.end()};
    if (std::optional<std::u32string> text = decode_utf8(bytes)) return std::move(*text);
    // Programs that write no character set and no UTF-8 write Windows-1252.
    std::optional<std::u32string> text = charsets_.decode(bytes, "WINDOWS-1252");
    if (!text) text = ascii_or_unreadable(bytes);
    if (text->find(kUnreadable) != std::u32string::npos) {
      note("bytes that are neither UTF-8 nor Windows-1252 -> ?");
    } else {
      note("read as windows-1252");
    }
    return std::move(*text);
  }
  // Decoding comes before the test for ASCII, because a seven-bit set such as ISO-2022-JP writes
  // its letters in ASCII bytes.
  std::optional<std::u32string> text = charsets_.decode(bytes, *charset);
  if (!text) {
    if (all_ascii(bytes)) return {bytes.begin(), bytes.end()};
    note(*charset + " is a character set not known here, its letters -> ?");
    return ascii_or_unreadable(bytes);
  }
  if (text->find(kUnreadable) != std::u32string::npos) note("bytes not of " + *charset + " -> ?");
  return std::move(*text);
}

// A version 2.1 card names its set on some properties and leaves it out on
// others (a Greek phone's LABEL says Windows-1253, its FN says nothing): the
// bytes without a set are most likely in the one the card named first.
std::optional<std::u32string> ValueDecoder::in_named_charset(const std::string& bytes) {
  const NamedCharset& named = text_.named_charset;
  // UTF-8 and ASCII are left to in_charset, which can still fall back to Windows-1252.
  if (named.charset.empty() || is_utf8_name(named.charset) || is_ascii_name(named.charset)) {
    return std::nullopt;
  }
  std::optional<std::u32string> text = charsets_.decode(bytes, named.charset);
  if (!text) return std::nullopt;
  // Noted even when every byte decodes, since the choice of set is itself a guess.
  note("read as " + ascii_lowercase(named.charset) + ", named on " + named.property);
  if (text->find(kUnreadable) != std::u32string::npos) {
    note("bytes not of " + named.charset + " -> ?");
  }
  return text;
}

// Version 2.1 escapes only the separators; 3.0 and 4.0 also the backslash
// and the newline, which 2.1 writes in quoted-printable.
std::u32string ValueDecoder::unescaped(std::u32string_view value) const {
  std::size_t slash = value.find(U'\\');
  if (slash == std::u32string_view::npos) return std::u32string(value);
  std::u32string result;
  result.reserve(value.size());
  // The text between the backslashes goes in a run at a time.
  std::size_t from = 0;
  for (; slash != std::u32string_view::npos; slash = value.find(U'\\', from)) {
    result.append(value.substr(from, slash - from));
    // A backslash at the very end sees zero here and is kept as text.
    char32_t next = slash + 1 < value.size() ? value[slash + 1] : 0;
    bool separator = next == U';' || next == U',' || next == U'\\';
    bool newline = !old_escapes_ && (next == U'n' || next == U'N');
    // Under the old rules \n and \: keep their backslash; under the newer ones they become a line
    // break and a colon.
    if (separator || (next == U':' && !old_escapes_)) {
      result += next;
      // The search resumes after the escaped character, so a doubled backslash followed by n gives
      // one backslash and an n, not a newline.
      from = slash + 2;
    } else if (newline) {
      result += U'\n';
      from = slash + 2;
    } else {
      result += U'\\';
      // Only the backslash is passed; the character after it is copied with the next run.
      from = slash + 1;
    }
  }
  result.append(value.substr(from));
  return result;
}

void ValueDecoder::note(std::string text) {
  // A guess repeated over many values is listed once, where it was first made.
  if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(text);
}

}  // namespace kinroll::model::vcard
