/*
 * Starts the return-address maker: main passes the description in kInfo, the command-line
 * arguments and the function to run to run_command_line, whose result becomes the exit status.
 */
#include "returnaddress/return_address.h"
#include "system/command_line.h"

namespace {

const kinroll::system::ProgramInfo kInfo{
    "ownlabel",
    "OWNLABEL",
    "The return-address maker: asks for your name and address and stores them for\n"
    "the envelopes kinroll prints.",
    {{"kinroll.fl2", "your return address: three lines, written anew"}},
    {},
    {"kinroll.fl2"},
};

}  // namespace

int main(int argc, char** argv) {
  return kinroll::system::run_command_line(kInfo, argc, argv, {},
                                           kinroll::returnaddress::run_return_address_maker);
}
