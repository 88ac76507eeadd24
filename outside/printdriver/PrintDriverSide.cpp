// KIVPrintDriverSide.exe: the virtual printer's driver side for one spooled
// job ("<spooler job id> <pages> [<cancel event>]"). Under the job table's
// lock it finds the job's record; it announces the job, renders each page
// to a JPEG in the record's save folder and announces it, and announces
// the end, running KIVPrinterAgent for each event in order; then it frees
// the record. The spooler sets the named cancel event when the job is
// deleted: the driver side then stops before the next page and announces
// the cancel. Exit codes: 0 done, 1 bad command line, 2 no record for the
// job, 3 a page could not be written, 4 the table could not be read or
// written, 5 the job was cancelled, 6 every page was written but the agent
// could not be started for an event (or did not end well), so the window
// missed it.
#include <windows.h>
#include <gdiplus.h>

#include <cwchar>
#include <string>
#include <vector>

#include "DriverJob.h"
#include "JobTableFile.h"
#include "StartProgram.h"

namespace {

// A 150 dpi A4 page, as the whiteboard configures the printer.
const int kPageWidth = 1240;
const int kPageHeight = 1754;

// A page finds the driver side while the print that spooled it may still
// hold the lock, waiting for the spooler to report the job.
const DWORD kLockWaitMs = 10 * 60 * 1000;

bool ReadNumber(const wchar_t* text, unsigned long max, uint32_t* value)
{
  wchar_t* end = nullptr;
  const unsigned long number = std::wcstoul(text, &end, 10);
  if (!*text || *end || text[0] == L'-' || number > max)
    return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

std::wstring Wide(const std::u16string& text)
{
  return std::wstring(text.begin(), text.end());
}

bool FindEncoder(const wchar_t* mime, CLSID* clsid)
{
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
    return false;
  std::vector<BYTE> buffer(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
    return false;
  for (UINT i = 0; i < count; ++i)
    if (lstrcmpW(encoders[i].MimeType, mime) == 0)
    {
      *clsid = encoders[i].Clsid;
      return true;
    }
  return false;
}

// One page: white, a frame, the document's name and the page's number.
// The Win32 error on failure, else 0.
int32_t RenderPage(const std::wstring& path, const std::wstring& document, uint32_t page, uint32_t pages)
{
  CLSID jpeg;
  if (!FindEncoder(L"image/jpeg", &jpeg))
    return ERROR_NOT_SUPPORTED;
  Gdiplus::Bitmap bitmap(kPageWidth, kPageHeight, PixelFormat24bppRGB);
  Gdiplus::Graphics graphics(&bitmap);
  graphics.Clear(Gdiplus::Color(255, 255, 255));
  Gdiplus::Pen frame(Gdiplus::Color(0, 0, 0), 4);
  graphics.DrawRectangle(&frame, 60, 60, kPageWidth - 120, kPageHeight - 120);
  Gdiplus::SolidBrush ink(Gdiplus::Color(0, 0, 0));
  Gdiplus::Font font(L"Arial", 36);
  const std::wstring text = document + L"  " + std::to_wstring(page) + L" / " + std::to_wstring(pages);
  graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, Gdiplus::PointF(100, 100), &ink);
  Gdiplus::EncoderParameters parameters;
  ULONG quality = 100;
  parameters.Count = 1;
  parameters.Parameter[0].Guid = Gdiplus::EncoderQuality;
  parameters.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  parameters.Parameter[0].NumberOfValues = 1;
  parameters.Parameter[0].Value = &quality;
  const Gdiplus::Status status = bitmap.Save(path.c_str(), &jpeg, &parameters);
  if (status == Gdiplus::Ok)
    return 0;
  const DWORD error = GetLastError();
  return error ? static_cast<int32_t>(error) : ERROR_WRITE_FAULT;
}

std::wstring ProgramFolder()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Runs the agent for one event and waits for it, so events arrive in order.
// False when the event did not reach the agent's post: the agent could not
// be started, did not end or ended with an error.
bool RunAgent(uint32_t window, const driverside::AgentEvent& event)
{
  // The record holds the window's 32-bit value; handles are sign-extended.
  const long long handle = static_cast<int32_t>(window);
  std::wstring line = std::to_wstring(handle) + L" " + std::to_wstring(event.index) + L" " +
                      std::to_wstring(static_cast<int32_t>(event.wParam)) + L" " + std::to_wstring(event.lParam);
  const std::wstring agent = ProgramFolder() + L"KIVPrinterAgent.exe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!kivproc::StartProgram(agent.c_str(), &line[0], CREATE_NO_WINDOW, &startup, &process))
    return false;
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.hProcess, &code))
    code = STILL_ACTIVE;
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code == 0;
}

// The index of the job's taken record, or -1.
int FindRecord(const CJobTable& table, uint32_t jobId)
{
  for (size_t i = 0; i < CJobTable::kRecords; ++i)
    if (!table.Record(i).IsFree() && table.Record(i).jobId == jobId)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
  uint32_t jobId = 0, pages = 0;
  if ((argc != 3 && argc != 4) || !ReadNumber(argv[1], 0xFFFFFFFFul, &jobId) ||
      !ReadNumber(argv[2], driverside::kMaxPages, &pages) || pages == 0)
    return 1;
  HANDLE cancel = nullptr;
  if (argc == 4 && !(cancel = OpenEventW(SYNCHRONIZE, FALSE, argv[3])))
    return 1;
  const auto cancelled = [cancel] { return cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0; };
  const std::wstring path = jobtablefile::Path();
  const JobTableLayout layout = jobtablefile::NativeLayout();
  PrintJobRecord record;
  {
    CPrintLock lock(kLockWaitMs);
    CJobTable table;
    if (!lock.Held() || path.empty() || !jobtablefile::Read(path, layout, &table))
      return 4;
    const int index = FindRecord(table, jobId);
    if (index < 0)
      return 2;
    record = table.Record(static_cast<size_t>(index));
  }

  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
    return 3;
  bool delivered = true;
  for (const driverside::AgentEvent& event : driverside::StartEvents(record.printId, jobId, pages))
    delivered = RunAgent(record.window, event) && delivered;
  uint32_t written = 0;
  int32_t error = 0;
  bool stopped = false;
  const std::wstring document = Wide(record.documentName);
  for (; written < pages; ++written)
  {
    if ((stopped = cancelled()))
      break;
    const std::wstring file = Wide(driverside::PageFile(record.saveFolder, jobId, written));
    error = RenderPage(file, document, written + 1, pages);
    if (error)
      break;
    delivered = RunAgent(record.window, driverside::PageEvent(record.printId, written + 1)) && delivered;
  }
  Gdiplus::GdiplusShutdown(token);
  stopped = stopped || cancelled();
  delivered = RunAgent(record.window, driverside::EndEvent(record.printId, jobId, pages, written, error, stopped)) &&
              delivered;
  if (cancel)
    CloseHandle(cancel);

  // The job is done: its record is free for the next print.
  CPrintLock lock(kLockWaitMs);
  CJobTable table;
  if (!lock.Held() || !jobtablefile::Read(path, layout, &table))
    return 4;
  const int index = FindRecord(table, jobId);
  if (index >= 0 && table.Record(static_cast<size_t>(index)).ownerProcess == record.ownerProcess &&
      table.Record(static_cast<size_t>(index)).printId == record.printId)
  {
    table.Record(static_cast<size_t>(index)).ownerProcess = 0;
    if (!jobtablefile::Write(path, layout, table))
      return 4;
  }
  return stopped ? 5 : written < pages ? 3 : delivered ? 0 : 6;
}
