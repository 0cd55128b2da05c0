#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>

#include "model/failure.h"

namespace testing_support {

// The failure an operation ends with; none when it completes.
inline std::optional<kinroll::model::Failure> failure_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const kinroll::model::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

// A device timeout in the spooler's words for a queue that takes no jobs: its
// state since a time the test cannot know, then the reason.
inline ::testing::AssertionResult is_queue_refusal(
    const std::optional<kinroll::model::Failure>& failure, std::string_view state,
    std::string_view reason) {
  if (!failure) return ::testing::AssertionFailure() << "the job went through";
  if (failure->message != "Device timeout") {
    return ::testing::AssertionFailure() << "message: " << failure->message;
  }
  if (!failure->detail.starts_with(state) || !failure->detail.ends_with(reason)) {
    return ::testing::AssertionFailure() << "detail: " << failure->detail;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
