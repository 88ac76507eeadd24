// plax_spool_import_child.exe "<document>" "<print folder>": a whiteboard
// that imports a document through the share button with the real
// virtual-print front end (Papyra.dll), run from the folder of the tests'
// own spooler so that Papyra, the print handler and the driver side meet
// that spooler (the launcher, PlaxSpoolImportTest, sets it up). The file
// dialog and message boxes are answered by hooks; everything else runs as
// it does for a user: the printer is set, the document printed, the
// driver side's page images arrive and become the new board's pages.
//
// PlaxSpoolLeave: the client leaves while the import's document program
// waits at a question nobody answers (its call log, "KIV_OFFICE_LOG", says
// so): the quit ends the wait dialog and the module goes, as when the
// meeting ends.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <tlhelp32.h>
#include <winspool.h>

#include "MyTabView.h"
#include "PlaxGuiSupport.h"
#include "Screenshot.h"
#include "resource.h"

namespace {

std::wstring g_document;
std::wstring g_printFolder;

const uint32_t kMember = 0x00010005;   // user 5; its first board is 0x50001
const DWORD kPrintWaitMs = 240000;

std::string Ansi(const std::wstring& wide)
{
  char text[MAX_PATH * 2];
  ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
  return text;
}

// The wait dialog's text while it shows one.
std::wstring WaitText()
{
  wchar_t text[256] = {};
  if (HWND dialog = WaitDialog())
    ::GetDlgItemTextW(dialog, IDC_WAIT_TEXT, text, 256);
  return text;
}

// The texts of a print that failed ("文档打印失败..." or "很抱歉,...").
bool ShowsFailure(const std::wstring& text)
{
  return text.find(L"失败") != std::wstring::npos || text.find(L"很抱歉") != std::wstring::npos;
}

// What the wait dialog said of a failed print. The dialog runs modally
// inside the share command, so a timer of the thread watches it there and
// closes it as its user would.
std::wstring g_failure;

void CALLBACK WatchForFailure(HWND, UINT, UINT_PTR, DWORD)
{
  const std::wstring text = WaitText();
  if (g_failure.empty() && ShowsFailure(text)) {
    g_failure = text;
    HWND dialog = WaitDialog();
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_WAIT_CANCEL, BN_CLICKED),
                   LPARAM(::GetDlgItem(dialog, IDC_WAIT_CANCEL)));
  }
}

bool IsDark(COLORREF c)
{
  return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
}

bool IsWhite(COLORREF c)
{
  return GetRValue(c) > 220 && GetGValue(c) > 220 && GetBValue(c) > 220;
}

TEST(PlaxSpoolImport, ATwoPageDocumentBecomesABoardOfTheDriverSidesPages)
{
  Board board(kMember, 0);
  board.whiteboard.SetPrintFolder(Ansi(g_printFolder).c_str());
  board.whiteboard.SetMaxPrintPages(100);
  board.whiteboard.SetReady(0);
  PumpPosted();
  std::vector<std::wstring> notices;
  AfxSetCommonDialogHook([](CCommonDialog& dialog) -> INT_PTR {
    static_cast<CFileDialog&>(dialog).SetPathName(g_document.c_str());
    return IDOK;
  });
  AfxSetMessageBoxHook([&](HWND, const CString& text, const CString&, UINT) {
    notices.push_back(text.GetString());
    return IDOK;
  });

  const UINT_PTR watch = ::SetTimer(nullptr, 0, 100, WatchForFailure);
  ::PostMessageW(board.Frame(), WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool imported = PumpUntil(
      [&] { return !g_failure.empty() || (board.Model().FindBoard(0x50001) && !WaitDialog()); }, kPrintWaitMs);
  ::KillTimer(nullptr, watch);
  AfxSetCommonDialogHook(nullptr);
  AfxSetMessageBoxHook(nullptr);
  ASSERT_TRUE(g_failure.empty()) << "the print failed: " << Ansi(g_failure);
  ASSERT_TRUE(imported) << "no board from the print";
  EXPECT_TRUE(notices.empty());

  const BoardInfo* made = board.Model().FindBoard(0x50001);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->kind, 1u);
  ASSERT_EQ(made->pages.size(), 2u);
  EXPECT_EQ(made->name, Ansi(g_document.substr(g_document.find_last_of(L'\\') + 1)));

  // The page images are the driver side's: JPEG pages 1240 pixels wide,
  // white inside a black frame drawn 60 pixels in.
  for (const wchar_t* name : {L"\\5\\65536.jpg", L"\\5\\65537.jpg"}) {
    Gdiplus::Bitmap page((g_printFolder + name).c_str());
    ASSERT_EQ(page.GetLastStatus(), Gdiplus::Ok) << "no page image " << Ansi(name);
    GUID format;
    page.GetRawFormat(&format);
    EXPECT_TRUE(format == Gdiplus::ImageFormatJPEG);
    EXPECT_EQ(page.GetWidth(), 1240u);
    Gdiplus::Color frame, inside;
    page.GetPixel(60, 300, &frame);
    page.GetPixel(300, 300, &inside);
    EXPECT_LT(frame.GetR(), 90) << "the frame";
    EXPECT_GT(inside.GetR(), 220) << "the paper";
  }

  // The board shows them, scaled to its page width: the frame's line and
  // the paper on either side of it, on both pages.
  const double scale = double(board.Model().PageWidth()) / 1240.0;
  const auto at = [scale](int imagePixel) { return int(imagePixel * scale + 0.5); };
  for (int pageIndex = 0; pageIndex < 2; ++pageIndex) {
    SCOPED_TRACE(pageIndex);
    ASSERT_TRUE(board.whiteboard.Frame()->GetTabView()->SwitchTo(0x50001, pageIndex, false));
    ::RedrawWindow(board.Frame(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPosted();
    bool frameSeen = false;
    for (int x = at(58); x <= at(62); ++x)
      frameSeen = frameSeen || IsDark(board.PixelAt(x, at(300)));
    EXPECT_TRUE(frameSeen) << "the frame's line";
    EXPECT_TRUE(IsWhite(board.PixelAt(at(300), at(300)))) << "the paper inside";
    EXPECT_TRUE(IsWhite(board.PixelAt(at(30), at(300)))) << "the paper outside the frame";
    if (pageIndex == 0) {
      EXPECT_TRUE(kivtest::SaveScreenshotPng(board.Frame(), (BinFolder() + L"..\\plax_spool_import.png").c_str()));
    }
  }
}


std::wstring DefaultPrinter()
{
  wchar_t name[256] = {};
  DWORD size = 256;
  return ::GetDefaultPrinterW(name, &size) ? name : L"(none)";
}

bool LogSays(const char* words)
{
  wchar_t path[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"KIV_OFFICE_LOG", path, MAX_PATH);
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  std::string text(::GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  if (!text.empty() && !::ReadFile(file, &text[0], DWORD(text.size()), &got, nullptr))
    got = 0;
  ::CloseHandle(file);
  text.resize(got);
  return text.find(words) != std::string::npos;
}

bool StandInRuns()
{
  bool runs = false;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    runs = runs || ::lstrcmpiW(entry.szExeFile, L"KIVOfficeStandIn.exe") == 0;
  ::CloseHandle(snapshot);
  return runs;
}

// The meeting ends once the document's program asks its question: the
// client's quit, posted on its thread (the wait dialog's loop runs there).
bool g_quitPosted = false;

void CALLBACK LeaveWhenAsked(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_quitPosted && WaitDialog() && LogSays(" asks for ")) {
    g_quitPosted = true;
    ::PostQuitMessage(0);
  }
}

TEST(PlaxSpoolLeave, TheClientLeavingDuringAnImportPutsTheUsersMachineBack)
{
  const std::wstring before = DefaultPrinter();
  auto* whiteboard = new CWhiteBoardImpl;
  ASSERT_NE(whiteboard->Frame(), nullptr);
  HWND frame = static_cast<HWND>(whiteboard->GetWindowHandle());
  whiteboard->SetLocalId(kMember);
  whiteboard->SetPrintFolder(Ansi(g_printFolder).c_str());
  whiteboard->SetMaxPrintPages(100);
  whiteboard->SetReady(0);
  PumpPosted();
  AfxSetCommonDialogHook([](CCommonDialog& dialog) -> INT_PTR {
    static_cast<CFileDialog&>(dialog).SetPathName(g_document.c_str());
    return IDOK;
  });
  const UINT_PTR watch = ::SetTimer(nullptr, 0, 100, LeaveWhenAsked);
  ::PostMessageW(frame, WM_COMMAND, ID_PLAX_SHARE_PICTURE, 0);
  const bool left = PumpUntil([&] { return g_quitPosted && !WaitDialog(); }, kPrintWaitMs);
  ::KillTimer(nullptr, watch);
  AfxSetCommonDialogHook(nullptr);
  ASSERT_TRUE(left) << "the program never asked, or the wait dialog stayed";

  // The client gives the module back as it leaves; the process may end
  // right after.
  delete whiteboard;
  EXPECT_EQ(before, DefaultPrinter()) << "the user's default printer did not come back";
  EXPECT_FALSE(StandInRuns()) << "the document program the print started still runs";
  ::DestroyWindow(frame);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3)
    return 2;
  g_document = argv[1];
  g_printFolder = argv[2];
  return RUN_ALL_TESTS();
}
