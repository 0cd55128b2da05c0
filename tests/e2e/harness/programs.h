#pragma once

#include <string>
#include <string_view>

// The programs under test, found at run time: those of the build tree the
// harness was built in, or of the tree named by KINROLL_TEST_PROGRAMS (a
// sanitized build, say), so that one build of the end-to-end tests runs
// against either.
namespace e2e {

// The program at `in_tree` ("addressbook/kinroll") of the build tree under
// test; the text lives as long as the process.
const char* program_path(std::string_view in_tree);

// The program by a path every user may run: itself where each folder above
// it lets others through, else a copy in a scratch folder open to all, made
// once for the test process (a clone in /root, mode 0700, is closed to them).
std::string reachable_by_all(const std::string& program);

}  // namespace e2e

#define KINROLL_BINARY (::e2e::program_path("addressbook/kinroll"))
#define KINRANK_BINARY (::e2e::program_path("sorter/kinrank"))
#define OWNLABEL_BINARY (::e2e::program_path("returnaddress/ownlabel"))
