#pragma once

#include <functional>
#include <optional>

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

}  // namespace testing_support
