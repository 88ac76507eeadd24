#include "Papyra.h"

#include "DefaultPrinterSwitch.h"
#include "JobTableFile.h"
#include "PyLog.h"
#include "PrintCancel.h"
#include "VirtualPrint.h"

CPapyra::CPapyra() = default;

CPapyra& CPapyra::operator=(const CPapyra&)
{
  return *this;
}

int nPapyra = 0;

int fnPapyra()
{
  return 42;
}

namespace {
// How long the load waits for a print that is just ending.
const DWORD kPutBackLockWaitMs = 5000;
}  // namespace

unsigned int GetMaxJobInfoSize()
{
  return CJobTable::kRecords;
}

namespace {

// At load: a process that ended in the middle of a print may have left the
// virtual printer as the user's default. Not from DllMain itself, which
// may not call the spooler: from a thread that holds a reference to this
// library until it is done. A print running meanwhile puts the printer
// back itself: the load waits for the job table's lock only briefly.
DWORD WINAPI PutBackAtLoad(void* self)
{
  defaultprinter::PutBackReplacedDefaultPrinter(kPutBackLockWaitMs);
  FreeLibraryAndExitThread(static_cast<HMODULE>(self), 0);
  return 0;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*)
{
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  DisableThreadLibraryCalls(instance);
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&PutBackAtLoad),
                          &self))
    return TRUE;
  HANDLE thread = CreateThread(nullptr, 0, PutBackAtLoad, self, 0, nullptr);
  if (thread)
    CloseHandle(thread);
  else
    FreeLibrary(self);
  return TRUE;
}

int RunVirtualPrint(HWND window, DWORD printId, const wchar_t* document, const wchar_t* saveFolder, BYTE firstValue,
                    DWORD secondValue, DWORD thirdValue, DWORD* jobIds, WORD& jobCount)
{
  return papyra::RunPrint(CPrintLock::kPrintWaitMs, window, printId, document, saveFolder, firstValue, secondValue,
                          thirdValue, jobIds, jobCount);
}

bool CancelVirtualPrint(DWORD printId)
{
  PyLog("PYLOG : Cancel job begin\n");
  return papyra::CancelPrint(papyra::kPendingCancelWaitMs, &printId);
}

bool CancelAllVirtualPrint()
{
  return papyra::CancelPrint(papyra::kPendingCancelWaitMs, nullptr);
}
