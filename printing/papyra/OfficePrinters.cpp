// The Office back-ends: Excel, Word and PowerPoint driven through late-bound
// automation (IDispatch by member name), each printing to the default
// printer, which is the virtual printer meanwhile.
#include <ole2.h>
#include <oleauto.h>
#include <tlhelp32.h>

#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "DocumentName.h"
#include "DocumentPrinter.h"
#include "JobMonitor.h"
#include "PyLog.h"
#include "RunningPrints.h"

namespace docprint {

namespace {

enum class Call
{
  Method = DISPATCH_METHOD,
  Get = DISPATCH_PROPERTYGET,
  Put = DISPATCH_PROPERTYPUT,
};

// Arguments are given in reverse order of the member's parameters, as
// IDispatch::Invoke takes them.
HRESULT Automation(Call kind, VARIANT* result, IDispatch* object, const wchar_t* member, int count = 0,
                   VARIANT* arguments = nullptr)
{
  if (!object)
    return E_POINTER;
  DISPID id = 0;
  LPOLESTR name = const_cast<LPOLESTR>(member);
  HRESULT hr = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr))
  {
    PyLogW(L"PYLOG : GetIDsOfNames(%ls) fail 0x%08lx\n", member, static_cast<unsigned long>(hr));
    return hr;
  }
  DISPPARAMS params = {arguments, nullptr, static_cast<UINT>(count), 0};
  DISPID named = DISPID_PROPERTYPUT;
  if (kind == Call::Put)
  {
    params.cNamedArgs = 1;
    params.rgdispidNamedArgs = &named;
  }
  if (result)
    VariantInit(result);
  hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, static_cast<WORD>(kind), &params, result, nullptr,
                      nullptr);
  if (FAILED(hr))
    PyLogW(L"PYLOG : Invoke(%ls) fail 0x%08lx\n", member, static_cast<unsigned long>(hr));
  return hr;
}

VARIANT Int(long value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT Bool(bool value)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT Missing()
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// A VARIANT owned by a scope.
struct Var
{
  VARIANT v;
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;
  VARIANT* operator&() { return &v; }
  IDispatch* Object() const { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
  // Numbers given as text are read without the user's locale, in which
  // "." may group thousands.
  long Long() const
  {
    VARIANT copy;
    VariantInit(&copy);
    long value = 0;
    if (SUCCEEDED(VariantChangeTypeEx(&copy, const_cast<VARIANT*>(&v), LOCALE_INVARIANT, 0, VT_R8)))
      value = static_cast<long>(copy.dblVal);
    VariantClear(&copy);
    return value;
  }
  // The leading integer of a text such as a version ("11.0.8173" is 11).
  long LeadingInteger() const
  {
    if (v.vt != VT_BSTR)
      return Long();
    return v.bstrVal ? std::wcstol(v.bstrVal, nullptr, 10) : 0;
  }
};

HRESULT Get(IDispatch* object, const wchar_t* member, Var& result)
{
  return Automation(Call::Get, &result, object, member);
}

HRESULT Put(IDispatch* object, const wchar_t* member, VARIANT value)
{
  return Automation(Call::Put, nullptr, object, member, 1, &value);
}

// Opens a document read-only with its collection's `Open` (the second
// parameter omitted).
HRESULT OpenReadOnly(IDispatch* collection, const wchar_t* path, Var& document)
{
  VARIANT args[3];
  args[0] = Bool(true);
  args[1] = Missing();
  args[2].vt = VT_BSTR;
  args[2].bstrVal = SysAllocString(path);
  const HRESULT hr = Automation(Call::Method, &document, collection, L"Open", 3, args);
  SysFreeString(args[2].bstrVal);
  return hr;
}

// The running processes of a program, by its file name.
std::set<DWORD> ProcessesNamed(const std::wstring& program)
{
  std::set<DWORD> ids;
  if (program.empty())
    return ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (lstrcmpiW(entry.szExeFile, program.c_str()) == 0)
      ids.insert(entry.th32ProcessID);
  CloseHandle(snapshot);
  return ids;
}

// COM for the calling thread and one Office application, quit and released
// with the scope. A program that was running before the print is left
// running: the print only releases it.
class COfficeApp
{
public:
  // `attachToRunning`: the program runs once per session, so that creating
  // it attaches to the one the user may have open.
  COfficeApp(const wchar_t* progId, bool attachToRunning)
  {
    m_com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
      return;
    IUnknown* running = nullptr;
    if (attachToRunning && SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running)
    {
      running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_app));
      running->Release();
      m_leaveRunning = m_app != nullptr;
    }
    if (!m_app)
    {
      // The instance this creation starts, if it starts one, is the
      // print's own: a cancel may end it (one that stops at a question
      // would hold the print for good). One already running is not.
      const std::wstring program = ServerProgram(clsid);
      const std::set<DWORD> before = ProcessesNamed(program);
      CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&m_app));
      if (m_app)
        for (DWORD id : ProcessesNamed(program))
          if (!before.count(id))
          {
            m_started.push_back(id);
            papyra::NoteStartedProgram(id);
          }
    }
  }
  ~COfficeApp()
  {
    if (m_app)
    {
      if (!m_leaveRunning)
      {
        VARIANT save = Int(0);
        Automation(Call::Method, nullptr, m_app, L"Quit", m_quitWithoutSaving ? 1 : 0, &save);
      }
      m_app->Release();
    }
    for (DWORD id : m_started)
      papyra::ForgetStartedProgram(id);
    if (m_com)
      CoUninitialize();
  }
  COfficeApp(const COfficeApp&) = delete;
  COfficeApp& operator=(const COfficeApp&) = delete;
  IDispatch* Get() const { return m_app; }
  // Quit with SaveChanges 0 (the word processor asks otherwise).
  void QuitWithoutSaving() { m_quitWithoutSaving = true; }
  // The program is someone's own (it shows itself or holds their
  // documents): quitting it would close their work.
  void LeaveRunning() { m_leaveRunning = true; }
  bool LeavesRunning() const { return m_leaveRunning; }

private:
  // The file name of the program an automation server of that class runs
  // (its LocalServer32 command); empty when unknown.
  static std::wstring ServerProgram(const CLSID& clsid)
  {
    wchar_t guid[64] = {};
    wchar_t command[1024] = {};
    DWORD size = sizeof(command) - sizeof(wchar_t);
    if (!StringFromGUID2(clsid, guid, 64) ||
        RegGetValueW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + guid + L"\\LocalServer32").c_str(), nullptr,
                     RRF_RT_REG_SZ, nullptr, command, &size) != ERROR_SUCCESS)
      return std::wstring();
    std::wstring path = command;
    if (!path.empty() && path[0] == L'"')
      path = path.substr(1, path.find(L'"', 1) - 1);
    else
    {
      // Unquoted, the path may hold spaces: it ends with the program's
      // ".exe", else at the first space.
      std::wstring lower = path;
      for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
      const size_t exe = lower.find(L".exe");
      path = exe != std::wstring::npos ? path.substr(0, exe + 4) : path.substr(0, path.find(L' '));
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
  }

  std::vector<DWORD> m_started;
  bool m_quitWithoutSaving = false;
  bool m_leaveRunning = false;
  bool m_com = false;
  IDispatch* m_app = nullptr;
};

std::wstring Title(const wchar_t* path, bool replaceBrackets)
{
  const std::u16string title = docname::Title(std::u16string(reinterpret_cast<const char16_t*>(path)), replaceBrackets);
  return std::wstring(title.begin(), title.end());
}

std::set<DWORD> PowerPointProcesses()
{
  return ProcessesNamed(L"POWERPNT.EXE");
}

BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM argument)
{
  auto* found = reinterpret_cast<std::pair<DWORD, bool>*>(argument);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == found->first && IsWindowVisible(window))
  {
    found->second = true;
    return FALSE;
  }
  return TRUE;
}

// Ends the presentation programs this print started that are left without
// a window; the user's own PowerPoint is never touched.
void KillPowerPointProcesses(const std::set<DWORD>& before)
{
  for (DWORD id : PowerPointProcesses())
  {
    if (before.count(id))
      continue;
    std::pair<DWORD, bool> found(id, false);
    EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&found));
    if (found.second)
      continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
    if (process)
    {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
  }
}

// One job through the monitor: `print` spools it.
template <typename PrintOne>
PrintOutcome PrintOneJob(const std::wstring& title, PrintOne print)
{
  PrintOutcome outcome;
  CJobMonitor monitor(title, 1, "PYLOG : ");
  if (!monitor.Start())
  {
    PyLog("PYLOG : Start monitor fail!\n");
    return outcome;
  }
  if (FAILED(print()))
  {
    monitor.Finish();
    return outcome;
  }
  const bool spooled = monitor.WaitJob();
  outcome.jobIds = monitor.Finish();
  outcome.result = spooled ? kPrinted : kCancelled;
  return outcome;
}

// Decided again just before the quit: a document the user opened while the
// print ran went to this instance (it shows itself then), and a quit with
// alerts off would close it unsaved. Such an instance is left running,
// its alerts on again. `ownStillOpen`: documents of the print's own that
// it could not close.
void LeaveRunningIfInUse(COfficeApp& app, IDispatch* documents, long ownStillOpen, VARIANT alertsOn)
{
  if (!app.Get() || app.LeavesRunning())
    return;
  Var shown, open;
  if ((SUCCEEDED(Get(app.Get(), L"Visible", shown)) && shown.Long() != 0) ||
      (documents && SUCCEEDED(Get(documents, L"Count", open)) && open.Long() > ownStillOpen))
  {
    PyLog("PYLOG : The program is in use, left running\n");
    app.LeaveRunning();
    if (FAILED(Put(app.Get(), L"DisplayAlerts", alertsOn)))
      PyLog("PYLOG : Set alerts back fail!\n");
  }
}

}  // namespace

PrintOutcome PrintWordDocument(const wchar_t* path, size_t freeRecords)
{
  PrintOutcome outcome;
  COfficeApp word(L"Word.Application", false);
  if (!word.Get())
  {
    PyLog("PYLOG : Get word fail!\n");
    return outcome;
  }
  word.QuitWithoutSaving();
  Var version, documents, document;
  if (FAILED(Get(word.Get(), L"Version", version)) || FAILED(Put(word.Get(), L"Visible", Bool(false))))
  {
    PyLog("PYLOG : Open word fail!\n");
    return outcome;
  }
  // Hidden, a question would wait for an answer nobody can give.
  if (FAILED(Put(word.Get(), L"DisplayAlerts", Int(0))))
    PyLog("PYLOG : Set word alerts fail!\n");
  if (FAILED(Get(word.Get(), L"Documents", documents)) || FAILED(OpenReadOnly(documents.Object(), path, document)) ||
      !document.Object())
  {
    PyLog("PYLOG : Open word fail!\n");
    return outcome;
  }
  if (freeRecords == 0)
  {
    PyLog("PYLOG : Lack resouce!\n");
    outcome.result = kLackRecords;
  }
  else
  {
    const std::wstring title = Title(path, version.LeadingInteger() < 14);
    PyLogW(L"PYLOG: Get word name is %ls.\n", title.c_str());
    outcome = PrintOneJob(title, [&] { return Automation(Call::Method, nullptr, document.Object(), L"PrintOut"); });
    if (outcome.result == kFailed)
      PyLog("PYLOG : Print doc fail!\n");
  }
  // Close(SaveChanges wdDoNotSaveChanges): only the print's own document.
  VARIANT dontSave = Int(0);
  const bool closed =
      !document.Object() || SUCCEEDED(Automation(Call::Method, nullptr, document.Object(), L"Close", 1, &dontSave));
  LeaveRunningIfInUse(word, documents.Object(), closed ? 0 : 1, Int(-1));   // wdAlertsAll
  PyLog("PYLOG : Print word end.\n");
  return outcome;
}

PrintOutcome PrintPresentation(const wchar_t* path, size_t freeRecords)
{
  PrintOutcome outcome;
  const std::set<DWORD> before = PowerPointProcesses();
  bool leftRunning = false;
  {
    COfficeApp powerPoint(L"PowerPoint.Application", true);
    Var visible, presentations, before, presentation, slides, count;
    // One the user started shows itself, or holds the user's presentations.
    if (powerPoint.Get() && SUCCEEDED(Get(powerPoint.Get(), L"Visible", visible)) && visible.Long() != 0)
      powerPoint.LeaveRunning();
    // A hidden window: the presentation opens without one (WithWindow 0).
    // Open(FileName, ReadOnly -1, Untitled 0, WithWindow 0), reversed.
    VARIANT args[4] = {Int(0), Int(0), Int(-1), {}};
    args[3].vt = VT_BSTR;
    args[3].bstrVal = SysAllocString(path);
    bool opened = powerPoint.Get() && SUCCEEDED(Get(powerPoint.Get(), L"Presentations", presentations));
    if (opened && SUCCEEDED(Get(presentations.Object(), L"Count", before)) && before.Long() > 0)
      powerPoint.LeaveRunning();
    opened = opened && SUCCEEDED(Automation(Call::Method, &presentation, presentations.Object(), L"Open", 4, args)) &&
             presentation.Object();
    SysFreeString(args[3].bstrVal);
    if (!opened || FAILED(Get(presentation.Object(), L"Slides", slides)) ||
        FAILED(Get(slides.Object(), L"Count", count)))
    {
      PyLog("PYLOG : Open ppt fail!\n");
    }
    else if (count.Long() == 0)
    {
      outcome.result = kNothingToPrint;
    }
    else if (freeRecords == 0)
    {
      outcome.result = kLackRecords;
    }
    else
    {
      outcome = PrintOneJob(Title(path, false),
                            [&] { return Automation(Call::Method, nullptr, presentation.Object(), L"PrintOut"); });
      if (outcome.result == kFailed)
        PyLog("PYLOG : Print ppt fail!\n");
    }
    const bool closed =
        !presentation.Object() || SUCCEEDED(Automation(Call::Method, nullptr, presentation.Object(), L"Close"));
    // Decided again at the quit: a presentation the user opened meanwhile
    // went to this program (it runs once per session) and would close
    // with it. One the print could not close is its own.
    Var shown, left;
    if (powerPoint.Get() && !powerPoint.LeavesRunning() &&
        ((SUCCEEDED(Get(powerPoint.Get(), L"Visible", shown)) && shown.Long() != 0) ||
         (SUCCEEDED(Get(presentations.Object(), L"Count", left)) && left.Long() > (closed ? 0 : 1))))
    {
      PyLog("PYLOG : PowerPoint is in use, left running\n");
      powerPoint.LeaveRunning();
    }
    leftRunning = powerPoint.LeavesRunning();
    PyLog("PYLOG : Print ppt end.\n");
  }
  // A program left running for its user is not a stray one.
  if (!leftRunning)
    KillPowerPointProcesses(before);
  return outcome;
}

namespace {

// Whether a sheet has anything to print: a used range beyond the cell A1,
// a value in A1, or a shape (a picture alone makes an empty used range).
bool SheetHasContent(IDispatch* sheet)
{
  Var used, rows, columns, firstRow, firstColumn, rowCount, columnCount;
  if (FAILED(Get(sheet, L"UsedRange", used)) || FAILED(Get(used.Object(), L"Rows", rows)) ||
      FAILED(Get(used.Object(), L"Columns", columns)) || FAILED(Get(rows.Object(), L"Row", firstRow)) ||
      FAILED(Get(columns.Object(), L"Column", firstColumn)))
    return false;
  if (firstRow.Long() > 1 || firstColumn.Long() > 1)
    return true;
  if (FAILED(Get(rows.Object(), L"Count", rowCount)) || FAILED(Get(columns.Object(), L"Count", columnCount)))
    return false;
  if (rowCount.Long() > 1 || columnCount.Long() > 1)
    return true;
  Var cell, value;
  VARIANT at[2] = {Int(1), Int(1)};
  if (SUCCEEDED(Automation(Call::Get, &cell, used.Object(), L"Item", 2, at)) &&
      SUCCEEDED(Get(cell.Object(), L"Value", value)) && value.v.vt != VT_EMPTY &&
      !(value.v.vt == VT_BSTR && SysStringLen(value.v.bstrVal) == 0))
    return true;
  Var shapes, shapeCount;
  return SUCCEEDED(Get(sheet, L"Shapes", shapes)) && SUCCEEDED(Get(shapes.Object(), L"Count", shapeCount)) &&
         shapeCount.Long() > 0;
}

// The sheets to print, in order, as automation objects the caller releases.
std::vector<IDispatch*> SheetsToPrint(IDispatch* excel, IDispatch* worksheets)
{
  std::vector<IDispatch*> sheets;
  Var count;
  if (FAILED(Get(worksheets, L"Count", count)))
    return sheets;
  for (long i = 1; i <= count.Long(); ++i)
  {
    Var sheet, pages, visible;
    VARIANT index = Int(i);
    if (FAILED(Automation(Call::Get, &sheet, worksheets, L"Item", 1, &index)) || !sheet.Object())
      continue;
    Automation(Call::Method, nullptr, sheet.Object(), L"Activate");
    VARIANT macro;
    macro.vt = VT_BSTR;
    macro.bstrVal = SysAllocString(L"Get.Document(50)");
    Automation(Call::Method, &pages, excel, L"ExecuteExcel4Macro", 1, &macro);
    SysFreeString(macro.bstrVal);
    if (FAILED(Get(sheet.Object(), L"Visible", visible)) || visible.Long() != -1)
      continue;
    if (pages.Long() > 0 || SheetHasContent(sheet.Object()))
    {
      sheet.Object()->AddRef();
      sheets.push_back(sheet.Object());
    }
  }
  return sheets;
}

}  // namespace

PrintOutcome PrintWorkbook(const wchar_t* path, size_t freeRecords)
{
  PrintOutcome outcome;
  COfficeApp excel(L"Excel.Application", false);
  if (!excel.Get())
  {
    PyLog("PYLOG : Get excel fail!\n");
    return outcome;
  }
  if (FAILED(Put(excel.Get(), L"Visible", Bool(false))))
    PyLog("PYLOG : Set excel invisible fail!\n");
  // Hidden, a question would wait for an answer nobody can give.
  if (FAILED(Put(excel.Get(), L"DisplayAlerts", Bool(false))))
    PyLog("PYLOG : Set excel alerts fail!\n");
  Var workbooks, workbook, active, worksheets;
  if (FAILED(Get(excel.Get(), L"Workbooks", workbooks)) ||
      FAILED(OpenReadOnly(workbooks.Object(), path, workbook)) || !workbook.Object() ||
      FAILED(Get(workbook.Object(), L"Worksheets", worksheets)))
  {
    PyLog("PYLOG : Open excel fail!\n");
    if (workbook.Object())
    {
      VARIANT save = Bool(false);
      Automation(Call::Method, nullptr, workbook.Object(), L"Close", 1, &save);
    }
    // Workbooks.Close closes every workbook of the instance, the user's too.
    LeaveRunningIfInUse(excel, workbooks.Object(), 0, Bool(true));
    if (workbooks.Object() && !excel.LeavesRunning())
      Automation(Call::Method, nullptr, workbooks.Object(), L"Close");
    return outcome;
  }
  Get(workbook.Object(), L"ActiveSheet", active);
  std::vector<IDispatch*> sheets = SheetsToPrint(excel.Get(), worksheets.Object());
  if (active.Object() && FAILED(Automation(Call::Method, nullptr, active.Object(), L"Activate")))
    PyLog("PYLOG : Activate sheet fail!\n");

  if (sheets.empty())
    outcome.result = kNothingToPrint;
  else if (sheets.size() > freeRecords)
    outcome.result = kLackRecords;
  else
  {
    CJobMonitor monitor(Title(path, false), sheets.size(), "PrinterMonitorThread+++++++>: ");
    if (!monitor.Start())
      PyLog("PYLOG : Start monitor fail!\n");
    else
    {
      outcome.result = kPrinted;
      for (IDispatch* sheet : sheets)
      {
        if (FAILED(Automation(Call::Method, nullptr, sheet, L"PrintOut")))
        {
          PyLog("PYLOG : Print excel sheet fail!\n");
          outcome.result = kFailed;
          break;
        }
        if (!monitor.WaitJob())
        {
          outcome.result = kCancelled;
          break;
        }
      }
      outcome.jobIds = monitor.Finish();
    }
  }
  for (IDispatch* sheet : sheets)
    sheet->Release();
  VARIANT save = Bool(false);
  const bool closed = SUCCEEDED(Automation(Call::Method, nullptr, workbook.Object(), L"Close", 1, &save));
  // Workbooks.Close closes every workbook of the instance, the user's too.
  LeaveRunningIfInUse(excel, workbooks.Object(), closed ? 0 : 1, Bool(true));
  if (!excel.LeavesRunning())
    Automation(Call::Method, nullptr, workbooks.Object(), L"Close");
  PyLog("PYLOG : Print excel end.\n");
  return outcome;
}

}  // namespace docprint

