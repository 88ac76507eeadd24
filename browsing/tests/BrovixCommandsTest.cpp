// The browser's own commands on the active page: save as writes the page
// as the server sent it where the person chose, the search page opens in
// the page, and the view without pages shows the background picture of
// the program's skin folder.
#include "BrovixFixture.h"

#include <gdiplus.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

const UINT kSaveAs = 32772;
const UINT kSearch = 32778;

const char kAlpha[] = "<html><head><title>Alpha page</title></head><body><p>First page</p>"
                      "<a href=\"b.html\">to the second</a></body></html>";

std::wstring TempFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name + L"_" + std::to_wstring(::GetCurrentProcessId()) + L".htm";
}

std::string ReadAll(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The user's search page for the time of a test.
class SearchPage {
public:
    explicit SearchPage(const std::wstring& url)
    {
        m_had = ::RegGetValue(HKEY_CURRENT_USER, kKey, L"Search Page", RRF_RT_REG_SZ, nullptr, m_old, &m_size) == ERROR_SUCCESS;
        ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Search Page", REG_SZ, url.c_str(),
                         static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
    }
    ~SearchPage()
    {
        if (m_had)
            ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Search Page", REG_SZ, m_old, m_size);
        else
            ::RegDeleteKeyValue(HKEY_CURRENT_USER, kKey, L"Search Page");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Internet Explorer\\Main";
    wchar_t m_old[1024] = {};
    DWORD m_size = sizeof m_old;
    bool m_had = false;
};

}  // namespace

TEST_F(BrovixTest, SaveAsWritesThePageAsTheServerSentItWhereThePersonChose)
{
    Ready();
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return a.TabCount() == 1 && a.TabText(0) == L"Alpha page"; })) << State();
    const size_t sentBefore = a.relay.sent.size();

    const std::wstring path = TempFile(L"brovix_saved");
    ::DeleteFileW(path.c_str());
    std::vector<std::wstring> asked;
    int answer = IDOK;
    AfxCommonDialogHook previous = AfxSetCommonDialogHook([&](CCommonDialog& dialog) -> INT_PTR {
        auto* file = dynamic_cast<CFileDialog*>(&dialog);
        if (!file)
            return IDCANCEL;
        asked.push_back(std::wstring(file->m_bOpenFileDialog ? L"open " : L"save ") + file->m_ofn.lpstrFile);
        if (answer == IDOK)
            file->SetPathName(path.c_str());
        return answer;
    });

    // Cancelled: nothing is written.
    answer = IDCANCEL;
    ::PostMessage(a.frame, WM_COMMAND, kSaveAs, 0);
    ASSERT_TRUE(PumpUntil([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked[0], L"save Alpha page");  // offered under the page's title
    answer = IDOK;
    ::PostMessage(a.frame, WM_COMMAND, kSaveAs, 0);
    ASSERT_TRUE(PumpUntil([&] { return asked.size() == 2; }));
    AfxSetCommonDialogHook(previous);

    EXPECT_EQ(ReadAll(path), std::string(kAlpha));
    EXPECT_EQ(a.relay.sent.size(), sentBefore);  // saving is nothing the others see
    EXPECT_TRUE(boxes.empty());
    ::DeleteFileW(path.c_str());
}

TEST_F(BrovixTest, SearchOpensTheSearchPageInTheActivePageOnly)
{
    SearchPage search(server.Url("/b.html"));
    Ready();
    // Without a page the command does nothing.
    ::PostMessage(a.frame, WM_COMMAND, kSearch, 0);
    a.Type(server.Url("/a.html"));
    ASSERT_TRUE(PumpUntil([&] { return a.TabCount() == 1 && a.TabText(0) == L"Alpha page"; })) << State();
    EXPECT_EQ(a.TabCount(), 1);

    ::PostMessage(a.frame, WM_COMMAND, kSearch, 0);
    ASSERT_TRUE(PumpUntil([&] { return a.TabText(0) == L"Beta pag..."; })) << State();
    EXPECT_EQ(a.TabCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

namespace {

// Writes a JPEG of one colour at path through GDI+.
bool WriteJpeg(const std::wstring& path, int width, int height, COLORREF colour)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool saved = false;
    {
        Gdiplus::Bitmap picture(width, height, PixelFormat24bppRGB);
        Gdiplus::Graphics graphics(&picture);
        Gdiplus::SolidBrush brush(Gdiplus::Color(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        graphics.FillRectangle(&brush, 0, 0, width, height);
        UINT count = 0, size = 0;
        Gdiplus::GetImageEncodersSize(&count, &size);
        std::vector<BYTE> buffer(size);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
        Gdiplus::GetImageEncoders(count, size, codecs);
        for (UINT i = 0; i < count && !saved; ++i)
            if (wcscmp(codecs[i].MimeType, L"image/jpeg") == 0)
                saved = picture.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

bool Near(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
           std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

// The skin folder beside the program.
std::wstring SkinFolder()
{
    wchar_t program[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"skin";
}

}  // namespace

TEST(BrovixSkin, TheEmptyViewPaintsTheBackgroundPictureTheBuildMakes)
{
    const std::wstring picture = SkinFolder() + L"\\brovix.jpg";
    ASSERT_NE(::GetFileAttributesW(picture.c_str()), INVALID_FILE_ATTRIBUTES) << "the build makes the picture";
    // A point of the picture off its middle, as the system's decoder reads it.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    int width = 0, height = 0;
    COLORREF expected = CLR_INVALID;
    {
        Gdiplus::Bitmap bitmap(picture.c_str());
        width = static_cast<int>(bitmap.GetWidth());
        height = static_cast<int>(bitmap.GetHeight());
        Gdiplus::Color colour;
        if (bitmap.GetLastStatus() == Gdiplus::Ok && bitmap.GetPixel(width / 2 + 15, height / 2 + 15, &colour) == Gdiplus::Ok)
            expected = RGB(colour.GetR(), colour.GetG(), colour.GetB());
    }
    Gdiplus::GdiplusShutdown(token);
    ASSERT_NE(expected, CLR_INVALID);
    ASSERT_FALSE(Near(expected, RGB(255, 255, 255))) << "the point shows nothing of the picture";

    CWebShare* share = KIV_CreateWebShare();
    ASSERT_NE(share, nullptr);
    HWND frame = static_cast<HWND>(share->GetWindowHandle());
    ::SetWindowPos(frame, HWND_TOP, 0, 0, 760, 520, SWP_SHOWWINDOW);
    HWND view = FindDescendant(frame, [](HWND h) { return ::GetDlgCtrlID(h) == AFX_IDW_PANE_FIRST; });
    ASSERT_NE(view, nullptr);
    ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client;
    ::GetClientRect(view, &client);
    // Smaller than the view: centred at its own size.
    ASSERT_LT(width, client.right);
    ASSERT_LT(height, client.bottom);
    const int x = (client.right - width) / 2 + width / 2 + 15, y = (client.bottom - height) / 2 + height / 2 + 15;
    HDC dc = ::GetDC(view);
    const COLORREF shown = ::GetPixel(dc, x, y);
    const COLORREF outside = ::GetPixel(dc, (client.right - width) / 2 - 4, client.bottom / 2);
    ::ReleaseDC(view, dc);
    EXPECT_TRUE(Near(shown, expected)) << std::hex << shown << " where the picture has " << expected;
    EXPECT_EQ(outside, RGB(255, 255, 255));
    ::DestroyWindow(frame);
    KIV_DestoryWebShare(share);
}

TEST(BrovixSkin, TheEmptyViewShowsTheSkinPictureCentredWhereSmallerAndStretchedWhereNot)
{
    const std::wstring folder = SkinFolder();
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring picture = folder + L"\\brovix.jpg";
    // The build's own picture goes aside for the pictures of the cases and
    // comes back after them.
    const std::wstring built = picture + L".built";
    ::DeleteFileW(built.c_str());
    const bool hadBuilt = ::MoveFileW(picture.c_str(), built.c_str()) != FALSE;
    struct PutBack {
        const std::wstring &from, &to;
        bool due;
        ~PutBack()
        {
            if (due)
                ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    } putBack{built, picture, hadBuilt};
    const COLORREF red = RGB(200, 30, 30), white = RGB(255, 255, 255);

    // picture size; then points of the view (fractions) and whether each shows the picture
    struct Case {
        int width, height;
    } cases[] = {{120, 80}, {3000, 60}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteJpeg(picture, c.width, c.height, red));
        CWebShare* share = KIV_CreateWebShare();
        ASSERT_NE(share, nullptr);
        HWND frame = static_cast<HWND>(share->GetWindowHandle());
        ::SetWindowPos(frame, nullptr, 0, 0, 760, 520, SWP_NOZORDER | SWP_SHOWWINDOW);
        HWND view = FindDescendant(frame, [](HWND h) { return ::GetDlgCtrlID(h) == AFX_IDW_PANE_FIRST; });
        ASSERT_NE(view, nullptr);
        ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client;
        ::GetClientRect(view, &client);
        const int cx = client.right / 2, cy = client.bottom / 2;
        HDC dc = ::GetDC(view);
        EXPECT_TRUE(Near(::GetPixel(dc, cx, cy), red)) << c.width;
        // Above and below the picture: white in both cases (it is lower than the view).
        EXPECT_EQ(::GetPixel(dc, cx, cy - c.height / 2 - 4), white) << c.width;
        EXPECT_EQ(::GetPixel(dc, cx, cy + c.height / 2 + 4), white) << c.width;
        // Left of it: white where it is narrower than the view, the picture where it is stretched.
        if (c.width < client.right) {
            EXPECT_EQ(::GetPixel(dc, cx - c.width / 2 - 4, cy), white);
            EXPECT_TRUE(Near(::GetPixel(dc, cx - c.width / 2 + 4, cy), red));
        } else {
            EXPECT_TRUE(Near(::GetPixel(dc, 2, cy), red));
            EXPECT_TRUE(Near(::GetPixel(dc, client.right - 3, cy), red));
        }
        ::ReleaseDC(view, dc);
        // The view keeps the picture, not the file: it can be replaced meanwhile.
        EXPECT_TRUE(::DeleteFileW(picture.c_str())) << ::GetLastError();
        if (c.width == 120)
            kivtest::SaveScreenshotPng(frame, L"brovix_skin.png");
        ::DestroyWindow(frame);
        KIV_DestoryWebShare(share);
    }
    ::DeleteFileW(picture.c_str());
    if (!hadBuilt)
        ::RemoveDirectoryW(folder.c_str());
}

TEST_F(BrovixTest, TheTabStripsButtonsShowTheModulesPictures)
{
    const std::vector<uint8_t> record = MakeRecord(1, 0x50001, "about:blank");
    b.share->ReceiveAction(record.data(), 1032);
    ASSERT_TRUE(PumpUntil([&] { return b.TabCount() == 1 && ::IsWindowVisible(b.Strip()->m_hWnd); })) << State();
    TabCtrl* strip = b.Strip();
    ::RedrawWindow(strip->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // How many pixels of a button are near a colour.
    auto count = [&](TabCtrl::Button button, COLORREF colour) {
        const CRect r = strip->GetButtonRect(button);
        HDC dc = ::GetDC(strip->m_hWnd);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Near(::GetPixel(dc, x, y), colour) ? 1 : 0;
        ::ReleaseDC(strip->m_hWnd, dc);
        return n;
    };
    const COLORREF red = RGB(128, 0, 0), ink = RGB(0, 0, 128);
    kivtest::SaveScreenshotPng(b.frame, L"brovix_strip_buttons.png");
    // The close button's cross in maroon, the menu button's triangle in navy.
    EXPECT_GE(count(TabCtrl::ButtonClose, red), 10);
    EXPECT_GE(count(TabCtrl::ButtonMenu, ink), 10);
    EXPECT_EQ(0, count(TabCtrl::ButtonMenu, red));
}

// The font button's menu (its button stays hidden): five sizes, from the
// largest down, none of which changes the page.
TEST(BrovixResources, TheFontMenuHoldsTheFiveSizes)
{
    HMODULE module = ::GetModuleHandleW(L"Brovix.dll");
    ASSERT_NE(module, nullptr);
    HMENU menu = ::LoadMenuW(module, MAKEINTRESOURCEW(312));
    ASSERT_NE(menu, nullptr);
    HMENU sizes = ::GetSubMenu(menu, 0);
    ASSERT_NE(sizes, nullptr);
    const struct { UINT id; const wchar_t* text; } expected[] = {
        {32783, L"最大"}, {32784, L"较大"}, {32785, L"中等"}, {32786, L"较小"}, {32787, L"最小"},
    };
    ASSERT_EQ(::GetMenuItemCount(sizes), 5);
    for (int i = 0; i < 5; ++i) {
        wchar_t text[32] = {};
        ::GetMenuStringW(sizes, i, text, 32, MF_BYPOSITION);
        EXPECT_EQ(::GetMenuItemID(sizes, i), expected[i].id) << i;
        EXPECT_STREQ(text, expected[i].text) << i;
    }
    ::DestroyMenu(menu);
}
