// Board records on their way to the whiteboard's window thread.
#pragma once

#include "RecordQueue.h"

namespace plax {
using CActionQueue = ::CRecordQueue;
} // namespace plax
