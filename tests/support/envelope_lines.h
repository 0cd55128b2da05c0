#pragma once

#include <string>

#include "system/printer.h"

namespace testing_support {

struct Envelope {
  std::string return_name, return_street, return_city;
  std::string name, street, city;
};

// Sends an envelope's ten lines the way the address book does, as one document.
void print_envelope(console::Printer& printer, const Envelope& envelope, bool marking);

}  // namespace testing_support
