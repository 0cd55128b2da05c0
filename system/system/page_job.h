#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"
#include "model/true_type.h"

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

// The same for several documents in one PDF, each from a page of its own.
PageJob page_job(const std::vector<std::string>& printer_documents, const CodePage& page,
                 std::source_location location = std::source_location::current());

// Whether the paper of PAPERSIZE, PAPERCONF, the locale or /etc/papersize is letter.
bool letter_paper_here();

// The monospaced font the pages are printed in, one with a glyph for every
// character of the lines where there is one; fails with "Device I/O error"
// (and why) where there is none.
TrueTypeFont page_font(const std::vector<std::u32string>& lines,
                       std::source_location location = std::source_location::current());

}  // namespace console
