/*
 * Runs the command-line tools for access control lists and extended attributes and turns their
 * results into strings a test can compare. The calls to them go through run_tool, which throws
 * when a tool is not on the PATH, so a test should first ask attribute_support_missing and skip on
 * a reason. Setters return "" on success and the tool's complaint otherwise; the readers put a
 * failure into the text they return, where a comparison will show it.
 */
#include "tests/support/acl_tools.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "system/child_process.h"
#include "tests/support/privileges.h"

namespace testing_support {

namespace fs = std::filesystem;
using kinroll::system::ChildResult;

namespace {

std::optional<std::string> tool(std::string_view name) {
  return kinroll::system::find_on_path(name);
}

ChildResult run_tool(std::string_view name, const std::vector<std::string>& arguments) {
  std::optional<std::string> path = tool(name);
  if (!path) throw std::runtime_error(std::string(name) + " is not on the PATH");
  // The first argument is the program's own name, by convention; the tool's real arguments follow
  // it.
  std::vector<std::string> argv = {std::string(name)};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return kinroll::system::run_child(*path, argv);
}

std::string complaint(const ChildResult& result) {
  // Adds how the child ended to what it wrote, so a failed tool that printed nothing can still be
  // told from success.
  return result.succeeded() ? "" : result.errors + result.ending();
}

}  // namespace

fs::path build_tree_disk() { return KINROLL_BUILD_TREE; }

// The tools are looked up first because the probe below runs two of them, and run_tool would throw
// for a missing one.
std::string attribute_support_missing(const fs::path& folder) {
  for (std::string_view name : {"setfacl", "getfacl"}) {
    if (!tool(name)) return needs_package("acl (" + std::string(name) + ")");
  }
  for (std::string_view name : {"setfattr", "getfattr"}) {
    if (!tool(name)) return needs_package("attr (" + std::string(name) + ")");
  }
  // The stream has a scope of its own, so the file is closed before the tools touch it.
  fs::path probe = folder / ".attribute_probe";
  { std::ofstream file(probe); }
  std::string reason;
  // The ACL is tried only once the attribute worked, so a single reason is given. The entry for
  // user 0 is a named one, which the mode bits cannot express, so the file system must really
  // store an ACL.
  if (!set_attribute(probe, "user.probe", "1").empty()) {
    reason = needs_file_system_feature("user extended attributes on " + folder.string());
  } else if (!set_acl(probe, "u:0:r").empty()) {
    reason = needs_file_system_feature("access control lists on " + folder.string());
  }
  fs::remove(probe);
  return reason;
}

std::string set_acl(const fs::path& path, std::string_view entries) {
  // -m changes or adds the given entries and leaves the others in place.
  return complaint(run_tool("setfacl", {"-m", std::string(entries), path.string()}));
}

std::string set_default_acl(const fs::path& folder, std::string_view entries) {
  return complaint(run_tool("setfacl", {"-d", "-m", std::string(entries), folder.string()}));
}

std::string acl_of(const fs::path& path) {
  // -p keeps the leading slash of the path, which getfacl otherwise strips with a message.
  ChildResult result = run_tool("getfacl", {"-c", "-n", "-p", path.string()});
  return result.succeeded() ? result.output : "getfacl: " + complaint(result);
}

std::string set_attribute(const fs::path& path, std::string_view name, std::string_view value) {
  return complaint(
      run_tool("setfattr", {"-n", std::string(name), "-v", std::string(value), path.string()}));
}

std::string attributes_of(const fs::path& path) {
  ChildResult result =
      run_tool("getfattr", {"-d", "-m", "-", "--absolute-names", "-e", "text", path.string()});
  if (!result.succeeded()) return "getfattr: " + complaint(result);
  // The first line names the file; the rest are the attributes, one a line,
  // in the order the file system keeps them. The ACL is acl_of's to show.
  std::istringstream listing(result.output);
  std::vector<std::string> lines;
  for (std::string line; std::getline(listing, line);) {
    if (line.empty() || line.starts_with("# file:") || line.starts_with("system.posix_acl_")) {
      continue;
    }
    lines.push_back(line);
  }
  // Sorted so that the result does not depend on the file system's order.
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const std::string& line : lines) sorted += line + "\n";
  return sorted;
}

std::string permissions_of(const fs::path& path) {
  struct stat status {};
  // Any failure of stat gives this text, and a symbolic link is followed to its target.
  if (stat(path.c_str(), &status) != 0) return "(missing)";
  std::string shown;
  const char* letters = "rwxrwxrwx";
  for (int bit = 0; bit < 9; ++bit) {
    // The mask moves from the owner's read bit (0400) down to the others' execute bit (0001): 0644
    // gives "rw-r--r--". The set-id and sticky bits are not shown.
    shown += (status.st_mode & (0400 >> bit)) ? letters[bit] : '-';
  }
  return shown;
}

}  // namespace testing_support
