// The prints of this process that are running or waiting for the job
// table's lock, so that a cancel from another thread can stop one in the
// middle: a print can take minutes, and stop for good where a document
// program waits for an answer nobody gives (a password, a repair
// question) inside an automation call. Stopping sets the print's abort
// event, which its waits watch, and ends the program instances the print
// itself started, which makes a call into them return; a program the user
// was running before is never ended.
#pragma once

#include <windows.h>

namespace papyra {

// One print, registered for its scope on the thread that runs it.
class CRunningPrint
{
public:
  explicit CRunningPrint(DWORD printId);
  ~CRunningPrint();
  CRunningPrint(const CRunningPrint&) = delete;
  CRunningPrint& operator=(const CRunningPrint&) = delete;

  // Manual-reset, set once a cancel stops the print.
  HANDLE Abort() const;
  bool Aborted() const;

  struct Entry;

private:
  Entry* m_entry;
};

// The abort event of the print running on the calling thread; null when
// none runs there.
HANDLE CurrentAbort();
bool CurrentAborted();

// A program instance the print on the calling thread started for itself;
// a cancel of that print ends it (at once when the print was already
// stopped). Forgotten once the print has let go of it, or left it to its
// user.
void NoteStartedProgram(DWORD processId);
void ForgetStartedProgram(DWORD processId);

// Stops this process's prints of that print id (all for null); whether
// one was running or waiting.
bool AbortRunning(const DWORD* printId);

}  // namespace papyra
