#include "system/signal_endings.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace kinroll::system::signal_endings {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// A slot is in use while its first byte is not NUL; it changes only with the
// ending signals blocked, so the handler never sees one half-written.
using Slot = std::array<char, PATH_MAX>;
std::array<Slot, 4> slots{};

// Blocks the ending signals for its lifetime.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int number : kEndingSignals) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

void remove_and_end(int number) {
  for (const Slot& slot : slots) {
    if (slot[0] != '\0') unlink(slot.data());
  }
  // The handler was reset on entry: the signal, raised again, ends the process on return.
  raise(number);
}

}  // namespace

void remove_on_signal(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  SignalsHeld held;
  for (Slot& slot : slots) {
    if (slot[0] != '\0') continue;
    std::memcpy(slot.data(), path.c_str(), path.size() + 1);
    return;
  }
}

void forget(const std::string& path) {
  SignalsHeld held;
  for (Slot& slot : slots) {
    if (slot[0] != '\0' && path == slot.data()) slot[0] = '\0';
  }
}

void end_commands_cleanly() {
  struct sigaction action {};
  action.sa_handler = remove_and_end;
  sigemptyset(&action.sa_mask);
  for (int number : kEndingSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESETHAND;
  for (int number : kEndingSignals) sigaction(number, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace kinroll::system::signal_endings
