#pragma once

#include <chrono>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace kinroll::system {

// What the scheduler says of the destination lp will choose.
struct PrintQueue {
  std::string name;                // empty where no scheduler told
  bool raw = true;                 // passes jobs on unchanged: no driver, or a class of such
  std::vector<std::string> media;  // the media it takes, where it has a driver and says
  // lpoptions is there and tells of no destination (none of that name, no
  // default, no scheduler): lp's own refusal says which.
  bool none_told = false;
};

// How long a question to the scheduler may take: a local one answers at once.
inline constexpr std::chrono::milliseconds kSchedulerTimeLimit = std::chrono::seconds(20);

// Asks through lpoptions and lpstat in tools (a folder, ending in '/').
// Without lpoptions, or with no destination to ask about, the queue is taken
// for raw and lp's own refusal reaches the user. Fails with "Device timeout"
// and the spooler's words where the queue is stopped, does not accept jobs or
// is offline, or the scheduler gives no answer within the limit; with "Device
// I/O error" for a class whose members are raw and not, saying that the job
// (what is printed: "an envelope") cannot suit both.
PrintQueue ask_print_queue(const std::string& tools, std::chrono::milliseconds limit,
                           std::string_view job, std::source_location location);

}  // namespace kinroll::system
