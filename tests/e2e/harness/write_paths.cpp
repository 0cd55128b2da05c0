/*
 * Describes each write of a data file as a WritePath: the files to start from, the bytes the
 * target must end with, and a drive function that answers the program's prompts. drive waits for
 * the program to be ready, calls strike at the last moment before the write, then sends the key
 * that starts it. After that, end_after_the_write() brings the program to its end, and
 * only_as_they_were() can compare the folder with a given set of files.
 */
#include "tests/e2e/harness/write_paths.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "tests/e2e/harness/keys.h"

namespace e2e {
namespace {

const Record kTyped = {"NEW PERSON", "1 NEW ST", "NEWTOWN ST 00001", "1/1/2000", "555-0000"};
const std::vector<std::string> kOwnAddress = {"MY OWN NAME", "2 OWN ROAD", "OWNTOWN ST 00002"};

void type_line(PtySession& session, std::string_view text) {
  session.send(text);
  session.send(key::enter);
}

std::string lines(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += text + "\r\n";
  return bytes;
}

WritePath kinroll_save(const std::vector<Record>& records) {
  std::vector<Record> after = records;
  // The new record is expected at the end, not in birthday order, where 1/1/2000 would stand among
  // January's.
  after.push_back(kTyped);
  return {"KinrollSave",
          KINROLL_BINARY,
          "KINROLL ",
          "kinroll.fls",
          {{"kinroll.fls", record_file(records)}},
          record_file(after),
          [](PtySession& session, const std::function<void()>& strike) {
            kinroll_to_menu(session);
            type_line(session, "3");
            const char* prompts[] = {"ENTER NAME? ", "ENTER ADDRESS? ", "enter city state zip? ",
                                     "ENTER BIRTH DATE? ", "ENTER PHONE NUMBER? "};
            for (int field = 0; field < 5; ++field) {
              EXPECT_TRUE(wait_for_anywhere(session, prompts[field]));
              type_line(session, kTyped[field]);
            }
            EXPECT_TRUE(wait_for_anywhere(session, "PRESS ENTER TO ACCEPT FILE? "));
            strike();
            session.send(key::enter);
          }};
}

// The buffer starts with old bytes and must end with the same bytes as kinroll.fls, so a finished
// write can be told from the earlier contents.
WritePath kinroll_exit(const std::vector<Record>& records) {
  return {
      "KinrollExit",
      KINROLL_BINARY,
      "KINROLL ",
      "kinroll.buf",
      {{"kinroll.fls", record_file(records)}, {"kinroll.buf", " 1 \r\nOLD\r\n\r\n\r\n\r\n\r\n"}},
      record_file(records),
      [](PtySession& session, const std::function<void()>& strike) {
        kinroll_to_menu(session);
        strike();
        type_line(session, "9");
      }};
}

WritePath kinrank(const std::vector<Record>& records) {
  std::vector<Record> sorted = records;
  // No two of the 300 records from write_paths() share a month and day, so the reversed file has
  // just one sorted order, and records is the exact result. Equal birthdays would make it depend
  // on how ties are treated.
  std::reverse(sorted.begin(), sorted.end());
  // Without its last line end, as an old editor may leave it: the sorted file
  // is two bytes longer, so that even this rewrite needs room.
  std::string unsorted = record_file(sorted);
  unsorted.resize(unsorted.size() - 2);
  return {"Kinrank",
          KINRANK_BINARY,
          "KINRANK ",
          "kinroll.fls",
          {{"kinroll.fls", unsorted}},
          record_file(records),
          [](PtySession& session, const std::function<void()>& strike) {
            EXPECT_TRUE(session.wait_for_text(7, 4, "Press Any Key to Start the Sorting"));
            strike();
            session.send(" ");
          }};
}

WritePath ownlabel() {
  return {"Ownlabel",
          OWNLABEL_BINARY,
          "OWNLABEL",
          "kinroll.fl2",
          {{"kinroll.fl2", "OLD NAME\r\nOLD STREET\r\nOLD TOWN\r\n"}},
          lines(kOwnAddress),
          [](PtySession& session, const std::function<void()>& strike) {
            EXPECT_TRUE(session.wait_for_text(11, 9, "Enter Your Name ? "));
            type_line(session, kOwnAddress[0]);
            EXPECT_TRUE(session.wait_for_text(12, 4, "Enter Street Address ? "));
            type_line(session, kOwnAddress[1]);
            EXPECT_TRUE(session.wait_for_text(13, 4, "Enter City State Zip ? "));
            strike();
            type_line(session, kOwnAddress[2]);
          }};
}

}  // namespace

std::set<std::string> entries(const std::filesystem::path& directory) {
  std::set<std::string> names;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty set instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string name = entry.path().filename().string();
    // Both ends must match: .a.lock is left out, a.lock is kept.
    if (!(name.starts_with('.') && name.ends_with(".lock"))) names.insert(name);
  }
  return names;
}

testing::AssertionResult only_as_they_were(
    const std::filesystem::path& directory,
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::set<std::string> expected;
  std::string changed;
  for (const auto& [name, bytes] : files) {
    expected.insert(name);
    if (read_file(directory / name) != bytes) changed += " " + name;
  }
  std::set<std::string> found = entries(directory);
  if (changed.empty() && found == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "changed:" << (changed.empty() ? " none" : changed)
                                     << "; the folder holds " << testing::PrintToString(found);
}

std::vector<Record> many_records(int count) {
  std::vector<Record> records;
  for (int i = 1; i <= count; ++i) {
    char number[16];
    // With a count of 300, record 26 gets month 1 + 25 * 12 / 300 = 2, day 1 + 25 % 28 = 26 and,
    // from the last two digits of 0026, the year 1926. Days stop at 28, so the date exists in
    // every month.
    std::snprintf(number, sizeof number, "%04d", i);
    // Sorted by birthday: month, then day.
    std::string birth = std::to_string(1 + (i - 1) * 12 / count) + "/" +
                        std::to_string(1 + (i - 1) % 28) + "/19" + std::string(number + 2);
    records.push_back({std::string("PERSON NUMBER ") + number, std::string(number) + " ELM STREET",
                       "SPRINGFIELD IL 62701", birth, std::string("555-") + number});
  }
  // Days start over within a month: of 300 records, number 26 is 2/26 and number 29 is 2/1, so the
  // keys 226 and 201 put 29 first.
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    auto key = [](const Record& r) {
      // std::stoi stops at the slash, so 2/26/1926 gives 2 here, and 26 from the text after the
      // slash.
      int month = std::stoi(r[3]);
      int day = std::stoi(r[3].substr(r[3].find('/') + 1));
      return month * 100 + day;
    };
    return key(a) < key(b);
  });
  return records;
}

std::vector<WritePath> write_paths() {
  std::vector<Record> records = many_records(300);
  return {kinroll_save(records), kinroll_exit(records), kinrank(records), ownlabel()};
}

void PrintTo(const PathCase& c, std::ostream* os) { *os << write_paths()[c.path].name; }

std::vector<PathCase> every_path() {
  std::vector<PathCase> cases;
  for (int path = 0; path < static_cast<int>(write_paths().size()); ++path) cases.push_back({path});
  return cases;
}

// After a save the menu is back, so SIGTERM ends the program; the exit path needs no more keys;
// the other two wait for a last one. The names compared must match those the path builders set.
void end_after_the_write(const WritePath& path, PtySession& session) {
  if (path.name == "KinrollSave") {
    EXPECT_TRUE(wait_for_anywhere(session, "ENTER THE MODE NUMBER NEEDED"));
    session.signal(SIGTERM);
  } else if (path.name != "KinrollExit") {
    EXPECT_TRUE(session.wait_for_text(19, 4, "Press Any Key"));
    session.send(" ");
  }
  ASSERT_TRUE(session.wait_for_exit());
}

testing::AssertionResult wait_for_anywhere(PtySession& session, std::string_view text,
                                           milliseconds timeout) {
  // Rows are searched one by one, so a text that wraps onto the next row is not found.
  auto shown = [&] {
    for (int row = 1; row <= 25; ++row) {
      if (session.row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
  };
  return session.wait_until(shown, "\"" + std::string(text) + "\" on some row", timeout);
}

void kinroll_to_menu(PtySession& session) {
  auto screen = [&session] {
    std::string rows;
    for (int row = 1; row <= 25; ++row) rows += session.row_text(row) + "\n";
    return rows;
  };
  auto at_menu = [&session] {
    return session.row_text(8).find("ENTER THE MODE NUMBER NEEDED") != std::string::npos;
  };
  auto waiting = [&session] {
    std::string row = session.row_text(23);
    return row.find("Press Any Key") != std::string::npos ||
           row.find("PRESS ANY KEY") != std::string::npos;
  };
  // The title, then one screen for every birthday of the day and the closing message.
  for (int screens = 0; screens < 50; ++screens) {
    if (!session.wait_until([&] { return at_menu() || waiting(); }, "the menu or a key wait")) {
      ADD_FAILURE() << "the address book did not reach its menu";
      return;
    }
    // Checked before the key is sent, so that no space goes to the menu.
    if (at_menu()) return;
    std::string before = screen();
    session.send(" ");
    // Without this wait the loop could see the same key prompt again and send a second space,
    // which the next screen or the menu would take.
    EXPECT_TRUE(session.wait_until([&] { return screen() != before; }, "the next screen"));
  }
  ADD_FAILURE() << "more key waits than the reminder can show";
}

// Waits for the output to pause instead of for each field's prompt, and returns as soon as the
// last key is sent: a caller that relies on the saved file must wait for it.
void kinroll_add(PtySession& session, const Record& record) {
  session.send("3\r");
  for (const std::string& field : record) {
    EXPECT_TRUE(session.wait_for_quiet());
    session.send(field + "\r");
  }
  EXPECT_TRUE(wait_for_anywhere(session, "PRESS ENTER TO ACCEPT FILE? "));
  session.send(key::enter);
}

std::string report_start(std::string_view message, std::string_view module_name) {
  // module_name goes in as given: "KINRANK " keeps its blank, so two spaces stand before "at
  // address".
  return std::string(message) + " in module " + std::string(module_name) + " at address ";
}

}  // namespace e2e
