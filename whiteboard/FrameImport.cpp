// CMainFrame's import of pictures and documents as boards of page images.
//
// A picture is copied (JPEG) or converted (BMP) into the creator's folder
// at once. A document goes to the virtual printer: the wait dialog runs
// modally, a worker thread hands the document to the printer's front end,
// and the printer's agent posts the registered progress messages to this
// window, with the print id as wParam. Only the running print's messages
// are acted on; when a job has finished, its page images are copied to the
// creator's folder and become a board.
//
// The worker touches no window: it posts its result back, and the window
// thread alone updates the wait dialog.
#include "MainFrame.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <thread>

#include "MyTabView.h"
#include "ScreenCapture.h"
#include "resource.h"

namespace {

// The frame's own result when the virtual printer could not be set up.
constexpr int kPrinterNotSet = 0x7FFF0001;
// The front end's result when another print held the virtual printer for
// all the time the front end waits for it: nothing was printed, and a
// later try may well go through.
constexpr int kPrinterBusy = -3;
constexpr UINT kMaxPictureSide = 5000;
// How long the client's leaving waits for a cancelled print to put the
// user's default printer back and end what it started.
constexpr DWORD kEndImportWaitMs = 15000;

void Notice(HWND owner, const wchar_t* text)
{
  AfxShowMessageBox(owner, text, L"提示", MB_OK | MB_ICONINFORMATION);
}

std::wstring Widen(const std::string& text)
{
  std::wstring wide(text.size(), L'\0');
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &wide[0], int(wide.size()));
  wide.resize(size_t(std::max(0, n)));
  return wide;
}

void DebugLine(const wchar_t* format, WPARAM printId, LPARAM value)
{
  wchar_t line[256];
  std::swprintf(line, 256, format, int(printId), int(value));
  ::OutputDebugStringW(line);
}

// The debugger lines of the progress messages, by index.
const wchar_t* const kDebugTexts[plax::kPrintMessageCount] = {
  L"收到消息：USER_JOB_ID_MSG，打印文档ID为 [ %d ],打印任务ID为 [ %d ]\n",
  L"收到消息：USER_TOTAL_PAGES_MSG，打印文档ID为 [ %d ],打印总页数为 [ %d ]\n",
  L"收到消息：USER_JOB_ID_MSG，打印文档ID为 [ %d ],已打印页数为 [ %d ]\n",
  L"收到消息：USER_JOB_ID_MSG，打印文档ID为 [ %d ],硬盘空间不足 [ %d ]\n",
  L"收到消息：USER_JOB_ID_MSG，打印文档ID为 [ %d ],用户取消打印任务 [ %d ]\n",
  L"收到消息：USER_JOB_ID_MSG，打印文档ID为 [ %d ],用户暂停打印任务 [ %d ]\n",
  L"收到消息：USER_PRINT_FAILED_MSG，打印文档ID为 [ %d ],打印失败 [ %d ]\n",
  L"收到消息：USER_PRINT_FINISHED_MSG，打印文档ID为 [ %d ],打印完毕，共打印 [ %d ]\n",
};

} // namespace

UINT CMainFrame::PrintMessageId(int index)
{
  static const struct Ids {
    UINT id[plax::kPrintMessageCount];
    Ids()
    {
      for (int i = 0; i < plax::kPrintMessageCount; ++i)
        id[i] = ::RegisterWindowMessageW(plax::kPrintMessageNames[i]);
    }
  } ids;
  return index >= 0 && index < plax::kPrintMessageCount ? ids.id[index] : 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_PLAX_END_IMPORT)
    return EndImport(kEndImportWaitMs) ? 1 : 0;
  if (message >= 0xC000)
    for (int i = 0; i < plax::kPrintMessageCount; ++i)
      if (message == PrintMessageId(i)) {
        OnPrintMessage(i, wParam, lParam);
        break;
      }
  return CFrameWndEx::WindowProc(message, wParam, lParam);
}

std::wstring CMainFrame::CreatorFolder() const
{
  return Widen(m_printFolder) + L"\\" + std::to_wstring(m_localId & 0xFFFF);
}

void CMainFrame::OnSharePicture()
{
  if (!m_operateRight) {
    Notice(m_hWnd, L"您没有数据操作权!");
    return;
  }
  if (!m_tabView || m_tabView->NextBoardNumber() == 0xFFFFFFFF) {
    Notice(m_hWnd, L"系统还没有完成初始化工作,请稍后再试!");
    return;
  }
  if (m_printing)
    return;  // one import at a time
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING,
                     L"文档或图片(*.doc;*.docx;*.xls;*.xlsx;*.ppt;*.pptx;*.txt;*.jpg;*.bmp)|"
                     L"*.doc;*.docx;*.xls;*.xlsx;*.ppt;*.pptx;*.txt;*.jpg;*.bmp|",
                     this);
  if (dialog.DoModal() != IDOK)
    return;
  // The right may have gone while the dialog was open.
  if (!m_operateRight) {
    Notice(m_hWnd, L"您没有数据操作权!");
    return;
  }
  const std::wstring path = dialog.GetPathName().GetString();
  const std::wstring name = dialog.GetFileName().GetString();
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Notice(m_hWnd, L"文档打印失败,请确保文档没有被其它程序占用!");
    return;
  }
  LARGE_INTEGER size = {};
  const BOOL sized = ::GetFileSizeEx(file, &size);
  ::CloseHandle(file);
  if (!sized || size.QuadPart == 0) {
    Notice(m_hWnd, L"不能共享空文档");
    return;
  }
  std::wstring extension = dialog.GetFileExt().GetString();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return wchar_t(std::towlower(c)); });
  if (extension == L"jpg")
    ImportPicture(path, name, true);
  else if (extension == L"bmp")
    ImportPicture(path, name, false);
  else
    ImportDocument(path, name);
}

void CMainFrame::ImportPicture(const std::wstring& path, const std::wstring& name, bool jpeg)
{
  const uint32_t n = m_tabView->NextBoardNumber();
  if (n == 0xFFFFFFFF)
    return;
  const std::wstring folder = CreatorFolder();
  const std::wstring target = folder + L"\\" + Widen(plax::PageImageName(n, 0));
  CreateDirectories(folder);
  bool written = false;
  {
    Gdiplus::Bitmap picture(path.c_str());
    const UINT width = picture.GetLastStatus() == Gdiplus::Ok ? picture.GetWidth() : 0;
    const UINT height = picture.GetLastStatus() == Gdiplus::Ok ? picture.GetHeight() : 0;
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
      wchar_t text[128];
      std::swprintf(text, 128, L"图片尺寸超出系统支持范围，共享失败！本系统最大支持图片尺寸为%dx%d",
                    int(kMaxPictureSide), int(kMaxPictureSide));
      Notice(m_hWnd, text);
      return;
    }
    if (!jpeg)
      written = SaveImageAsJpeg(picture, target);
  }
  // A JPEG travels as it is (the picture no longer holds the file).
  if (jpeg)
    written = ::CopyFileW(path.c_str(), target.c_str(), FALSE) != FALSE;
  if (!written)
    return;
  const uint32_t id = (m_localId & 0xFFFF) << 16 | n;
  if (m_tabView->AddBoardTab(id, name.c_str(), 1, 1, true))
    m_tabView->SwitchTo(id, 0, true);
}

void CMainFrame::ImportDocument(const std::wstring& path, const std::wstring& name)
{
  m_documentPath = path;
  m_documentName = name;
  m_aborted = false;
  m_totalPages = 0;
  m_spoolerJobId = 0;
  m_finishedJobs = 0;
  m_jobCount = std::make_shared<std::atomic<uint32_t>>(0xFFFFFFFF);  // until the worker knows it
  // The new print's id holds from here: word of an earlier print that the
  // dialog's loop handles before this print starts is not taken for it.
  ++m_printId;
  m_printing = true;
  // The dialog posts WM_PLAX_START_PRINT once it is up.
  m_waitDlg.DoModal();
  m_printing = false;
  // Whatever the print left behind goes, finished or not.
  if (m_frontEnd.cancelVirtualPrint)
    m_frontEnd.cancelVirtualPrint(m_printId);
}

LRESULT CMainFrame::OnStartPrint(WPARAM, LPARAM)
{
  if (!m_printing)
    return 0;
  const std::wstring output = Widen(m_printFolder) + L"\\temp\\";
  // The worker holds copies of all it uses and tells its end by a posted
  // message, so nothing here waits for it (but the module's going).
  {
    std::lock_guard<std::mutex> hold(m_workers->lock);
    m_workers->printIds.push_back(m_printId);
  }
  m_waitDlg.NoteProgress();
  std::thread(&CMainFrame::PrintWorker, m_hWnd, m_frontEnd, m_printId, m_documentPath, CreatorFolder(), output,
              m_jobCount, m_workers)
    .detach();
  return 0;
}

bool CMainFrame::EndImport(DWORD waitMs)
{
  std::vector<uint32_t> running;
  {
    std::lock_guard<std::mutex> hold(m_workers->lock);
    running = m_workers->printIds;
  }
  if (running.empty())
    return true;
  // The front end stops a print of this process at once and puts back what
  // it changed (the default printer, the programs it started, its jobs).
  if (m_frontEnd.cancelVirtualPrint)
    for (uint32_t printId : running)
      m_frontEnd.cancelVirtualPrint(printId);
  std::unique_lock<std::mutex> hold(m_workers->lock);
  const bool ended = m_workers->changed.wait_for(hold, std::chrono::milliseconds(waitMs),
                                                 [&] { return m_workers->printIds.empty(); });
  if (!ended)
    ::OutputDebugStringW(L"PLAX : a cancelled print is still running as the whiteboard goes\n");
  return ended;
}

// The print worker's thread.
void CMainFrame::PrintWorker(HWND frame, PrintFrontEnd frontEnd, uint32_t printId, std::wstring document,
                             std::wstring creatorFolder, std::wstring outputFolder, JobCount jobCount,
                             std::shared_ptr<ImportWorkers> workers)
{
  // Out of the front end, whichever way.
  struct Out {
    ImportWorkers& workers;
    uint32_t printId;
    ~Out()
    {
      std::lock_guard<std::mutex> hold(workers.lock);
      auto& ids = workers.printIds;
      ids.erase(std::find(ids.begin(), ids.end(), printId));
      workers.changed.notify_all();
    }
  } out{*workers, printId};
  const unsigned capacity = frontEnd.getMaxJobInfoSize();
  WORD count = WORD(std::min(capacity, 0xFFFFu));
  *jobCount = count;
  std::vector<DWORD> ids(std::max<size_t>(count, 1));
  int result = kPrinterNotSet;
  if (frontEnd.setPrinter(kVirtualPrinter, 1, 150, 150)) {
    CreateDirectories(creatorFolder);
    CreateDirectories(outputFolder);
    result = frontEnd.runVirtualPrint(frame, printId, document.c_str(), outputFolder.c_str(), 3, 100, 900,
                                      ids.data(), count);
    if (result == 0)
      *jobCount = std::min<uint32_t>(count, uint32_t(ids.size()));
  }
  ::PostMessageW(frame, WM_PLAX_PRINT_DONE, printId, LPARAM(result));
}

LRESULT CMainFrame::OnPrintDone(WPARAM printId, LPARAM result)
{
  if (!m_printing || uint32_t(printId) != m_printId)
    return 0;
  const int code = int(result);
  if (code == kPrinterNotSet)
    ShowPrintState(L"文档打印失败,无法配置虚拟打印机!", true);
  else if (code == 2)
    ShowPrintState(L"很抱歉,无法打印空文档!", true);
  else if (code == kPrinterBusy)
    ShowPrintState(L"很抱歉,虚拟打印机正忙于其它文档的打印,请稍后再试!", true);
  else if (code != 0)
    ShowPrintState(L"很抱歉,系统无法打印此文档!", true);
  else {
    ShowPrintState(nullptr, true);
    // Every job may have finished before the front end returned.
    if (m_finishedJobs >= *m_jobCount)
      CloseWaitDialog();
  }
  return 0;
}

// The dialog shows once its loop is first idle: word the printer sent
// before that still reaches it, or its cancel would stay disabled.
void CMainFrame::ShowPrintState(const wchar_t* text, bool enableCancel)
{
  if (!m_waitDlg.GetSafeHwnd())
    return;
  if (enableCancel)
    m_waitDlg.EnableCancel(true);
  if (text)
    m_waitDlg.SetText(text);
}

void CMainFrame::CloseWaitDialog()
{
  if (m_waitDlg.GetSafeHwnd())
    m_waitDlg.PostMessage(WM_CLOSE);
}

void CMainFrame::OnPrintMessage(int index, WPARAM printId, LPARAM value)
{
  DebugLine(kDebugTexts[index], printId, value);
  // The messages come from another process: only the running print's count.
  if (!m_printing || uint32_t(printId) != m_printId)
    return;
  m_waitDlg.NoteProgress();
  const uint32_t number = uint32_t(value);
  wchar_t text[128];
  switch (index) {
    case plax::kMsgJobId:
      m_spoolerJobId = number;
      break;
    case plax::kMsgTotalPages:
      m_totalPages = number;
      ShowPrintState(nullptr, true);
      if (m_totalPages > m_maxPrintPages) {
        if (m_frontEnd.cancelVirtualPrint)
          m_frontEnd.cancelVirtualPrint(m_printId);
        m_aborted = true;
        std::swprintf(text, 128, L"文档打印失败,文档不能超过%u页", m_maxPrintPages);
        ShowPrintState(text, true);
      }
      break;
    case plax::kMsgPageNumber:
      if (!m_aborted) {
        std::swprintf(text, 128, L"正在进行虚拟打印 - %u / %u", std::min(number, m_totalPages), m_totalPages);
        ShowPrintState(text, false);
      }
      break;
    case plax::kMsgDiskSpace:
      m_aborted = true;
      ShowPrintState(L"磁盘空间不足,文档打印失败!", true);
      break;
    case plax::kMsgJobCancel:
      m_aborted = true;
      break;
    case plax::kMsgPrintFailed:
      m_aborted = true;
      std::swprintf(text, 128, L"文档打印失败, 错误编号:%d", int(value));
      ShowPrintState(text, true);
      break;
    case plax::kMsgPrintFinished:
      OnPrintFinished(number);
      break;
    default:
      break;
  }
}

void CMainFrame::OnPrintFinished(uint32_t printed)
{
  if (m_aborted || printed == 0 || !m_tabView)
    return;
  ++m_finishedJobs;
  const uint32_t n = m_tabView->NextBoardNumber();
  if (n != 0xFFFFFFFF) {
    const uint32_t pages = plax::PagesToCopy(printed, m_totalPages, m_maxPrintPages);
    const std::wstring output = Widen(m_printFolder) + L"\\temp\\";
    const std::wstring folder = CreatorFolder();
    // A page that cannot be copied shows white.
    for (uint32_t i = 0; i < pages; ++i)
      ::CopyFileW((output + Widen(plax::PrinterOutputName(m_spoolerJobId, i))).c_str(),
                  (folder + L"\\" + Widen(plax::PageImageName(n, i))).c_str(), FALSE);
    if (printed == m_totalPages && pages == printed) {
      const uint32_t id = (m_localId & 0xFFFF) << 16 | n;
      if (m_tabView->AddBoardTab(id, m_documentName.c_str(), 1, pages, true)) {
        m_lastImportedBoard = id;
        m_tabView->SwitchTo(id, 0, true);
      }
    }
  }
  if (m_finishedJobs >= *m_jobCount)
    CloseWaitDialog();
}
