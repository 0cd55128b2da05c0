#include "console/failure.h"
#include "sorter/sorter.h"

int main() { return console::run_program("KINRANK ", sorter::run_sorter); }
