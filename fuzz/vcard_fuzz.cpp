// Reads any bytes as vCard text, fed in pieces whose sizes the input chooses,
// with the C library's converter for the character sets the cards name and
// for UTF-16 and UTF-32. The reader ends with cards or a message naming a
// line; every card it gives is a record the record file can hold, and
// writing that record and reading it back gives the same record.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/code_page.h"
#include "model/item_reader.h"
#include "model/vcard.h"
#include "system/charset_decoder.h"

namespace {

bool storable(const std::string& field) {
  if (field.size() > kinroll::model::kFieldLimit) return false;
  for (char byte : field) {
    if (!kinroll::model::is_text_code(static_cast<unsigned char>(byte))) return false;
  }
  std::string line = kinroll::model::field_line(field) + "\r\n";
  kinroll::model::ItemReader reader(line);
  std::optional<std::string> item = reader.text_item();
  return item && *item == field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets the size of the pieces, so splits of every kind are tried.
  std::size_t piece = data[0] % 16 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const kinroll::model::CodePage& code_page = kinroll::model::code_page_437();
  const kinroll::system::IconvDecoder charsets;
  kinroll::model::vcard::Reader reader(code_page, charsets);
  bool accepted = true;
  for (std::size_t at = 0; accepted && at < bytes.size(); at += piece) {
    accepted = reader.feed(bytes.substr(at, piece));
  }
  if (accepted) accepted = reader.finish();
  if (accepted != reader.error().empty()) std::abort();
  if (!accepted) {
    if (!reader.error().starts_with("line ")) std::abort();
    return 0;
  }
  for (const kinroll::model::vcard::Card& card : reader.cards()) {
    for (const std::string& field : card.fields) {
      if (!storable(field)) std::abort();
    }
    std::string written = kinroll::model::vcard::write_vcard(
        card.fields, code_page, {2026, 12, 21}, kinroll::model::vcard::contact_uid(card.fields, 1));
    kinroll::model::vcard::Reader again(code_page, charsets);
    bool read = again.feed(written) && again.finish();
    if (!read || again.cards().size() != 1 || again.cards()[0].fields != card.fields) {
      std::abort();
    }
  }
  return 0;
}
