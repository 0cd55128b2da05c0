/*
 * Prints envelopes by driving the whole address book from the keyboard, from the menu to the bytes
 * at the printer. Each test starts in a fresh folder holding a record file and a return-address
 * file, queues its keys on a scripted terminal and runs the program on them. What was printed is
 * gathered in a port that outlives the program, so it is compared after the run; failures are
 * looked for in the picture the terminal last showed. A test that needs another return address has
 * to change the file before it calls run.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "addressbook/address_book.h"
#include "system/program.h"
#include "tests/support/picture.h"
#include "tests/support/scripted_terminal.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF line ends as written on any platform. An existing file is replaced,
// and the temporary stream closes the file at the end of the statement, so the program can read it
// straight away.
void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Hands what the address book prints on to a port the test keeps.
class ForwardingPort : public kinroll::system::PrinterPort {
 public:
  // The address book takes ownership of its port and destroys it, so this one holds just a
  // reference. The target has to outlive it.
  explicit ForwardingPort(kinroll::system::MemoryPort& target) : target_(target) {}
  void send(std::string_view bytes, std::source_location location) override {
    target_.send(bytes, location);
  }
  void end_document(std::source_location location) override { target_.end_document(location); }

 private:
  kinroll::system::MemoryPort& target_;
};

// Runs the address book in a fresh folder with a memory printer, typing the keys.
class Envelope : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run side by side out of each other's
  // folder. The old folder is noted before the change, and the files are written after it because
  // their names are relative. The record file starts with the count, 2, followed by five lines a
  // record.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("envelope-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    old_folder_ = fs::current_path();
    fs::current_path(folder_);
    write_file("kinroll.fls",
               " 2 \r\nSMITH JOHN\r\n12 ELM ST\r\nSPRINGFIELD IL 62701\r\n5/7/1950\r\n555-1234\r\n"
               "SMITHERS ANN\r\n1 OAK AVE\r\nSHELBYVILLE IL 62565\r\n12/25/1960\r\n555-9876\r\n");
    write_file("kinroll.fl2", "MARY MAILER\r\n9 PINE RD\r\nCAPITAL CITY ST 00001\r\n");
  }
  // The working folder is changed back first, so that the process does not stand in the folder
  // being removed.
  void TearDown() override {
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }

  // The keys are queued before the program starts, so the list has to answer each question in
  // order and lead back out of the program. The date is fixed and does not come from the clock.
  void run(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) terminal_.type(key);
    kinroll::system::run_program(terminal_, "KINROLL ", [&](kinroll::system::Console& console) {
      kinroll::addressbook::AddressBook(console, "01-15-2026",
                                        std::make_unique<ForwardingPort>(printed_))
          .run();
    });
  }

  fs::path folder_;
  fs::path old_folder_;
  testing_support::ScriptedTerminal terminal_;
  kinroll::system::MemoryPort printed_;
};

const std::string kAddressee = std::string(26, ' ') + "SMITH JOHN\r\n" + std::string(26, ' ') +
                               "12 ELM ST\r\n" + std::string(26, ' ') + "SPRINGFIELD IL 62701\r\n";

TEST_F(Envelope, PrintsTenLinesWithTheMarking) {
  // Menu answer 6 chooses the envelope, Y accepts the record found and f asks for the markings; a
  // small letter is enough. MARY MAILER has 11 characters, so 55 blanks bring it to 66.
  run({"x", "6\r", "SMITH JOHN\r", "Y\r", "f\r", "x", "x", "9\r"});
  EXPECT_EQ(printed_.bytes(), "MARY MAILER" + std::string(55, ' ') + "FREE MATTER\r\n" +
                                  "9 PINE RD" + std::string(56, ' ') + "FOR THE BLIND\r\n" +
                                  "CAPITAL CITY ST 00001\r\n\r\n\r\n\r\n\r\n" + kAddressee);
  EXPECT_EQ(printed_.documents(), 1);
}

TEST_F(Envelope, PrintsWithoutTheMarkingForAnyOtherAnswer) {
  // A small y accepts the record as well, but FF is not taken for F, so the lines go out unmarked.
  run({"x", "6\r", "SMITH JOHN\r", "y\r", "FF\r", "x", "x", "9\r"});
  EXPECT_EQ(printed_.bytes(),
            "MARY MAILER\r\n9 PINE RD\r\nCAPITAL CITY ST 00001\r\n\r\n\r\n\r\n\r\n" + kAddressee);
}

TEST_F(Envelope, OffersEveryMatchAndPrintsOnlyTheConfirmedOnes) {
  // SMITH matches both records, as it also begins SMITHERS. N declines the first and the search
  // goes on to the second.
  run({"x", "6\r", "SMITH\r", "N\r", "x", "Y\r", "\r", "x", "x", "9\r"});
  EXPECT_NE(printed_.bytes().find("SMITHERS ANN"), std::string::npos);
  EXPECT_EQ(printed_.bytes().find("SMITH JOHN"), std::string::npos);
  EXPECT_EQ(printed_.documents(), 1);
  // A declined record counts as found.
  EXPECT_TRUE(fs::exists("kinroll.buf"));
}

TEST_F(Envelope, LongReturnLinesKeepTheirTextAndOneBlank) {
  // Replaces the return address that SetUp wrote.
  write_file("kinroll.fl2", std::string(70, 'n') + "\r\n" + std::string(65, 's') + "\r\nC\r\n");
  run({"x", "6\r", "SMITH JOHN\r", "Y\r", "F\r", "x", "x", "9\r"});
  std::string expected_start = std::string(70, 'n') + " FREE MATTER";
  ASSERT_GE(printed_.bytes().size(), 90u);
  // 82 characters: the printer ends the line after 80.
  EXPECT_EQ(printed_.bytes().substr(0, 86),
            expected_start.substr(0, 80) + "\r\n" + expected_start.substr(80) + "\r\n");
}

TEST_F(Envelope, MissingReturnAddressEndsWithFileNotFound) {
  fs::remove("kinroll.fl2");
  run({"x", "6\r", "SMITH JOHN\r", "Y\r", "x"});
  std::string screen = testing_support::text_rows(testing_support::picture_of(terminal_.shown()));
  EXPECT_NE(screen.find("File not found in module KINROLL  at address "), std::string::npos)
      << screen;
  // The missing file is noticed before a single byte goes to the printer, so no part of an
  // envelope is left behind.
  EXPECT_EQ(printed_.bytes(), "");
}

TEST_F(Envelope, ShortReturnAddressEndsWithInputPastEndOfFile) {
  // The return address takes three lines, so reading the second one runs into the end of the file.
  write_file("kinroll.fl2", "ONLY ONE LINE\r\n");
  run({"x", "6\r", "SMITH JOHN\r", "Y\r", "x"});
  std::string screen = testing_support::text_rows(testing_support::picture_of(terminal_.shown()));
  EXPECT_NE(screen.find("Input past end of file in module KINROLL "), std::string::npos) << screen;
}

}  // namespace
