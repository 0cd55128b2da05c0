/*
 * Checks how the process environment decides whether the screen can be shown: the locale variables
 * by their character set, TERM by the cursor moves of the type it names. The tests are tables of
 * cases; most set their variables through a scoped Variables object, call the function under test
 * while it lives, and compare the answer and any problem text. The environment is shared by the
 * whole process, so each object must be gone before the next one is made.
 */
#include "system/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kinroll::system {
namespace {

using Settings = std::map<std::string, std::string>;

// Sets the variables for one case, and puts back what was there at its end.
class Variables {
 public:
  // Clears all four variables first, so a case sees only what it names and nothing from the
  // machine running the tests. Only these four are saved: a variable of another name passed in
  // values would stay set afterwards.
  explicit Variables(const Settings& values) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "TERM"}) {
      const char* old = std::getenv(name);
      // Copied into a string before unsetenv, which may invalidate the pointer; nullopt keeps "was
      // not set" apart from "was set to empty", so the destructor can restore either.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Variables() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Environment, TheCharacterSetComesFromTheLocaleName) {
  struct Case {
    const char* name;
    const char* character_set;
  };
  // The expected set is what follows the dot, without a modifier such as @latin, and in the
  // spelling of the name: eucJP stays eucJP.
  const Case cases[] = {
      {"de_DE.ISO-8859-1", "ISO-8859-1"}, {"ru_RU.KOI8-R", "KOI8-R"},
      {"sr_RS.UTF-8@latin", "UTF-8"},     {"C.UTF-8", "UTF-8"},
      {"ja_JP.eucJP", "eucJP"},           {"xx_NOWHERE", ""},  // not installed: unknown
  };
  for (const Case& c : cases) EXPECT_EQ(character_set_of_locale(c.name), c.character_set) << c.name;
}

TEST(Environment, ALocaleThatIsNeitherUtf8NorAsciiMeansATerminalThatCannotShowTheScreen) {
  struct Case {
    Settings variables;
    bool shown;
  };
  // The pairs pin the precedence: LC_ALL beats LC_CTYPE, which beats LANG. Variables set to an
  // empty string count as not set, and no locale at all is accepted.
  const Case cases[] = {
      {{}, true},
      {{{"LANG", "C"}}, true},
      {{{"LANG", "POSIX"}}, true},
      {{{"LANG", "en_US.UTF-8"}}, true},
      {{{"LANG", "en_US.utf8"}}, true},
      {{{"LANG", "en_US.US-ASCII"}}, true},
      {{{"LANG", ""}, {"LC_ALL", ""}}, true},
      {{{"LANG", "de_DE.ISO-8859-1"}}, false},
      {{{"LANG", "de_DE.ISO-8859-15@euro"}}, false},
      {{{"LANG", "ru_RU.KOI8-R"}}, false},
      {{{"LANG", "el_GR.CP1253"}}, false},
      {{{"LC_CTYPE", "ja_JP.eucJP"}}, false},
      {{{"LANG", "de_DE.ISO-8859-1"}, {"LC_ALL", "C.UTF-8"}}, true},
      {{{"LANG", "C.UTF-8"}, {"LC_CTYPE", "ru_RU.KOI8-R"}}, false},
      {{{"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", "ru_RU.KOI8-R"}}, false},
  };
  for (const Case& c : cases) {
    Variables set(c.variables);
    std::string problem;
    // The map is ordered by name, so a pair is labelled by its first key and not by the variable
    // that decides: LANG=de_DE.ISO-8859-1 with LC_ALL=C.UTF-8 is reported as de_DE.ISO-8859-1.
    std::string name = c.variables.empty() ? "none" : c.variables.begin()->second;
    EXPECT_EQ(locale_can_show_screen(problem), c.shown) << name;
    // The problem text is filled exactly when the locale is refused.
    EXPECT_EQ(problem.empty(), c.shown) << name << ": " << problem;
  }
}

TEST(Environment, TheRefusalOfALocaleNamesItAndTheWayOut) {
  Variables set(Settings{{"LANG", "de_DE.ISO-8859-1"}});
  std::string problem;
  EXPECT_FALSE(locale_can_show_screen(problem));
  EXPECT_EQ(problem,
            "this program draws in UTF-8, but LANG=de_DE.ISO-8859-1 means a terminal that shows "
            "ISO-8859-1; start it in a UTF-8 locale (such as C.UTF-8) on a UTF-8 terminal");
}

TEST(Environment, ATerminalMustMoveTheCursorByAnsiSequences) {
  struct Case {
    const char* type;
    const char* problem;  // after "TERM is "; empty when accepted
  };
  const Case cases[] = {
      {"xterm-256color", ""},
      {"ansi", ""},
      {"sun", ""},
      {"dumb", "dumb"},
      {"vt52", "vt52, whose cursor moves are no ANSI sequences"},
  };
  for (const Case& c : cases) {
    Variables set(Settings{{"TERM", c.type}});
    std::string problem;
    // An empty problem marks an accepted type, so its first character is the terminating zero.
    bool accepted = *c.problem == '\0';
    EXPECT_EQ(terminal_can_show_screen(problem), accepted) << c.type;
    if (!accepted) {
      EXPECT_TRUE(problem.ends_with(std::string("(TERM is ") + c.problem + ")")) << problem;
    }
  }
}

TEST(Environment, TheColumnAndRowMovesAreThoseTheTypeDeclares) {
  struct Case {
    const char* type;
    bool to_column;
    bool to_row;
  };
  // The two moves are expected together or not at all; an unknown type yields neither instead of
  // failing.
  const Case cases[] = {
      {"xterm-256color", true, true}, {"tmux", true, true},           {"linux", true, true},
      {"ansi", true, true},           {"vt100", false, false},        {"vt220", false, false},
      {"sun", false, false},          {"no-such-type", false, false},
  };
  for (const Case& c : cases) {
    Variables set(Settings{{"TERM", c.type}});
    model::CursorMoves moves = terminal_cursor_moves();
    EXPECT_EQ(moves.to_column, c.to_column) << c.type;
    EXPECT_EQ(moves.to_row, c.to_row) << c.type;
  }
}

}  // namespace
}  // namespace kinroll::system
