// Importing pictures and documents into the whiteboard under Wine, through
// the share button as a user presses it: the file dialog and the message
// boxes are answered by hooks, and documents are printed by a printer of
// the test's own behind the virtual-print front end's calls. That printer
// plays the virtual printer's driver side and agent: it writes the page
// images into the output folder and posts the registered progress
// messages to the frame, from the print worker's thread.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MyTabView.h"
#include "PlaxGuiSupport.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

const COLORREF kRed = RGB(230, 0, 0);
const COLORREF kBlue = RGB(0, 0, 230);

std::wstring TempFolder(const wchar_t* what)
{
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring folder = std::wstring(temp) + L"plax_" + what + L"_" + std::to_wstring(::GetCurrentProcessId());
  for (const char* c = info->name(); *c; ++c)
    folder += wchar_t(*c);
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::string Ansi(const std::wstring& wide)
{
  char text[MAX_PATH * 2];
  ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
  return text;
}

bool Exists(const std::wstring& path)
{
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A picture of one colour, saved by GDI+ as JPEG or BMP.
bool WritePicture(const std::wstring& path, int width, int height, COLORREF colour, bool jpeg)
{
  Gdiplus::Bitmap picture(width, height, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&picture);
    Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    g.FillRectangle(&brush, 0, 0, width, height);
  }
  const wchar_t* mime = jpeg ? L"image/jpeg" : L"image/bmp";
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<uint8_t> buffer(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, encoders);
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(encoders[i].MimeType, mime) == 0)
      return picture.Save(path.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
  return false;
}

void WriteText(const std::wstring& path, const std::string& text)
{
  FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// The printer behind the front end's calls, one per test.
struct TestPrinter {
  // What the driver side reports.
  uint32_t job = 12;
  uint32_t announced = 2;
  uint32_t printed = 2;
  uint32_t imagesWritten = 2;
  bool staleMessagesFirst = false;
  // The agent tells the job and its pages before the front end returns.
  bool announceBeforeGate = false;
  int result = 0;
  // What the frame asked.
  std::vector<uint32_t> printIds;
  std::vector<uint32_t> cancels;
  std::wstring outputFolder;
  std::wstring document;
  bool returned = false;
  // Workers inside the front end now, ever, and gone out again; whether a
  // worker came in while another was still there.
  int running = 0, entered = 0, returns = 0;
  bool overlapped = false;
  // A print stopped by its cancel: the worker leaves the gate once the
  // frame has cancelled this often.
  size_t cancelsToStop = 0;
  // The worker waits until the test opens the gate.
  std::mutex lock;
  std::condition_variable changed;
  bool gateOpen = false;

  void OpenGate()
  {
    std::lock_guard<std::mutex> hold(lock);
    gateOpen = true;
    changed.notify_all();
  }
  size_t Cancels()
  {
    std::lock_guard<std::mutex> hold(lock);
    return cancels.size();
  }
  bool WaitReturned(DWORD ms)
  {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return returned; });
  }
  bool WaitEntered(int n, DWORD ms)
  {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return entered >= n; });
  }
  bool WaitReturns(int n, DWORD ms)
  {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return returns >= n; });
  }

  static TestPrinter* current;
  static unsigned MaxJobs() { return 20; }
  static int SetPrinter(const wchar_t* printer, short orientation, short quality, short resolution)
  {
    return wcscmp(printer, L"Vezadar Ororevu4.0") == 0 && orientation == 1 && quality == 150 && resolution == 150;
  }
  static bool Cancel(DWORD printId)
  {
    std::lock_guard<std::mutex> hold(current->lock);
    current->cancels.push_back(printId);
    current->changed.notify_all();
    return true;
  }
  static int Run(HWND window, DWORD printId, const wchar_t* document, const wchar_t* folder, BYTE a, DWORD b,
                 DWORD c, DWORD* ids, WORD& count)
  {
    TestPrinter& p = *current;
    auto post = [&](int index, DWORD id, uint32_t value) {
      ::PostMessageW(window, CMainFrame::PrintMessageId(index), id, LPARAM(value));
    };
    // Every way out is counted.
    struct Leave {
      TestPrinter& p;
      ~Leave()
      {
        std::lock_guard<std::mutex> hold(p.lock);
        --p.running;
        ++p.returns;
        p.returned = true;
        p.changed.notify_all();
      }
    } leave{p};
    {
      std::unique_lock<std::mutex> hold(p.lock);
      p.printIds.push_back(printId);
      p.outputFolder = folder;
      p.document = document;
      p.overlapped = p.overlapped || p.running > 0;
      ++p.running;
      ++p.entered;
      p.changed.notify_all();
      if (p.announceBeforeGate) {
        post(plax::kMsgJobId, printId, p.job);
        post(plax::kMsgTotalPages, printId, p.announced);
      }
      p.changed.wait_for(hold, std::chrono::seconds(30), [&] {
        return p.gateOpen || (p.cancelsToStop && p.cancels.size() >= p.cancelsToStop);
      });
      if (!p.gateOpen && p.cancelsToStop && p.cancels.size() >= p.cancelsToStop)
        return 1;  // stopped: cancelled
    }
    if (a != 3 || b != 100 || c != 900 || count != 20)
      return -1;
    for (uint32_t i = 0; i < p.imagesWritten; ++i) {
      wchar_t name[32];
      std::swprintf(name, 32, L"%08u.jpg", p.job * 10000 + i + 1);
      WritePicture(std::wstring(folder) + name, 180, 252, i % 2 ? kBlue : kRed, true);
    }
    if (p.result != 0)
      return p.result;  // a print that fails reports no pages
    if (p.staleMessagesFirst) {
      // An earlier print's agent still reporting.
      post(plax::kMsgJobId, printId - 1, 99);
      post(plax::kMsgTotalPages, printId - 1, 1);
      post(plax::kMsgPrintFinished, printId - 1, 1);
    }
    if (!p.announceBeforeGate) {
      post(plax::kMsgJobId, printId, p.job);
      post(plax::kMsgTotalPages, printId, p.announced);
    }
    post(plax::kMsgPageNumber, printId, 1);
    post(plax::kMsgPrintFinished, printId, p.printed);
    ids[0] = p.job;
    count = 1;
    return p.result;
  }
};
TestPrinter* TestPrinter::current = nullptr;

std::wstring ItemText(HWND dialog, int id)
{
  wchar_t text[256] = {};
  ::SendMessageW(::GetDlgItem(dialog, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return text;
}

// Waits on another thread while this one runs the frame's modal loop.
bool WaitFor(const std::function<bool()>& pred, DWORD ms = 30000)
{
  const DWORD start = ::GetTickCount();
  while (!pred()) {
    if (::GetTickCount() - start > ms)
      return false;
    ::Sleep(10);  // polling a condition from outside the window thread
  }
  return true;
}

// Removes a test's folder once everything that held its files is gone.
struct FolderCleanup {
  std::wstring path;
  ~FolderCleanup()
  {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// A whiteboard ready to import, with its print folder and the hooks.
struct Importer {
  FolderCleanup cleanup;
  Board board;
  TestPrinter printer;
  std::wstring printFolder;
  std::wstring chosen;  // what the file dialog answers; empty: cancel
  std::function<void()> whileDialogOpen;
  std::vector<std::wstring> notices;

  Importer(uint32_t memberId, const wchar_t* what) : board(memberId, 0), printFolder(TempFolder(what))
  {
    cleanup.path = printFolder;
    TestPrinter::current = &printer;
    board.whiteboard.SetPrintFolder(Ansi(printFolder).c_str());
    board.whiteboard.Frame()->SetPrintFrontEnd(
        PrintFrontEnd{&TestPrinter::MaxJobs, &TestPrinter::SetPrinter, &TestPrinter::Run, &TestPrinter::Cancel});
    board.whiteboard.SetReady(0);
    PumpPosted();
    AfxSetCommonDialogHook([this](CCommonDialog& dialog) -> INT_PTR {
      if (whileDialogOpen)
        whileDialogOpen();
      if (chosen.empty())
        return IDCANCEL;
      static_cast<CFileDialog&>(dialog).SetPathName(chosen.c_str());
      return IDOK;
    });
    AfxSetMessageBoxHook([this](HWND, const CString& text, const CString&, UINT) {
      notices.push_back(text.GetString());
      return IDOK;
    });
  }
  ~Importer()
  {
    AfxSetCommonDialogHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
    TestPrinter::current = nullptr;
  }
  void PressShare()
  {
    ::SendMessageW(board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
    PumpPosted();
  }
  size_t BoardCount() { return board.Model().Boards().size(); }
};

// The user chooses a one-page text document, whose printer tells its job and
// pages as soon as the print begins, before it waits at its gate.
void ChooseOnePageDocument(Importer& im)
{
  im.chosen = im.printFolder + L"\\doc.txt";
  WriteText(im.chosen, "text");
  im.printer.announced = im.printer.printed = im.printer.imagesWritten = 1;
  im.printer.announceBeforeGate = true;
}

// The user presses the wait dialog's cancel button once it is enabled;
// false when it was not within `ms`.
bool CancelOnceEnabled(DWORD ms = 30000)
{
  HWND dialog = nullptr;
  if (!WaitFor([&] {
        dialog = WaitDialog();
        return dialog && ::IsWindowEnabled(::GetDlgItem(dialog, IDC_WAIT_CANCEL));
      }, ms))
    return false;
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_WAIT_CANCEL)));
  return true;
}

} // namespace

TEST(PlaxImport, PicturesBecomeBoardsOfOnePageAndOversizedOnesAreRefused)
{
  Importer im(0x00010005, L"pictures");
  const std::wstring bmp = im.printFolder + L"\\red picture.BMP";
  const std::wstring big = im.printFolder + L"\\big.jpg";
  const std::wstring wide = im.printFolder + L"\\wide.jpg";
  ASSERT_TRUE(WritePicture(bmp, 400, 300, kRed, false));
  ASSERT_TRUE(WritePicture(big, 5000, 5000, kBlue, true));
  ASSERT_TRUE(WritePicture(wide, 5001, 10, kBlue, true));

  // A BMP is written as the JPEG page image of the next board.
  im.chosen = bmp;
  im.PressShare();
  EXPECT_TRUE(im.notices.empty());
  const std::wstring first = im.printFolder + L"\\5\\65536.jpg";
  ASSERT_TRUE(Exists(first));
  {
    Gdiplus::Bitmap written(first.c_str());
    EXPECT_EQ(written.GetWidth(), 400u);
    GUID format;
    written.GetRawFormat(&format);
    EXPECT_TRUE(format == Gdiplus::ImageFormatJPEG);
  }
  const BoardInfo* board = im.board.Model().FindBoard(0x50001);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->kind, 1u);
  EXPECT_EQ(board->pages.size(), 1u);
  EXPECT_EQ(board->name, "red picture.BMP");
  EXPECT_EQ(im.board.Model().GetCurrentBoardId(), 0x50001u);
  ASSERT_FALSE(im.board.callback.sent.empty());
  EXPECT_EQ(ReadCreateBoard(im.board.callback.sent.front().data()).kind, 1u) << "announced";
  ::RedrawWindow(im.board.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPosted();
  const COLORREF page = im.board.PixelAt(200, 150);
  EXPECT_GT(GetRValue(page), 180);
  EXPECT_LT(GetGValue(page), 60);
  const std::wstring shot = BinFolder() + L"plax_picture.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(im.board.Frame(), shot.c_str()));

  // A JPEG of the largest size travels unchanged.
  im.chosen = big;
  im.PressShare();
  EXPECT_TRUE(im.notices.empty());
  const std::wstring second = im.printFolder + L"\\5\\131072.jpg";
  ASSERT_TRUE(Exists(second));
  WIN32_FILE_ATTRIBUTE_DATA a = {}, b = {};
  ::GetFileAttributesExW(big.c_str(), GetFileExInfoStandard, &a);
  ::GetFileAttributesExW(second.c_str(), GetFileExInfoStandard, &b);
  EXPECT_EQ(a.nFileSizeLow, b.nFileSizeLow);
  EXPECT_NE(im.board.Model().FindBoard(0x50002), nullptr);

  // One pixel too wide: refused with the limits.
  im.chosen = wide;
  im.PressShare();
  ASSERT_EQ(im.notices.size(), 1u);
  EXPECT_EQ(im.notices[0], L"图片尺寸超出系统支持范围，共享失败！本系统最大支持图片尺寸为5000x5000");
  EXPECT_EQ(im.BoardCount(), 3u);
  EXPECT_FALSE(Exists(im.printFolder + L"\\5\\196608.jpg"));
}

// Page images come from other members: a picture larger than any page the
// system writes, or a file past the size limit, leaves its page white.
TEST(PlaxImport, PageImagesOfOthersPastTheLimitsLeaveTheirPagesWhite)
{
  Importer im(0x00010005, L"received");
  const std::wstring peerFolder = im.printFolder + L"\\6";
  ASSERT_TRUE(::CreateDirectoryW(peerFolder.c_str(), nullptr));
  // A file past 32 MiB: a page as the system writes it, zeros after it.
  auto padded = [](const std::wstring& path) {
    if (!WritePicture(path, 900, 1260, kRed, true))
      return false;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = (32 << 20) + 1;
    const bool ok = file != INVALID_HANDLE_VALUE && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
                    ::SetEndOfFile(file);
    if (file != INVALID_HANDLE_VALUE)
      ::CloseHandle(file);
    return ok;
  };
  auto red = [](int width, int height) {
    return [=](const std::wstring& path) { return WritePicture(path, width, height, kRed, true); };
  };
  const struct {
    const wchar_t* what;
    std::function<bool(const std::wstring&)> write;
    POINT inside;  // a page point the picture covers when it is drawn
    bool shown;
    POINT beyond;  // a page point past the drawn picture, white; x < 0: none
  } cases[] = {
    {L"a printed page", red(900, 1260), {200, 150}, true, {-1, -1}},
    {L"a picture of 1800 x 1200, drawn 900 x 600", red(1800, 1200), {890, 590}, true, {450, 610}},
    {L"the widest picture", red(8192, 40), {200, 1}, true, {-1, -1}},
    {L"wider than any page", red(8193, 40), {200, 1}, false, {-1, -1}},
    {L"taller than any page", red(40, 8193), {20, 150}, false, {-1, -1}},
    {L"a file past the size limit", padded, {200, 150}, false, {-1, -1}},
  };
  uint32_t number = 0;
  for (const auto& c : cases) {
    // A point far down the page is looked at in half size, where the whole
    // page shows in the window.
    im.board.View()->SetZoomPercent(c.inside.x > 600 ? 50 : 100);
    // Member 6's next board of page images: its file, then its records.
    const uint32_t board = 6u << 16 | ++number;
    ASSERT_TRUE(c.write(peerFolder + L"\\" + std::to_wstring(number << 16) + L".jpg")) << c.what;
    std::vector<uint8_t> create(336, 0), turn(72, 0);
    auto put = [](std::vector<uint8_t>& r, size_t at, uint32_t value) {
      for (size_t i = 0; i < 4; ++i)
        r[at + i] = uint8_t(value >> (8 * i));
    };
    put(create, 4, 1), put(create, 8, 8), put(create, 12, board), put(create, 328, 1), put(create, 332, 1);
    create[72] = 'p';
    put(turn, 4, 2), put(turn, 8, 8), put(turn, 12, board);
    ASSERT_TRUE(im.board.whiteboard.ReceiveAction(create.data(), uint32_t(create.size())));
    ASSERT_TRUE(im.board.whiteboard.ReceiveAction(turn.data(), uint32_t(turn.size())));
    ASSERT_TRUE(PumpPosted());
    ASSERT_EQ(im.board.Model().GetCurrentBoardId(), board) << c.what;
    ::RedrawWindow(im.board.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPosted();
    const COLORREF pixel = im.board.PixelAt(c.inside.x, c.inside.y);
    if (c.shown)
      EXPECT_TRUE(GetRValue(pixel) > 180 && GetGValue(pixel) < 60) << c.what;
    else
      EXPECT_EQ(pixel, RGB(255, 255, 255)) << c.what;
    if (c.beyond.x >= 0) {
      EXPECT_EQ(im.board.PixelAt(c.beyond.x, c.beyond.y), RGB(255, 255, 255)) << c.what << ", past the picture";
    }
  }
}

TEST(PlaxImport, RightsReadinessAndUnreadableFilesAreToldAndNothingIsImported)
{
  Importer im(0x00010005, L"refusals");
  const std::wstring empty = im.printFolder + L"\\empty.txt";
  WriteText(empty, "");
  const std::wstring text = im.printFolder + L"\\notes.txt";
  WriteText(text, "hello");
  struct Case {
    const char* what;
    std::wstring chosen;
    bool rightBefore;
    bool loseRightWhileOpen;
    const wchar_t* notice;  // nullptr: none
  };
  const Case cases[] = {
    { "no right", text, false, false, L"您没有数据操作权!" },
    { "the right lost while the file dialog is open", text, true, true, L"您没有数据操作权!" },
    { "an empty file", empty, true, false, L"不能共享空文档" },
    { "a file that is not there", im.printFolder + L"\\gone.doc", true, false,
      L"文档打印失败,请确保文档没有被其它程序占用!" },
    { "the dialog cancelled", L"", true, false, nullptr },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    im.board.whiteboard.SetOperateRight(c.rightBefore);
    PumpPosted();
    im.whileDialogOpen = [&] {
      if (c.loseRightWhileOpen)
        ::SendMessageW(im.board.Frame(), WM_PLAX_RIGHT, 0, 0);
    };
    im.chosen = c.chosen;
    im.notices.clear();
    im.PressShare();
    if (c.notice) {
      ASSERT_EQ(im.notices.size(), 1u);
      EXPECT_EQ(im.notices[0], c.notice);
    } else {
      EXPECT_TRUE(im.notices.empty());
    }
    EXPECT_EQ(im.BoardCount(), 1u);
    EXPECT_TRUE(im.printer.printIds.empty()) << "nothing was printed";
    im.board.whiteboard.SetOperateRight(true);
    PumpPosted();
  }

  // Before the whiteboard is ready nothing can be shared.
  Board fresh(0x00010006, 0);
  std::vector<std::wstring> notices;
  AfxSetMessageBoxHook([&](HWND, const CString& t, const CString&, UINT) {
    notices.push_back(t.GetString());
    return IDOK;
  });
  ::SendMessageW(fresh.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], L"系统还没有完成初始化工作,请稍后再试!");
}

TEST(PlaxImport, ADocumentIsPrintedIntoABoardOfItsPagesWhileTheWaitDialogShows)
{
  // Member 0x00020007 (user 7) makes its third board from a two-page document.
  Importer im(0x00020007, L"document");
  ASSERT_TRUE(im.board.whiteboard.Frame()->GetTabView()->AddBoardTab(0x70001, L"一", 0, 1, false));
  ASSERT_TRUE(im.board.whiteboard.Frame()->GetTabView()->AddBoardTab(0x70002, L"二", 0, 1, false));
  im.board.whiteboard.SetMaxPrintPages(100);
  im.chosen = im.printFolder + L"\\two pages.txt";
  WriteText(im.chosen, "page one\fpage two");
  im.printer.staleMessagesFirst = true;

  // Looks at the dialog from outside while the frame's thread runs it.
  std::wstring firstText;
  bool cancelEnabledAtFirst = true;
  std::thread observer([&] {
    HWND dialog = nullptr;
    if (WaitFor([&] { return (dialog = WaitDialog()) != nullptr; })) {
      firstText = ItemText(dialog, IDC_WAIT_TEXT);
      cancelEnabledAtFirst = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_WAIT_CANCEL)) != FALSE;
      kivtest::SaveScreenshotPng(dialog, (BinFolder() + L"plax_waiting.png").c_str());
    }
    im.printer.OpenGate();
  });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool done = PumpUntil([&] { return im.board.Model().FindBoard(0x70003) && !WaitDialog(); });
  observer.join();
  ASSERT_TRUE(done);

  EXPECT_EQ(firstText, L"正在进行打印预处理,请稍候 ...");
  EXPECT_FALSE(cancelEnabledAtFirst) << "the cancel button waits for the printer";
  ASSERT_EQ(im.printer.printIds, std::vector<uint32_t>{2}) << "the first print id is 2";
  EXPECT_EQ(im.printer.outputFolder, im.printFolder + L"\\temp\\");
  EXPECT_EQ(im.printer.document, im.chosen);
  EXPECT_TRUE(im.notices.empty());
  // The pages of job 12 were 00120001.jpg and 00120002.jpg; they are now
  // the board's page images in the creator's folder.
  EXPECT_TRUE(Exists(im.printFolder + L"\\7\\196608.jpg"));
  EXPECT_TRUE(Exists(im.printFolder + L"\\7\\196609.jpg"));
  const BoardInfo* board = im.board.Model().FindBoard(0x70003);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->kind, 1u);
  EXPECT_EQ(board->pages.size(), 2u);
  EXPECT_EQ(board->name, "two pages.txt");
  EXPECT_EQ(im.board.whiteboard.Frame()->LastImportedBoard(), 0x70003u);
  EXPECT_EQ(im.board.Model().GetCurrentBoardId(), 0x70003u);
  EXPECT_EQ(im.BoardCount(), 4u) << "the earlier print's messages made nothing";
  EXPECT_EQ(im.printer.cancels, std::vector<uint32_t>{2}) << "what is left of the print goes once the dialog closed";

  // Page 0 shows the first page's picture, page 1 the second's.
  ::RedrawWindow(im.board.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPosted();
  EXPECT_GT(GetRValue(im.board.PixelAt(90, 120)), 180);
  const std::wstring shot = BinFolder() + L"plax_document.png";
  EXPECT_TRUE(kivtest::SaveScreenshotPng(im.board.Frame(), shot.c_str()));
  ASSERT_TRUE(im.board.whiteboard.Frame()->GetTabView()->SwitchTo(0x70003, 1, false));
  ::RedrawWindow(im.board.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  PumpPosted();
  EXPECT_GT(GetBValue(im.board.PixelAt(90, 120)), 180);
}

TEST(PlaxImport, PrintsThatFailOrBreakTheLimitsMakeNoBoard)
{
  struct Case {
    const char* what;
    uint32_t announced, printed;
    int result;
    size_t boards;               // after the import
    const wchar_t* finalText;    // the dialog's text when the user cancels
  };
  const Case cases[] = {
    { "more pages than allowed", 101, 101, 0, 1, L"文档打印失败,文档不能超过100页" },
    { "exactly the allowed pages", 100, 100, 0, 2, nullptr },
    { "fewer pages finished than announced", 2, 1, 0, 1, nullptr },
    { "nothing to print", 2, 2, 2, 1, L"很抱歉,无法打印空文档!" },
    { "the printer failed", 2, 2, -1, 1, L"很抱歉,系统无法打印此文档!" },
    // Another print held the printer for the whole wait: the user may try
    // again later.
    { "the printer stayed busy", 2, 2, -3, 1, L"很抱歉,虚拟打印机正忙于其它文档的打印,请稍后再试!" },
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Importer im(0x00010005, L"limits");
    im.board.whiteboard.SetMaxPrintPages(100);
    im.chosen = im.printFolder + L"\\doc.txt";
    WriteText(im.chosen, "text");
    im.printer.announced = c.announced;
    im.printer.printed = c.printed;
    im.printer.imagesWritten = 1;
    im.printer.result = c.result;
    im.printer.OpenGate();
    // The user waits for the dialog's last word, then presses cancel; the
    // press is posted after everything the printer posted, so all of it has
    // been handled by then. A dialog that closes itself needs no press.
    std::wstring lastText;
    std::thread user([&] {
      HWND dialog = nullptr;
      if (!im.printer.WaitReturned(30000))
        return;
      if (!WaitFor([&] { return (dialog = WaitDialog()) != nullptr; }, 5000))
        return;
      if (c.finalText)
        WaitFor([&] { return ItemText(dialog, IDC_WAIT_TEXT) == c.finalText; }, 10000);
      lastText = ItemText(dialog, IDC_WAIT_TEXT);
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_WAIT_CANCEL)));
    });
    ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
    const bool ended = PumpUntil([&] { return im.printer.Cancels() != 0 && !WaitDialog(); });
    user.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(im.printer.printIds.size(), 1u);
    EXPECT_EQ(im.BoardCount(), c.boards);
    if (c.finalText) {
      EXPECT_EQ(lastText, c.finalText);
    }
    if (c.boards == 2) {
      const BoardInfo* board = im.board.Model().FindBoard(0x50001);
      ASSERT_NE(board, nullptr);
      EXPECT_EQ(board->pages.size(), c.announced);
    }
  }
}

// The user gives a print up while the virtual printer's front end still
// prints it: its worker may stay there for long. The next import does not
// wait for it; the whiteboard carries on with a worker of its own.
TEST(PlaxImport, APrintGivenUpWhileItsWorkerStillPrintsDoesNotHoldUpTheNextImport)
{
  Importer im(0x00010005, L"giveup");
  ChooseOnePageDocument(im);

  // The user presses cancel as soon as the printer has told its pages.
  std::thread user([] { CancelOnceEnabled(); });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool givenUp = PumpUntil([&] { return im.printer.Cancels() == 1 && !WaitDialog(); });
  user.join();
  ASSERT_TRUE(givenUp);

  // The second import. Were the window thread to wait for the first worker,
  // only the printer's gate, opened here at the latest after 15 s, would
  // let it go on.
  std::thread gatekeeper([&] {
    im.printer.WaitEntered(2, 15000);
    im.printer.OpenGate();
  });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool imported = PumpUntil([&] { return im.board.Model().FindBoard(0x50001) && !WaitDialog(); });
  gatekeeper.join();
  ASSERT_TRUE(im.printer.WaitReturns(2, 30000)) << "both workers are out of the printer";
  ASSERT_TRUE(PumpPosted());
  EXPECT_TRUE(imported);
  EXPECT_TRUE(im.printer.overlapped) << "the second print began while the first worker still printed";
  EXPECT_EQ(im.printer.printIds, (std::vector<uint32_t>{2, 3}));
  EXPECT_EQ(im.BoardCount(), 2u) << "the print given up made no board";
  ASSERT_NE(im.board.Model().FindBoard(0x50001), nullptr);
  EXPECT_EQ(im.board.Model().FindBoard(0x50001)->pages.size(), 1u);
}

namespace {

// Holds the frame's thread, just after it has started a print, until the
// printer has told its job and pages: that word is then handled before the
// wait dialog's loop is first idle, that is before the dialog shows.
struct StartHold {
  static WNDPROC original;
  static TestPrinter* printer;
  HWND frame;
  explicit StartHold(HWND window, TestPrinter& p) : frame(window)
  {
    printer = &p;
    original = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StartHold::Proc)));
  }
  ~StartHold() { ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original)); }
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  {
    const LRESULT result = ::CallWindowProcW(original, window, message, wParam, lParam);
    if (message == WM_PLAX_START_PRINT)
      printer->WaitEntered(1, 30000);  // the printer posts before it counts itself in
    return result;
  }
};
WNDPROC StartHold::original = nullptr;
TestPrinter* StartHold::printer = nullptr;

}  // namespace

// The printer may tell its pages before the wait dialog has first shown:
// the dialog shows with its cancel button enabled all the same, and the
// user can give the print up.
TEST(PlaxImport, PagesToldBeforeTheWaitDialogShowsEnableItsCancel)
{
  Importer im(0x00010005, L"early");
  ChooseOnePageDocument(im);
  StartHold hold(im.board.Frame(), im.printer);

  bool cancelEnabled = false;
  std::thread user([&] {
    cancelEnabled = CancelOnceEnabled();
    if (!cancelEnabled)
      im.printer.OpenGate();  // the print ends by itself
  });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool ended = PumpUntil([&] { return im.printer.Cancels() == 1 && !WaitDialog(); }, 60000);
  user.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(cancelEnabled) << "the cancel button stayed disabled";
  im.printer.OpenGate();
  ASSERT_TRUE(im.printer.WaitReturns(1, 30000));
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(im.printer.cancels, std::vector<uint32_t>{2});
  EXPECT_EQ(im.BoardCount(), 1u) << "the print given up made a board";
}

// Word of an earlier print that the frame handles as the next import's
// dialog opens, before that import's print has started, is not taken for it.
TEST(PlaxImport, WordOfAnEarlierPrintAsTheNextImportBeginsIsIgnored)
{
  Importer im(0x00010005, L"stale");
  ChooseOnePageDocument(im);
  im.printer.OpenGate();
  // Print 1's agent, late: a page count and its end, queued while the file
  // dialog is open, so handled by the wait dialog's loop before it starts
  // print 2.
  const HWND frame = im.board.Frame();
  im.whileDialogOpen = [frame] {
    ::PostMessageW(frame, CMainFrame::PrintMessageId(plax::kMsgJobId), 1, 99);
    ::PostMessageW(frame, CMainFrame::PrintMessageId(plax::kMsgTotalPages), 1, 1);
    ::PostMessageW(frame, CMainFrame::PrintMessageId(plax::kMsgPrintFinished), 1, 1);
  };
  ::PostMessageW(frame, WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool done = PumpUntil([&] { return im.board.Model().FindBoard(0x50001) && !WaitDialog(); });
  ASSERT_TRUE(done);
  ASSERT_TRUE(im.printer.WaitReturns(1, 30000));
  ASSERT_TRUE(PumpPosted());
  EXPECT_EQ(im.printer.printIds, std::vector<uint32_t>{2});
  EXPECT_EQ(im.BoardCount(), 2u) << "the earlier print's word made a board of its own";
  EXPECT_EQ(im.board.Model().FindBoard(0x50002), nullptr);
}

// The document's program stops at a question and the printer tells
// nothing: after a while without progress the wait dialog offers its
// cancel all the same, and the cancel ends the import.
TEST(PlaxImport, AnImportWithoutProgressOffersItsCancelInTime)
{
  Importer im(0x00010005, L"stall");
  im.chosen = im.printFolder + L"\\locked.doc";
  WriteText(im.chosen, "text");
  im.printer.cancelsToStop = 1;
  im.board.whiteboard.Frame()->WaitDialog().SetStallTime(300);
  bool cancelEnabled = false;
  std::thread user([&] { cancelEnabled = CancelOnceEnabled(30000); });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  // Pressed or not, the test ends its print: a second cancel would.
  const bool ended = PumpUntil([&] { return im.printer.Cancels() == 1 && !WaitDialog(); }, 60000);
  user.join();
  if (!ended && WaitDialog())
    ::PostMessageW(WaitDialog(), WM_CLOSE, 0, 0);
  PumpUntil([&] { return !WaitDialog(); }, 30000);
  EXPECT_TRUE(im.printer.WaitReturned(30000));
  EXPECT_TRUE(cancelEnabled) << "the cancel never came without progress";
  EXPECT_TRUE(ended);
  EXPECT_EQ(im.printer.cancels, std::vector<uint32_t>{2});
  EXPECT_EQ(im.BoardCount(), 1u) << "the print given up made a board";
}

// The meeting ends while a document is printed: the quit ends the wait
// dialog's loop (the import cancels its print), and as the whiteboard
// module goes it cancels the import again and waits for its print to
// put things back, a bounded time: the printer's worker is out of the
// front end by the time the frame has handled the module's going.
TEST(PlaxImport, AnImportRunningAsTheClientLeavesIsCancelledAndWaitedFor)
{
  Importer im(0x00010005, L"leave");
  im.chosen = im.printFolder + L"\\report.doc";
  WriteText(im.chosen, "text");
  im.printer.cancelsToStop = 2;
  const DWORD thread = ::GetCurrentThreadId();
  std::thread meeting([&] {
    WaitFor([&] { return WaitDialog() != nullptr && im.printer.WaitEntered(1, 0); });
    ::PostThreadMessageW(thread, WM_QUIT, 0, 0);
  });
  ::PostMessageW(im.board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool quit = PumpUntil([&] { return im.printer.Cancels() == 1 && !WaitDialog(); }, 60000);
  meeting.join();
  ASSERT_TRUE(quit);
  EXPECT_FALSE(im.printer.WaitReturned(0)) << "the premise: the print still runs";

  ::SendMessageW(im.board.Frame(), WM_PLAX_END_IMPORT, 0, 0);
  EXPECT_TRUE(im.printer.WaitReturned(0)) << "the module went while its print still ran";
  im.printer.OpenGate();
  EXPECT_TRUE(im.printer.WaitReturned(30000));
  EXPECT_EQ(im.printer.cancels, (std::vector<uint32_t>{2, 2}));
}
