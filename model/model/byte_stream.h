#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kinroll::model {

// Takes a content piece by piece; a piece lasts only for the call.
class ByteSink {
 public:
  virtual void put(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// Keeps what it is given, as one text.
class StringSink final : public ByteSink {
 public:
  void put(std::string_view bytes) override { text_ += bytes; }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// A content made on demand, fed whole to a sink as often as it is asked for:
// a file is written from it without a second copy of the file in memory.
class ByteSource {
 public:
  virtual void feed(ByteSink& sink) const = 0;

 protected:
  ~ByteSource() = default;
};

// A content that is already one text.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  void feed(ByteSink& sink) const override { sink.put(text_); }

 private:
  std::string_view text_;
};

// The length of what it is fed.
class CountingSink final : public ByteSink {
 public:
  void put(std::string_view bytes) override { size_ += bytes.size(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Passes on the part of a content from byte `from` up to byte `to`.
class WindowSink final : public ByteSink {
 public:
  WindowSink(ByteSink& next, std::size_t from, std::size_t to)
      : next_(next), from_(from), to_(to) {}
  void put(std::string_view bytes) override {
    std::size_t start = position_;
    position_ += bytes.size();
    if (position_ <= from_ || start >= to_) return;
    std::size_t skip = start < from_ ? from_ - start : 0;
    std::size_t end = position_ > to_ ? to_ - start : bytes.size();
    next_.put(bytes.substr(skip, end - skip));
  }

 private:
  ByteSink& next_;
  std::size_t from_;
  std::size_t to_;
  std::size_t position_ = 0;
};

}  // namespace kinroll::model
