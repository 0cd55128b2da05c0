/*
 * Checks the push-style byte streams, in which a source feeds its content piece by piece into a
 * sink. A small gathering sink and a source with uneven pieces, some empty, show that results do
 * not depend on where the pieces break.
 */
#include "model/byte_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinroll::model {
namespace {

struct Gathered final : ByteSink {
  void put(std::string_view bytes) override { text += bytes; }
  std::string text;
};

// A content fed in uneven pieces, the way the record file's bytes come.
class Pieces final : public ByteSource {
 public:
  explicit Pieces(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  void feed(ByteSink& sink) const override {
    for (const std::string& piece : pieces_) sink.put(piece);
  }

 private:
  std::vector<std::string> pieces_;
};

TEST(WindowSink, PassesOnExactlyThePartAskedFor) {
  const Pieces content({"ab", "", "cdefg", "h", "ijklmnop"});
  const std::string whole = "abcdefghijklmnop";
  // Every window is tried, including empty ones and ends one past the content, where substr clips
  // as the sink must. From 3 to 8 skips "ab", takes "defg" out of "cdefg", then "h".
  for (std::size_t from = 0; from <= whole.size(); ++from) {
    for (std::size_t to = from; to <= whole.size() + 1; ++to) {
      Gathered part;
      WindowSink window(part, from, to);
      content.feed(window);
      EXPECT_EQ(part.text, whole.substr(from, to - from)) << "from " << from << " to " << to;
    }
  }
}

TEST(CountingSink, CountsEveryPiece) {
  CountingSink counted;
  Pieces({"ab", "", "cdefg"}).feed(counted);
  EXPECT_EQ(counted.size(), 7u);
}

TEST(TextSource, FeedsItsTextWholeEachTime) {
  TextSource text("a text");
  Gathered first, second;
  text.feed(first);
  // Feeding again must start from the beginning, so a source keeps no read position.
  text.feed(second);
  EXPECT_EQ(first.text, "a text");
  EXPECT_EQ(second.text, "a text");
}

}  // namespace
}  // namespace kinroll::model
