// Browse records on their way to the browser's window thread.
#pragma once

#include "RecordQueue.h"

using CBrowseActionQueue = CRecordQueue;
