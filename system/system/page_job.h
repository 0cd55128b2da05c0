#pragma once

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_page.h"
#include "model/true_type.h"

namespace kinroll::system {

// What a queue with a driver gets for a document: its lines as a PDF page in
// a monospaced font on the envelope's medium, and that medium's name.
struct PageJob {
  std::string medium;
  std::string pdf;
};

// The queue a page job goes to, as the scheduler describes it.
struct PageQueue {
  std::string name;
  std::vector<std::string> media;  // the media names it takes; empty when it did not say
};

// The envelope's medium comes from KINROLL_ENVELOPE, else from the paper of
// PAPERSIZE, PAPERCONF, the locale or /etc/papersize, and goes by the name the
// queue gives that size; its turn from KINROLL_ENVELOPE_ROTATE; the font from
// fontconfig's monospace, else a well-known monospaced font file. Fails with
// "Device I/O error" (and why) where the queue takes no such medium, or no
// medium, turn or font can be had, or the lines fit on no page of it.
PageJob page_job(std::string_view printer_bytes, const model::CodePage& page,
                 const PageQueue& queue,
                 std::source_location location = std::source_location::current());

// The same for several documents in one PDF, each on a page of its own.
PageJob page_job(const std::vector<std::string>& printer_documents, const model::CodePage& page,
                 const PageQueue& queue,
                 std::source_location location = std::source_location::current());

// Whether the paper of PAPERSIZE, PAPERCONF, the locale or /etc/papersize is letter.
bool letter_paper_here(std::source_location location = std::source_location::current());

// The monospaced font the pages are printed in, one with a glyph for every
// character of the lines where there is one; fails with "Device I/O error"
// (and why, naming what is printed: "the labels") where there is none.
model::TrueTypeFont page_font(const std::vector<std::u32string>& lines, std::string_view printed,
                              std::source_location location = std::source_location::current());

}  // namespace kinroll::system
