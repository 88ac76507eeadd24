// CancelVirtualPrint and CancelAllVirtualPrint behind the exports: the
// spooler jobs of this process's records go (of one print id, or all) and
// the records of jobs already spooled are freed, under the job table's
// lock.
//
// A print holds that lock for its whole run, and the whiteboard cancels
// from its window thread, which must not wait. A print of this process
// that is running or waiting for the lock is stopped at once and cancels
// its own records before it lets go of the lock. Anything else waits for
// a lock held elsewhere on one thread of this process, whatever the
// number of cancels made meanwhile, and for `pendingWaitMs` at most.
#pragma once

#include <windows.h>

namespace papyra {

// The export waits this long for a busy lock before a waiting cancel is
// given up (its records stay, for the next cancel or for the driver side).
const DWORD kPendingCancelWaitMs = 10 * 60 * 1000;

// True when done or under way; false when the lock cannot be had at all
// or the table cannot be read or written.
bool CancelPrint(DWORD pendingWaitMs, const DWORD* printId);

// With the job table's lock held.
bool CancelLocked(const DWORD* printId);

}  // namespace papyra
