#pragma once

// The ten printed lines of an addressed envelope, made from the return
// address and the addressee's record alone.

#include <array>
#include <source_location>
#include <string>

#include "book/records.h"
#include "system/printer.h"

namespace kinroll::addressbook {

// The return address: the three lines of kinroll.fl2.
struct ReturnAddress {
  std::string name;
  std::string street;
  std::string city;
};

// The return address as kinroll.fl2 holds it now; fails as reading a data file does.
ReturnAddress read_return_address(std::source_location location = std::source_location::current());

// The same for a command of the shell: a missing kinroll.fl2 is also named
// for the user's shell, with the folder and ownlabel, which makes it.
ReturnAddress read_return_address_named(
    std::source_location location = std::source_location::current());

// One printed line: a lead sent without ending the line, then the text that
// ends it. The addressee's indent is a lead of its own, so the printer starts
// a field too long for the rest of the line on a line of its own.
struct EnvelopeLine {
  std::string lead;
  std::string text;
  bool operator==(const EnvelopeLine&) const = default;
};

using EnvelopeLines = std::array<EnvelopeLine, 10>;

// The return address, marked "FREE MATTER" / "FOR THE BLIND" at the top right
// when free_matter, four empty lines, then the addressee's name, street
// address and city-state-zip behind 26 blanks.
EnvelopeLines envelope_lines(const ReturnAddress& from, const model::ContactRecord& to,
                             bool free_matter);

// Prints the lines as one document; a printer failure is reported at the caller.
void print_envelope_lines(system::Printer& printer, const EnvelopeLines& lines,
                          std::source_location location = std::source_location::current());

}  // namespace kinroll::addressbook
