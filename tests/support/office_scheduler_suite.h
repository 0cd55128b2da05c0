#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/private_scheduler.h"

namespace testing_support {

// A fixture over Base whose suite shares one private scheduler with the raw
// default queue "envelopes" and the PDF queue "office"; each test skips,
// saying why, where there is none.
template <class Base = ::testing::Test>
class OfficeSchedulerSuite : public Base {
 protected:
  static void SetUpTestSuite() { scheduler_ = Scheduler::start_with_office(why_not_); }
  static void TearDownTestSuite() { scheduler_.reset(); }

  void SetUp() override {
    if (!scheduler_) GTEST_SKIP() << why_not_;
    Base::SetUp();
  }

  static inline std::unique_ptr<Scheduler> scheduler_;
  static inline std::string why_not_;
};

}  // namespace testing_support
