#include "system/program.h"

#include <signal.h>

#include <new>
#include <stdexcept>

#include "model/failure.h"
#include "system/console.h"
#include "system/folder_lock.h"

namespace kinroll::system {
namespace {

// The key wait that closes a failure or break ending, when a person is there to press it.
void hit_any_key(Console& console) {
  model::Screen& screen = console.screen();
  if (!console.terminal().interactive()) return;
  screen.report_text("Hit any key to return to system");
  try {
    console.discard_keys();
    console.wait_for_key();
  } catch (const model::EndOfInput&) {
  } catch (const model::Terminated&) {
  }
  screen.report_newline();
}

void turn_off_function_key_line(model::Screen& screen) {
  if (screen.function_key_line()) screen.set_function_key_line(false);
}

int failure_ending(Console& console, std::string_view module_name, const model::Failure& failure) {
  model::Screen& screen = console.screen();
  std::string report = model::failure_report(failure.message, module_name, failure.location);
  screen.report_newline();
  screen.report_text(report);
  screen.report_newline();
  if (console.terminal().interactive()) screen.report_newline();
  hit_any_key(console);
  turn_off_function_key_line(screen);
  console.present_last();
  // The screen keeps the report alone; the shell also gets what the device said.
  console.terminal().finish(failure.detail.empty() ? report : report + "\n" + failure.detail);
  return exit_status::failure;
}

int break_ending(Console& console) {
  model::Screen& screen = console.screen();
  screen.report_newline();
  hit_any_key(console);
  turn_off_function_key_line(screen);
  console.present_last();
  console.terminal().finish("*Break*");
  return exit_status::break_ending;
}

int quiet_ending(Console& console, int status) {
  turn_off_function_key_line(console.screen());
  console.present_last();
  console.terminal().finish("");
  return status;
}

int run_body(Terminal& terminal, std::string_view module_name, const ProgramBody& body,
             const model::CodePage& page) {
  Console console(terminal, page);
  try {
    body(console);
  } catch (const model::Break&) {
    return break_ending(console);
  } catch (const model::EndOfInput&) {
    return quiet_ending(console, exit_status::failure);
  } catch (const model::Terminated& terminated) {
    return quiet_ending(console, exit_status::signalled(terminated.signal_number));
  } catch (...) {
    return failure_ending(console, module_name, failure_of_current_exception());
  }
  return quiet_ending(console, exit_status::normal);
}

}  // namespace

model::Failure failure_of_current_exception() {
  auto at_top = std::source_location::current();
  try {
    throw;
  } catch (const model::Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return model::Failure{"Out of string space", at_top};
  } catch (const std::length_error&) {
    return model::Failure{"Out of string space", at_top};
  } catch (...) {
    // A broken invariant of the program itself: still a report, never a raw terminal.
    return model::Failure{"Illegal function call", at_top};
  }
}

int run_program(Terminal& terminal, std::string_view module_name, const ProgramBody& body,
                const model::CodePage& page) {
  int status = run_body(terminal, module_name, body, page);
  folder_lock::release_all();
  return status;
}

int run_program(std::string_view module_name, const ProgramBody& body, const model::CodePage& page,
                const folder_lock::FileUse& files) {
  // A write beyond the file-size limit then fails as "Disk full" and leaves
  // the old file whole, instead of killing the program in the middle of it.
  signal(SIGXFSZ, SIG_IGN);
  // A reader that went away (a spooler, a closed pipe) is an error of the
  // write, never the end of the program.
  signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<Terminal> terminal = open_process_terminal(page);
  return run_program(
      *terminal, module_name,
      [&](Console& console) {
        // Held to the end; a program that finds a lock taken may still read.
        folder_lock::claim_at_start(files);
        body(console);
      },
      page);
}

}  // namespace kinroll::system

#if defined(__SANITIZE_ADDRESS__)
// A sanitized binary started with libfaketime preloaded (the end-to-end date
// tests) finds the sanitizer runtime second in the library list; that is
// harmless here. Leaks are reported at exit.
extern "C" const char* __asan_default_options() {
  return "verify_asan_link_order=0:detect_leaks=1";
}
#endif
