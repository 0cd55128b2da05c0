#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "model/byte_stream.h"
#include "model/code_page.h"
#include "model/media_size.h"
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

// Several documents as the pages of one PDF file, each on a page of its own,
// made as the file is written: a document's printer bytes are asked for when
// its page is set, and none is held beyond it. The settings and the font are
// chosen when it is made, and fail there as page_job's do; a document too
// wide for the envelope fails as the file is written.
class PageBatch final : public model::ByteSource {
 public:
  using Document = std::function<std::string(std::size_t index)>;
  PageBatch(std::size_t count, Document document, const model::CodePage& page,
            std::source_location location = std::source_location::current());
  void feed(model::ByteSink& sink) const override;

 private:
  std::size_t count_;
  Document document_;
  const model::CodePage& page_;
  std::source_location location_;
  std::string medium_;
  model::MediumSize size_;
  int turn_ = 0;
  std::optional<model::TrueTypeFont> font_;
};

// Whether the paper of PAPERSIZE, PAPERCONF, the locale or /etc/papersize is letter.
bool letter_paper_here(std::source_location location = std::source_location::current());

// The monospaced font the pages are printed in, one with a glyph for every
// character of the lines where there is one; fails with "Device I/O error"
// (and why, naming what is printed: "the labels") where there is none.
model::TrueTypeFont page_font(const std::vector<std::u32string>& lines, std::string_view printed,
                              std::source_location location = std::source_location::current());

}  // namespace kinroll::system
