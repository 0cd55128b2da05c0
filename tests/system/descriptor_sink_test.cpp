// The bounded writer of a content, against real descriptors: a file, the
// always-full /dev/full and a closed pipe.
#include "system/descriptor_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace kinroll::system {
namespace {

// The piece sizes below derive from the sink's own buffer size, so they keep straddling its edges
// if that size changes.
constexpr std::size_t kBuffer = DescriptorSink::kBufferSize;

// Gives each test a fresh temporary file; the sink writes through fd_ and written() reads back
// through the same descriptor.
class DescriptorSinkTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkstemp fills in the X's in place, so this must be a writable array, and name_ is copied
    // only afterwards.
    char name[] = "/tmp/kinroll-sink-XXXXXX";
    fd_ = mkstemp(name);
    ASSERT_GE(fd_, 0);
    name_ = name;
  }
  void TearDown() override {
    close(fd_);
    unlink(name_.c_str());
  }
  std::string written() const {
    // Seeking to the end yields the size; pread then reads from offset 0 without moving the
    // descriptor's position.
    std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
  }

  int fd_ = -1;
  std::string name_;
};

// Small pieces gathered, pieces larger than the buffer written through,
// pieces that fill the buffer just so: the file is their bytes in order.
TEST_F(DescriptorSinkTest, WritesEveryPieceInOrder) {
  // "x" and the b's add up to exactly kBuffer; "y" and the c's stop one byte short of it, so the
  // five d's run over.
  std::vector<std::string> pieces = {" 3 \r\n",
                                     std::string(kBuffer * 3 + 17, 'a'),
                                     "x",
                                     std::string(kBuffer - 1, 'b'),
                                     "y",
                                     std::string(kBuffer - 2, 'c'),
                                     std::string(5, 'd'),
                                     std::string(kBuffer, 'e'),
                                     ""};
  DescriptorSink sink(fd_);
  std::string expected;
  for (const std::string& piece : pieces) {
    sink.put(piece);
    expected += piece;
  }
  posix::WriteResult result = sink.finish();
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.written, expected.size());
  EXPECT_EQ(written(), expected);
}

TEST_F(DescriptorSinkTest, NothingPutWritesNothing) {
  DescriptorSink sink(fd_);
  EXPECT_TRUE(sink.finish().complete);
  EXPECT_EQ(written(), "");
}

TEST(DescriptorSink, AFullDiskStopsTheWritingAndIsKept) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // Ten bytes fit in the buffer, so the refusal can surface only later; twice the buffer cannot be
  // held, so the first put must already write.
  for (std::size_t first : {std::size_t{10}, kBuffer * 2}) {
    DescriptorSink sink(full);
    sink.put(std::string(first, 'a'));
    sink.put(std::string(kBuffer * 2, 'b'));
    // A further put after the failure must not hide it: finish() still reports ENOSPC.
    sink.put("c");
    posix::WriteResult result = sink.finish();
    EXPECT_FALSE(result.complete) << first;
    EXPECT_EQ(result.error, ENOSPC) << first;
    EXPECT_EQ(result.written, 0u) << first;
  }
  close(full);
}

TEST(DescriptorSink, AReaderThatWentAwayIsAFailure) {
  // By default SIGPIPE would kill the test process; ignored, it lets the write fail with EPIPE
  // instead.
  signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  DescriptorSink sink(ends[1]);
  sink.put("a line\r\n");
  posix::WriteResult result = sink.finish();
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.error, EPIPE);
  close(ends[1]);
}

}  // namespace
}  // namespace kinroll::system
