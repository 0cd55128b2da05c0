#include "sorter/sorter.h"
#include "system/program.h"

int main() { return console::run_program("KINRANK ", sorter::run_sorter); }
