#pragma once

#include <array>
#include <string>

#include "system/printer.h"

namespace testing_support {

using EnvelopeLines = std::array<std::string, 3>;

// The return address the queue tests print from.
inline const EnvelopeLines kSampleSender = {"HAROLD P. WINTERBOTTOM", "1442 OLD MILL ROAD",
                                            "CEDAR FALLS, IA 50613"};

// An envelope with the FREE MATTER / FOR THE BLIND marking, printed line by
// line as the address book prints it: the return address, four empty lines,
// the addressee behind 26 blanks; one document.
inline void print_marked_envelope(kinroll::system::Printer& printer, const EnvelopeLines& from,
                                  const EnvelopeLines& to) {
  auto marked = [](std::string line, std::size_t length, const char* marking) {
    if (line.size() < length) line.resize(length, ' ');
    return line + marking;
  };
  printer.printer_line(marked(from[0], 66, "FREE MATTER"));
  printer.printer_line(marked(from[1], 65, "FOR THE BLIND"));
  printer.printer_line(from[2]);
  for (int empty = 0; empty < 4; ++empty) printer.printer_line("");
  for (const std::string& field : to) {
    printer.printer_inline(std::string(26, ' '));
    printer.printer_line(field);
  }
  printer.end_document();
}

}  // namespace testing_support
