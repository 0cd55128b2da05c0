#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "model/code_page.h"

namespace console {

// What a queue with a driver gets for a document: its lines as a PDF page in
// a monospaced font on the envelope's medium, and that medium's name.
struct PageJob {
  std::string medium;
  std::string pdf;
};

// The envelope's medium comes from KINROLL_ENVELOPE, else from the paper of
// PAPERSIZE, PAPERCONF, the locale or /etc/papersize; the font from
// fontconfig's monospace, else a well-known monospaced font file. Fails with
// "Device I/O error" (and why) where no medium or font can be had.
PageJob page_job(std::string_view printer_bytes, const CodePage& page,
                 std::source_location location = std::source_location::current());

}  // namespace console
