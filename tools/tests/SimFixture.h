// A test over the simulator that answers for the protocol errors it causes:
// those it has taken with Errors() are its own; any that come after them
// fail the test at its end.
#pragma once

#include "KivSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivsim {
namespace test {

class SimFixture : public ::testing::Test {
 protected:
  // The protocol errors so far, which the test then answers for.
  std::vector<std::string> Errors() {
    auto errors = sim_.ProtocolErrors();
    errorsSeen_ = errors.size();
    return errors;
  }
  void TearDown() override {
    const auto errors = sim_.ProtocolErrors();
    for (std::size_t i = errorsSeen_; i < errors.size(); ++i) ADD_FAILURE() << "protocol error: " << errors[i];
  }

  Simulator sim_;

 private:
  std::size_t errorsSeen_ = 0;
};

}  // namespace test
}  // namespace kivsim
