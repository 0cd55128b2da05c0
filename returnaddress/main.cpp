#include "returnaddress/return_address.h"
#include "system/program.h"

int main() { return console::run_program("OWNLABEL", returnaddress::run_return_address_maker); }
