#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/charsets.h"
#include "model/code_page.h"
#include "model/vcard.h"

// The inside of the vCard reader: a card's properties as written, and the
// record they make.
namespace kinroll::model::vcard {

struct Parameter {
  std::string name;  // upper case
  std::string value;
};

struct Property {
  std::string name;  // upper case, group prefix removed
  std::vector<Parameter> parameters;
  std::string value;  // as written: still encoded and escaped
  long long line = 0;

  // Whether a parameter has the value, compared without regard to case.
  bool has(std::string_view parameter, std::string_view value_wanted) const;
  // The first value of the parameter, or null.
  const std::string* parameter(std::string_view wanted) const;
};

// The components of a structured value (N, ADR, ORG), each a list of values.
struct Components {
  std::vector<std::u32string> values;  // component after component
  std::vector<std::size_t> ends;       // where each component's values end

  // The values of a component: none where the value has fewer components.
  std::span<const std::u32string> list(std::size_t component) const;
};

// The first character set a card names, and the property that names it.
struct NamedCharset {
  std::string charset;
  std::string property;
};

// Of each property the reader uses, a card keeps this many; more are ignored.
inline constexpr std::size_t kKeptPerName = 16;

// The properties of one name in a card, in their order: no more than a card
// keeps, so they are listed without an allocation.
class PropertyList {
 public:
  void push_back(const Property* property) {
    if (count_ < items_.size()) items_[count_++] = property;
  }
  const Property* const* begin() const { return items_.data(); }
  const Property* const* end() const { return items_.data() + count_; }
  bool empty() const { return count_ == 0; }
  const Property* front() const { return items_.front(); }

 private:
  std::array<const Property*, kKeptPerName> items_{};
  std::size_t count_ = 0;
};

struct CardText {
  std::string version;
  NamedCharset named_charset;
  std::vector<Property> properties;
  // The file was UTF-16 or UTF-32, and is UTF-8 now, whatever CHARSET says.
  bool unicode_file = false;

  const Property* first(std::string_view name) const;
  PropertyList all(std::string_view name) const;
};

// The properties the reader keeps of a card; the others are not read.
bool kept_name(std::string_view name);

// "item1.TEL;TYPE=home,cell;PREF=1" or version 2.1's "TEL;HOME;VOICE".
Property parse_name_and_parameters(std::string_view head);

// The text without the blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

// What a card says, in Unicode: transfer encoding, character set and escapes
// undone, letters and their marks composed.
class ValueDecoder {
 public:
  // Both must outlive the decoder.
  ValueDecoder(const CardText& text, const CharsetDecoder& charsets);

  std::u32string text(const Property& property);
  // Bytes that name no character set, as a parameter's value.
  std::u32string plain(const std::string& bytes);
  // The components of a structured value (N, ADR, ORG). With `lists`, each
  // is split further where versions 3.0 and 4.0 separate a list (Dr.,Prof.).
  Components components(const Property& property, bool lists);

  // What had to be guessed in the values decoded since the last call: a
  // character set that is not known, bytes that are not of their set.
  std::vector<std::string> take_notes();

 private:
  std::u32string characters(const Property& property);
  std::u32string in_charset(const std::string& bytes, const std::string* charset);
  std::optional<std::u32string> in_named_charset(const std::string& bytes);
  std::u32string unescaped(std::u32string_view value) const;
  void note(std::string text);

  const CardText& text_;
  const CharsetDecoder& charsets_;
  bool old_escapes_;
  std::vector<std::string> notes_;
};

// Builds the record of a card; the card's changes are listed in it.
void make_card(const CardText& text, const CodePage& code_page, const CharsetDecoder& decoder,
               Card& card);

}  // namespace kinroll::model::vcard
