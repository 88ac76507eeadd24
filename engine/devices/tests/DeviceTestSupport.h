// Helpers of the device tests: a configuration file of the test's own.
#pragma once

#include "TempConfig.h"

namespace devicetest {

// "conference.ini" of one test case, as every engine test has it.
using enginetest::TempConfig;

}  // namespace devicetest
