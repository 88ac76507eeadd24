// The user's default printer while a print runs: the virtual printer takes
// its place, and the user's comes back at the end. Which printer was
// replaced is kept in the user's registry ("Software\KIV\Papyra",
// "ReplacedDefaultPrinter", with the process id of the print in
// "ReplacedDefaultPrinterOwner") until it is back, so that a process that ended
// in the middle of a print (killed, crashed, or its program left while the
// print ran) does not leave everything the user prints going to the
// virtual printer: the next print puts it back, and so does the library's
// next load (PutBackReplacedDefaultPrinter).
#pragma once

#include <windows.h>

#include <string>

class CDefaultPrinterSwitch
{
public:
  CDefaultPrinterSwitch() = default;
  ~CDefaultPrinterSwitch();
  CDefaultPrinterSwitch(const CDefaultPrinterSwitch&) = delete;
  CDefaultPrinterSwitch& operator=(const CDefaultPrinterSwitch&) = delete;

  // Makes the virtual printer the default; false when the default could
  // not be read or set. Runs with the job table's lock held.
  bool Switch();

private:
  std::wstring m_previous;
  bool m_changed = false;
};

namespace defaultprinter {

// The printer a print replaced and has not yet put back; empty when none.
// The note names the process that made it.
std::wstring Replaced();
bool RememberReplaced(const std::wstring& printer);
void ForgetReplaced();

// After a print that died: when the virtual printer is still the default,
// the replaced printer becomes the default again; either way the note
// goes. Only when the process that made the note has ended, and while no
// print runs anywhere (every print holds the job table's lock for its
// whole run): waits for the lock at most `lockWaitMs` and otherwise
// leaves it all to the running print. Whether a printer was put back.
bool PutBackReplacedDefaultPrinter(DWORD lockWaitMs);

}  // namespace defaultprinter
