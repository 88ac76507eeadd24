// Papyra.dll against Wine's own spooler: the queue "Vezadar Ororevu4.0" on
// the driver the installer stand-in adds (over Wine's PostScript driver), a
// second queue on it as the user's default printer,
// document types registered in the test prefix only. Wine's spooler sends no
// change notifications, so a print that reaches the spooler monitor ends
// as a failure here; everything before and around it is real.
#include <windows.h>
#include <shlobj.h>
#include <winspool.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "KIVPrinterInstaller.h"
#include "Papyra.h"
#include "PrintCancel.h"
#include "TestPrinters.h"
#include "TestProcess.h"
#include "VirtualPrint.h"

namespace {

const wchar_t kQueue[] = L"Vezadar Ororevu4.0";
using printtest::kUserPrinter;
const size_t kRecord = 1072;   // Wine reports an AMD64 machine
const size_t kTable = 20 * kRecord;

std::wstring TablePath()
{
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
  return std::wstring(folder) + L"\\KIVShareFile.dat";
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path)
{
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD got = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
    got = 0;
  bytes.resize(got);
  CloseHandle(file);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written = 0;
  if (!bytes.empty())
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_EQ(bytes.size(), written);
}

void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
  WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t at)
{
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// A whole 64-bit table: record i owned by `owner`, print id 9, job i + 1.
std::vector<uint8_t> TakenTable(uint32_t owner)
{
  std::vector<uint8_t> bytes(kTable, 0);
  for (size_t i = 0; i < 20; ++i)
  {
    PutU32(bytes, i * kRecord + 8, 9);
    PutU32(bytes, i * kRecord + 12, owner);
    PutU32(bytes, i * kRecord + 16, static_cast<uint32_t>(i + 1));
  }
  return bytes;
}

std::wstring DefaultPrinter()
{
  wchar_t name[256] = {};
  DWORD size = 256;
  return GetDefaultPrinterW(name, &size) ? name : L"";
}

void SetNamedClassValue(const std::wstring& key, const wchar_t* name, const wchar_t* value)
{
  RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value,
                  static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

void SetClassValue(const std::wstring& key, const wchar_t* value)
{
  SetNamedClassValue(key, nullptr, value);
}

std::wstring TempDocument(const wchar_t* name, const char* content)
{
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + name;
  WriteFileBytes(path, std::string(content));
  return path;
}

int Print(const std::wstring& document, WORD* count = nullptr)
{
  DWORD ids[20] = {};
  WORD jobs = 99;
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const int result = RunVirtualPrint(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)), 9, document.c_str(),
                                     (std::wstring(folder) + L"kivprint pages").c_str(), 3, 100, 900, ids, jobs);
  if (count)
    *count = jobs;
  return result;
}

class Papyra : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_NO_FATAL_FAILURE(printtest::SetUpPrinters());
    // A print command that does nothing, for the types the shell prints.
    const wchar_t* command = L"C:\\windows\\system32\\cmd.exe /c rem \"%1\"";
    SetClassValue(L".txt", L"KivTest.Text");
    SetClassValue(L"KivTest.Text\\Shell\\Open\\Command", command);
    SetClassValue(L"KivTest.Text\\Shell\\Print\\Command", command);
    // Open commands alone, the print verb a drop target or a handler of the
    // shell's, as common picture types and document readers have them.
    SetClassValue(L".noprint", L"KivTest.NoPrint");
    SetClassValue(L"KivTest.NoPrint\\Shell\\Open\\Command", command);
    SetClassValue(L".droptarget", L"KivTest.DropTarget");
    SetClassValue(L"KivTest.DropTarget\\Shell\\Open\\Command", command);
    SetNamedClassValue(L"KivTest.DropTarget\\Shell\\Print\\DropTarget", L"Clsid",
                       L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C11}");
    SetClassValue(L".delegate", L"KivTest.Delegate");
    SetClassValue(L"KivTest.Delegate\\Shell\\Open\\Command", command);
    SetNamedClassValue(L"KivTest.Delegate\\Shell\\Print\\Command", L"DelegateExecute",
                       L"{6A1C2E10-4B7D-4C3A-9E51-0D2B7F3A1C12}");
    // A type whose only verb is printing has no program to open it.
    SetClassValue(L".noopen", L"KivTest.NoOpen");
    SetClassValue(L"KivTest.NoOpen\\Shell\\Print\\Command", command);
    SetClassValue(L".exe", L"exefile");
    SetClassValue(L"exefile\\Shell\\Open\\Command", L"\"%1\" %*");
  }

  void SetUp() override
  {
    ASSERT_TRUE(SetDefaultPrinterW(kUserPrinter)) << "error " << GetLastError();
    DeleteFileW(TablePath().c_str());
  }

  void TearDown() override
  {
    DeleteFileW(TablePath().c_str());
    ForgetReplacedPrinter();
  }

public:
  // Where the library keeps the printer a print replaced as the default.
  static std::wstring ReplacedPrinter()
  {
    wchar_t name[256] = {};
    DWORD size = sizeof(name) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\KIV\\Papyra", L"ReplacedDefaultPrinter", RRF_RT_REG_SZ, nullptr,
                     name, &size) != ERROR_SUCCESS)
      return L"";
    return name;
  }
  static void RememberReplacedPrinter(const wchar_t* printer)
  {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\KIV\\Papyra", L"ReplacedDefaultPrinter", REG_SZ, printer,
                    static_cast<DWORD>((wcslen(printer) + 1) * sizeof(wchar_t)));
  }
  static void ForgetReplacedPrinter()
  {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\KIV\\Papyra", L"ReplacedDefaultPrinter");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\KIV\\Papyra", L"ReplacedDefaultPrinterOwner");
  }
  static void SetNoteOwner(DWORD process)
  {
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\KIV\\Papyra", L"ReplacedDefaultPrinterOwner", REG_DWORD, &process,
                    sizeof(process));
  }
};

// The id of a process that has ended, its handle kept open (so that the
// id is not given to another process meanwhile); null when none could be
// made.
HANDLE EndedProcess(DWORD* id)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring line = L"1 2";
  if (!kivproc::StartProgram((printtest::ProgramFolder() + L"KIVPrinterAgent.exe").c_str(), &line[0],
                             CREATE_NO_WINDOW, &startup, &process))
    return nullptr;
  WaitForSingleObject(process.hProcess, 60000);
  CloseHandle(process.hThread);
  *id = process.dwProcessId;
  return process.hProcess;
}

// What a print that ended in the middle leaves: the virtual printer as the
// default, and the library's note of the user's printer it replaced, made
// by the process `owner`.
void LeaveAsADeadPrintDoes(DWORD owner)
{
  Papyra::RememberReplacedPrinter(kUserPrinter);
  Papyra::SetNoteOwner(owner);
  ASSERT_TRUE(SetDefaultPrinterW(kQueue)) << "error " << GetLastError();
  ASSERT_EQ(std::wstring(kQueue), DefaultPrinter());
}

// The process of a print ended in the middle of it: the next print puts the
// user's default printer back at its end, and forgets the note.
TEST_F(Papyra, TheNextPrintPutsBackTheDefaultPrinterADeadPrintReplaced)
{
  DWORD dead = 0;
  HANDLE ended = EndedProcess(&dead);
  ASSERT_NE(nullptr, ended);
  ASSERT_NO_FATAL_FAILURE(LeaveAsADeadPrintDoes(dead));
  EXPECT_EQ(2, Print(TempDocument(L"kiv after a dead print.txt", "")));
  EXPECT_EQ(std::wstring(kUserPrinter), DefaultPrinter());
  EXPECT_EQ(L"", ReplacedPrinter());
  // A print from the user's own default keeps nothing once it is back.
  EXPECT_EQ(2, Print(TempDocument(L"kiv plain print.txt", "")));
  EXPECT_EQ(std::wstring(kUserPrinter), DefaultPrinter());
  EXPECT_EQ(L"", ReplacedPrinter());
  CloseHandle(ended);
}

// ... and so does the library's next load, before any print.
TEST_F(Papyra, TheLibrarysNextLoadPutsBackTheDefaultPrinterADeadPrintReplaced)
{
  DWORD dead = 0;
  HANDLE ended = EndedProcess(&dead);
  ASSERT_NE(nullptr, ended);
  ASSERT_NO_FATAL_FAILURE(LeaveAsADeadPrintDoes(dead));
  const printtest::Run run = printtest::RunProgram(L"printing_cancel_unload.exe", L"printing_cancel_unload.exe load");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("default KIV Test Paper\r\n", run.errors);
  EXPECT_EQ(std::wstring(kUserPrinter), DefaultPrinter());
  EXPECT_EQ(L"", ReplacedPrinter());
  CloseHandle(ended);
}

// The process whose print made the note still runs: a load elsewhere (the
// launcher's, say) leaves the printer to it: once the library has left the
// child that loaded it (its work at load done), the note is still there,
// and this process's next print puts the printer back.
TEST_F(Papyra, ALoadLeavesTheNoteOfAPrintWhoseProcessStillRuns)
{
  ASSERT_NO_FATAL_FAILURE(LeaveAsADeadPrintDoes(GetCurrentProcessId()));
  const printtest::Run run =
      printtest::RunProgram(L"printing_cancel_unload.exe", L"printing_cancel_unload.exe load");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ("default Vezadar Ororevu4.0\r\n", run.errors);
  EXPECT_EQ(std::wstring(kUserPrinter), ReplacedPrinter());
  EXPECT_EQ(2, Print(TempDocument(L"kiv after a live print.txt", "")));
  EXPECT_EQ(std::wstring(kUserPrinter), DefaultPrinter());
  EXPECT_EQ(L"", ReplacedPrinter());
}


TEST_F(Papyra, TypesWithoutAProgramToPrintThemGiveMinus5AndTouchNothing)
{
  for (const wchar_t* document : {L"C:\\docs\\a.unknowntype", L"C:\\docs\\setup.exe", L"C:\\docs\\a.noopen",
                                  L"C:\\docs.d\\noextension"})
  {
    WORD count = 0;
    EXPECT_EQ(-5, Print(document, &count)) << document;
    EXPECT_EQ(0, count);
  }
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str()));
  EXPECT_EQ(kUserPrinter, DefaultPrinter());
}

// What the shell prints needs only a program that opens it; how the shell
// prints it is its own affair. Each goes to the shell's print under the
// table's lock (the table is written), which fails here as Wine's spooler
// sends no reports.
TEST_F(Papyra, TypesWithAnOpenCommandGoToTheShellWhateverTheirPrintVerb)
{
  for (const wchar_t* name : {L"kiv open only.noprint", L"kiv picture.droptarget", L"kiv reader.delegate"})
  {
    DeleteFileW(TablePath().c_str());
    WORD count = 99;
    EXPECT_EQ(-1, Print(TempDocument(name, "a page"), &count)) << name;
    EXPECT_EQ(0, count);
    EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath())) << name;
    EXPECT_EQ(kUserPrinter, DefaultPrinter());
  }
}

TEST_F(Papyra, AnEmptyTextFilePrintsNothingAndTheDefaultPrinterComesBack)
{
  WORD count = 99;
  EXPECT_EQ(2, Print(TempDocument(L"kiv empty.txt", ""), &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(kUserPrinter, DefaultPrinter());
  EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath())) << "a missing table is written free";
}

// Extensions choose the back-end as they are written: an empty ".TXT" is
// not taken for text but printed through the shell, which needs the
// spooler's reports (Wine's spooler has none).
TEST_F(Papyra, AnUpperCaseExtensionGoesToTheShellPrinter)
{
  WORD count = 99;
  EXPECT_EQ(-1, Print(TempDocument(L"kiv upper empty.TXT", ""), &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(kUserPrinter, DefaultPrinter());
}

TEST_F(Papyra, WithoutSpoolerNotificationsAPrintFailsAndTheDefaultPrinterComesBack)
{
  EXPECT_EQ(-1, Print(TempDocument(L"kiv text.txt", "hello")));
  EXPECT_EQ(kUserPrinter, DefaultPrinter());
}

TEST_F(Papyra, RecordsOfAProcessThatEndedAreFreedForTheNextPrint)
{
  // The pid of a process that has ended (its handle kept open, so that the
  // id is not given to another process meanwhile).
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::wstring line = L"1 2";
  ASSERT_TRUE(kivproc::StartProgram((printtest::ProgramFolder() + L"KIVPrinterAgent.exe").c_str(), &line[0],
                                    CREATE_NO_WINDOW, &startup, &process));
  WaitForSingleObject(process.hProcess, 60000);
  const DWORD dead = process.dwProcessId;
  CloseHandle(process.hThread);

  std::vector<uint8_t> table = TakenTable(GetCurrentProcessId());
  PutU32(table, 5 * kRecord + 12, dead);
  WriteFileBytes(TablePath(), table);
  EXPECT_EQ(2, Print(TempDocument(L"kiv reclaim.txt", "")));
  CloseHandle(process.hProcess);
  const std::vector<uint8_t> after = ReadFileBytes(TablePath());
  ASSERT_EQ(kTable, after.size());
  EXPECT_EQ(0u, GetU32(after, 5 * kRecord + 12));
  EXPECT_EQ(GetCurrentProcessId(), GetU32(after, 4 * kRecord + 12));
}

// A table file of the wrong length (cut short, or left by something else)
// holds no records anyone can read: it is taken as a free table and
// written anew, rather than failing every later print until somebody
// deletes it.
TEST_F(Papyra, ATableOfTheWrongLengthIsTakenAsFreeAndWrittenAnew)
{
  const struct
  {
    const char* name;
    size_t size;
  } cases[] = {{"a 32-bit table on a 64-bit system", 21360}, {"cut short", 1000}, {"one byte too long", kTable + 1}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    WriteFileBytes(TablePath(), std::vector<uint8_t>(c.size, 7));
    WORD count = 99;
    EXPECT_EQ(2, Print(TempDocument(L"kiv odd.txt", ""), &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath()));
    WriteFileBytes(TablePath(), std::vector<uint8_t>(c.size, 7));
    EXPECT_TRUE(CancelAllVirtualPrint());
    EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath()));
  }
}

TEST_F(Papyra, ASaveFolderLongerThanItsFieldIsRefused)
{
  DWORD ids[20] = {};
  WORD count = 7;
  const std::wstring folder = L"C:\\" + std::wstring(300, L'f');
  EXPECT_EQ(-1, RunVirtualPrint(nullptr, 1, TempDocument(L"kiv long.txt", "").c_str(), folder.c_str(), 3, 100, 900,
                                ids, count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str()));
}

TEST_F(Papyra, CancellingAPrintIdWithoutRecordsSucceedsAndKeepsTheTable)
{
  const std::vector<uint8_t> table = TakenTable(GetCurrentProcessId());
  WriteFileBytes(TablePath(), table);
  EXPECT_TRUE(CancelVirtualPrint(12345));
  EXPECT_EQ(table, ReadFileBytes(TablePath()));
}

const wchar_t kLockName[] = L"Global\\Norva Virtual Printer UI Mutex";

HANDLE PrintMutex()
{
  return CreateMutexW(nullptr, FALSE, kLockName);
}

// Another print holding the lock, on a thread of its own, from Take until
// Release or the end of the scope.
class CLockHolder
{
public:
  // True once the lock is held (within 30 s).
  bool Take()
  {
    m_thread = std::thread([this] {
      HANDLE mutex = PrintMutex();
      WaitForSingleObject(mutex, INFINITE);
      SetEvent(m_taken);
      WaitForSingleObject(m_release, INFINITE);
      ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    return WaitForSingleObject(m_taken, 30000) == WAIT_OBJECT_0;
  }

  void Release()
  {
    SetEvent(m_release);
    if (m_thread.joinable())
      m_thread.join();
  }

  ~CLockHolder()
  {
    Release();
    CloseHandle(m_taken);
    CloseHandle(m_release);
  }

private:
  HANDLE m_taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE m_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread m_thread;
};

// An event of the lock's name, made once nobody holds the mutex open any
// more (while someone does, the name belongs to a mutex). Waits up to a
// minute; null, with the last error kept, when the name never came free.
HANDLE EventOnTheFreedLockName()
{
  const DWORD deadline = GetTickCount() + 60000;
  for (;;)
  {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kLockName);
    if (event || GetLastError() != ERROR_INVALID_HANDLE || GetTickCount() >= deadline)
      return event;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// A print holds the lock for its whole run. A cancel made meanwhile (from
// the whiteboard's window thread) returns at once and takes effect once
// the print has returned: here the cancel rewrites the table only then.
TEST_F(Papyra, ACancelDuringAPrintTakesEffectOnceThePrintReturns)
{
  CLockHolder holder;
  ASSERT_TRUE(holder.Take());
  EXPECT_TRUE(CancelVirtualPrint(12345)) << "the cancel is under way";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str()));
  holder.Release();
  // Once the lock is free the cancel reads the (missing, so free) table
  // and writes it back.
  const DWORD deadline = GetTickCount() + 60000;
  while (ReadFileBytes(TablePath()).size() != kTable && GetTickCount() < deadline)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath()));
  // Its thread lets go of the lock once the table is written.
  HANDLE freed = EventOnTheFreedLockName();
  EXPECT_NE(nullptr, freed) << "the cancel still holds the lock a minute on, error " << GetLastError();
  if (freed)
    CloseHandle(freed);
}

// A lock that cannot even be made (its name taken by another kind of
// object) is never free: a cancel says so at once instead of leaving a
// thread to wait for it in vain.
TEST_F(Papyra, ACancelWithoutTheLockFailsAtOnce)
{
  HANDLE squatter = EventOnTheFreedLockName();
  ASSERT_NE(nullptr, squatter) << "error " << GetLastError();
  const bool one = CancelVirtualPrint(12345);
  const bool all = CancelAllVirtualPrint();
  CloseHandle(squatter);
  EXPECT_FALSE(one);
  EXPECT_FALSE(all);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str()));
}

// A caller that unloads the library right after a cancel that had to wait
// for a running print: the cancel still happens once the print is over
// (the table is rewritten), and the library goes after it.
TEST_F(Papyra, AWaitingCancelKeepsTheLibraryLoadedUntilItIsDone)
{
  const printtest::Run run = printtest::RunProgram(L"printing_cancel_unload.exe", L"printing_cancel_unload.exe");
  ASSERT_TRUE(printtest::Started(run));
  EXPECT_EQ(0u, run.exitCode);
  EXPECT_EQ("cancel 1\r\nunloaded\r\ntable written\r\n", run.errors);
}

// A print waits for the job table's lock only so long (the export waits
// CPrintLock::kPrintWaitMs; here a fifth of a second): one that did not
// get it says the printer was busy with another print (-3), so that its
// user can be told to try again, rather than that the document cannot be
// printed. A lock that cannot even be made is a failure (-1). Either way
// nothing is printed and nothing touched.
TEST_F(Papyra, APrintThatDoesNotGetTheLockInItsWaitSaysThePrinterIsBusy)
{
  const std::wstring document = TempDocument(L"kiv busy printer.txt", "text");
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  const std::wstring pages = std::wstring(folder) + L"kivprint busy pages";
  for (const bool heldByAnother : {true, false})
  {
    SCOPED_TRACE(heldByAnother ? "held by another print" : "its name taken");
    HANDLE squatter = nullptr;
    CLockHolder holder;
    if (heldByAnother)
    {
      ASSERT_TRUE(holder.Take());
    }
    else
    {
      squatter = EventOnTheFreedLockName();
      ASSERT_NE(nullptr, squatter);
    }
    DWORD ids[20] = {};
    WORD count = 99;
    const int result = papyra::RunPrint(200, reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)), 9,
                                        document.c_str(), pages.c_str(), 3, 100, 900, ids, count);
    holder.Release();
    EXPECT_EQ(heldByAnother ? -3 : -1, result);
    EXPECT_EQ(0, count);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(pages.c_str()));
    EXPECT_EQ(std::wstring(kUserPrinter), DefaultPrinter());
    if (squatter)
      CloseHandle(squatter);
  }
  DeleteFileW(document.c_str());
}

size_t ThreadsOfThisProcess()
{
  size_t count = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId())
      ++count;
  CloseHandle(snapshot);
  return count;
}

// Each import the whiteboard gave up while the printer was busy cancels its
// print: however many such cancels wait for a lock held elsewhere, one
// thread waits for it, and all of them take effect once it is free.
TEST_F(Papyra, CancelsThatFindThePrinterBusyShareOneWaitingThread)
{
  CLockHolder holder;
  ASSERT_TRUE(holder.Take());
  const size_t before = ThreadsOfThisProcess();
  for (DWORD id = 20; id < 25; ++id)
    EXPECT_TRUE(CancelVirtualPrint(id)) << id;
  EXPECT_TRUE(CancelAllVirtualPrint());
  EXPECT_LE(ThreadsOfThisProcess(), before + 1) << "a thread per cancel";
  holder.Release();
  const DWORD deadline = GetTickCount() + 60000;
  while (ReadFileBytes(TablePath()).size() != kTable && GetTickCount() < deadline)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  EXPECT_EQ(std::vector<uint8_t>(kTable, 0), ReadFileBytes(TablePath()));
  HANDLE freed = EventOnTheFreedLockName();
  EXPECT_NE(nullptr, freed) << "the waiting cancel still holds the lock, error " << GetLastError();
  const DWORD gone = GetTickCount() + 60000;
  while (ThreadsOfThisProcess() > before && GetTickCount() < gone)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  EXPECT_LE(ThreadsOfThisProcess(), before) << "the waiting cancel's thread stayed";
  if (freed)
    CloseHandle(freed);
}

// That thread waits for the lock only so long (the export waits
// papyra::kPendingCancelWaitMs; here a fifth of a second): a lock that is
// never let go does not keep it for ever.
TEST_F(Papyra, ACancelWaitingForABusyLockGivesUpInTime)
{
  CLockHolder holder;
  ASSERT_TRUE(holder.Take());
  const size_t before = ThreadsOfThisProcess();
  const DWORD id = 31;
  EXPECT_TRUE(papyra::CancelPrint(200, &id));
  const DWORD deadline = GetTickCount() + 60000;
  while (ThreadsOfThisProcess() > before && GetTickCount() < deadline)
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  EXPECT_EQ(before, ThreadsOfThisProcess()) << "the waiting cancel is still there a minute on";
  holder.Release();
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(TablePath().c_str())) << "a cancel given up writes nothing";
}

TEST_F(Papyra, ALockAbandonedByADeadHolderCountsAsTaken)
{
  std::thread holder([] {
    HANDLE mutex = PrintMutex();
    WaitForSingleObject(mutex, INFINITE);
    // Ends without releasing it, as a crashed print would; the handle
    // stays open so the mutex lives on.
  });
  holder.join();
  EXPECT_TRUE(CancelAllVirtualPrint());
}

TEST_F(Papyra, PrinterSettingsAreStoredAndReadBack)
{
  short orientation = 0, quality = 0, resolution = 0, paper = 0, width = 0, length = 0;
  ASSERT_EQ(1, NorvaSetPrinter(kQueue, DMORIENT_LANDSCAPE, 300, 300));
  ASSERT_EQ(1, NorvaGetPrinter(kQueue, &orientation, &quality, &resolution, &paper, &width, &length));
  EXPECT_EQ(DMORIENT_LANDSCAPE, orientation);
  EXPECT_EQ(300, quality);
  EXPECT_EQ(300, resolution);
  ASSERT_EQ(1, NorvaSetPrinter(kQueue, DMORIENT_PORTRAIT, 150, 150));
  ASSERT_EQ(1, NorvaGetPrinter(kQueue, &orientation, &quality, &resolution, &paper, &width, &length));
  EXPECT_EQ(DMORIENT_PORTRAIT, orientation);
  EXPECT_EQ(150, quality);

  EXPECT_EQ(1, SetPrinterPaper(kQueue, DMPAPER_A4, 2100, 2970, L"A form name far longer than the field takes"));
  ASSERT_EQ(1, NorvaGetPrinter(kQueue, &orientation, &quality, &resolution, &paper, &width, &length));
  EXPECT_EQ(DMPAPER_A4, paper);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(kQueue), &printer, nullptr));
  std::vector<BYTE> info(16384);
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed));
  ClosePrinter(printer);
  const DEVMODEW* mode = reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
  ASSERT_NE(nullptr, mode);
  EXPECT_STREQ(L"A form name far longer than the", mode->dmFormName) << "cut to the field's 31 characters";

  EXPECT_EQ(0, NorvaSetPrinter(L"No Such Printer", 1, 150, 150));
  EXPECT_EQ(0, NorvaGetPrinter(L"No Such Printer", &orientation, &quality, &resolution, &paper, &width, &length));
  EXPECT_EQ(0, SetPrinterPaper(L"No Such Printer", DMPAPER_A4, 0, 0, L"A4"));
}

TEST(PapyraExports, TheTableSizeAndThePlaceholders)
{
  EXPECT_EQ(20u, GetMaxJobInfoSize());
  EXPECT_EQ(42, fnPapyra());
}

}  // namespace
