// The keys decoded from a terminal's bytes never depend on how the bytes were
// cut into reads, also for a control sequence too long to be kept whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/keys.h"

namespace kinroll::model {
namespace {

// One flush follows the last read, so a cut between two reads is not a pause: the decoder must
// carry an unfinished sequence, or its dropping, over to the next feed.
std::vector<KeyEvent> decode_in_reads(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  for (const std::string& read : reads) decoder.feed(read, events);
  decoder.flush(events);
  return events;
}

std::vector<KeyEvent> typed(std::string_view characters) {
  std::vector<KeyEvent> events;
  for (char c : characters) events.push_back({KeyEvent::Kind::key, character_key(c)});
  return events;
}

struct RunawayCase {
  const char* name;
  std::string sequence;  // too long to keep, followed by the typed "ok"
};

void PrintTo(const RunawayCase& c, std::ostream* os) { *os << c.name; }

class RunawaySequence : public testing::TestWithParam<RunawayCase> {};

// The same bytes go in whole, cut in two at several places, and one at a time. The cuts must lie
// inside the sequence: 3 falls at or just after the introducer, 70 is still inside the shortest
// case, which has 74 bytes, and size minus one leaves the final byte to the second read.
TEST_P(RunawaySequence, IsDroppedWholeInOneReadOrMany) {
  const std::string& bytes = GetParam().sequence;
  std::vector<KeyEvent> expected = typed("ok");
  EXPECT_EQ(decode_in_reads({bytes + "ok"}), expected);
  for (std::size_t cut : {std::size_t{3}, std::size_t{40}, std::size_t{70}, bytes.size() - 1}) {
    EXPECT_EQ(decode_in_reads({bytes.substr(0, cut), bytes.substr(cut) + "ok"}), expected)
        << "cut after " << cut << " bytes";
  }
  std::vector<std::string> one_by_one;
  for (char c : bytes + "ok") one_by_one.emplace_back(1, c);
  EXPECT_EQ(decode_in_reads(one_by_one), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RunawaySequence,
    testing::Values(RunawayCase{"Csi", "\x1b[" + std::string(100, ';') + "m"},
                    RunawayCase{"CsiWithIntermediate", "\x1b[" + std::string(90, '1') + " q"},
                    RunawayCase{"Ss3", "\x1bO" + std::string(80, '5') + "P"},
                    RunawayCase{"AltCsi", "\x1b\x1b[" + std::string(70, '2') + "~"}));

// Without the flush the "a" would be taken as the final byte of the dropped sequence and only "b"
// would come out.
TEST(RunawaySequenceEnd, APauseEndsTheDroppingSoLaterKeysCount) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("\x1b[" + std::string(100, '1'), events);
  EXPECT_TRUE(decoder.pending()) << "the console must wait for the rest, then flush";
  decoder.flush(events);
  decoder.feed("ab", events);
  EXPECT_EQ(events, typed("ab"));
}

// The control byte 1 is neither a parameter nor a final byte, so it ends the dropping and is
// decoded itself. A letter in its place would be swallowed as the final byte.
TEST(RunawaySequenceEnd, AByteThatCannotContinueItIsAKeyAgain) {
  EXPECT_EQ(decode_in_reads({"\x1b[" + std::string(100, '1'),
                             "\x01"
                             "x"}),
            typed("\x01x"));
}

}  // namespace
}  // namespace kinroll::model
