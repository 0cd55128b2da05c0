/*
 * Describes the program and the record file it rewrites, then leaves the run to run_command_line,
 * which is given run_sorter as the work and supplies the exit status.
 */
#include "book/records.h"
#include "sorter/sorter.h"
#include "system/command_line.h"

namespace {

const kinroll::system::ProgramInfo kInfo{
    "kinrank",
    "KINRANK ",
    "The record sorter: rewrites the record file in birthday order (month, then day,\n"
    "whatever the year).",
    {{kinroll::book::kRecordFile, "the records, read and written again in birthday order"}},
    {},
    {kinroll::book::kRecordFile},
    kinroll::book::kRecordFile,
};

}  // namespace

int main(int argc, char** argv) {
  return kinroll::system::run_command_line(kInfo, argc, argv, {}, kinroll::sorter::run_sorter);
}
