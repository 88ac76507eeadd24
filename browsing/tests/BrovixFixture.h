// The shared browser's in-process test fixture: two terminals whose
// modules are joined by a relay that plays the engine, a test web server
// on 127.0.0.1, and the windows a person sees.
#pragma once

#include "TestWebServer.h"
#include "PumpMessages.h"

#include <afxwin.h>
#include <afxres.h>
#include <TabCtrl.h>
#include <commctrl.h>
#include <shlobj.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Screenshot.h"
#include "WebShare.h"
#include "WebShareCallback.h"

// The module instance's factory and release, plus its message pre-translation. PumpUntil passes
// the pre-translation on so keys reach the module as they would in the client.
extern "C" __declspec(dllimport) CWebShare* KIV_CreateWebShare();
extern "C" __declspec(dllimport) void KIV_DestoryWebShare(CWebShare* webShare);
extern "C" __declspec(dllimport) bool BrovixPreTranslateMessage(MSG* pMsg);

namespace brovixtest {

// A member id keeps the conference in the high 16 bits and the member number in the low ones:
// kMember7 = 3 << 16 | 7 = 0x30007.
const uint32_t kConference = 3;
const uint32_t kMember7 = kConference << 16 | 7;
const uint32_t kMember5 = kConference << 16 | 5;

// A record as the documented layout has it: command, page id, URL.
struct Record {
    int32_t command;
    uint32_t pageId;
    std::string url;
};

// Little-endian read. The top byte is cast before its shift by 24 so that a byte of 0x80 or more
// is not shifted as a signed int. Bytes 01 00 05 00 give 0x50001.
inline uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Every record is 1032 bytes: an 8-byte little-endian head, then the URL from offset 8 with no
// terminator written. The zero fill ends it, which is where SendAction's strnlen stops reading.
inline std::vector<uint8_t> MakeRecord(int32_t command, uint32_t pageId, const char* url)
{
    std::vector<uint8_t> bytes(1032, 0);
    const uint32_t c = static_cast<uint32_t>(command);
    const uint8_t head[8] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24),
                             uint8_t(pageId), uint8_t(pageId >> 8), uint8_t(pageId >> 16), uint8_t(pageId >> 24)};
    std::memcpy(bytes.data(), head, 8);
    std::memcpy(bytes.data() + 8, url, strlen(url));
    return bytes;
}

// The engine between the terminals: records go to the other side; scroll
// positions only from the synchronising chairman.
class Relay : public CWebShareCallback {
public:
    // The other terminal's module. While it is null, records are only logged.
    CWebShare* peer = nullptr;
    // Only the chairman forwards scroll positions, and CanBroadcast reports this same flag.
    bool chairman = false;
    // Every record this side sent, decoded and in order. Sent() and the fixture's State() read it.
    std::vector<Record> sent;
    std::vector<std::pair<int, int>> scrolls;

    // Delivery to the peer happens synchronously inside this call, so the peer's handling runs on
    // the sender's call stack before SendAction returns true.
    bool SendAction(const void* data, int length, int headerValue) override
    {
        EXPECT_EQ(1032, length);
        EXPECT_EQ(0, headerValue);
        const uint8_t* p = static_cast<const uint8_t*>(data);
        sent.push_back(Record{static_cast<int32_t>(Le32(p)), Le32(p + 4),
                              std::string(reinterpret_cast<const char*>(p + 8), strnlen(reinterpret_cast<const char*>(p + 8), 1024))});
        if (peer)
            peer->ReceiveAction(data, length);
        return true;
    }
    // Every position is logged, but it reaches the peer only from the chairman.
    int SendScrollPosition(int x, int y) override
    {
        scrolls.emplace_back(x, y);
        if (peer && chairman)
            peer->SetScrollPosition(x, y);
        return 0;
    }
    bool CanBroadcast() override { return chairman; }
};

// Pumps this thread's messages as the client does (the module's
// pre-translation first) until done() holds.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000)
{
    // Waits at most 30 seconds unless told otherwise. The result is false if done() never holds in
    // time.
    return PumpMessagesUntil(done, timeoutMs, BrovixPreTranslateMessage);
}

// EnumChildWindows visits all descendants, not only direct children. The callback is a captureless
// lambda, so its state travels through LPARAM; returning FALSE stops at the first match. The
// result is null when nothing matches.
inline HWND FindDescendant(HWND parent, const std::function<bool(HWND)>& match)
{
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found;
    } search = {&match, nullptr};
    ::EnumChildWindows(parent, [](HWND hWnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if ((*s->match)(hWnd)) {
            s->found = hWnd;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::wstring ClassOf(HWND hWnd)
{
    wchar_t name[64] = {};
    ::GetClassName(hWnd, name, 64);
    return name;
}

inline std::wstring TextOf(HWND hWnd)
{
    wchar_t text[1100] = {};
    ::GetWindowText(hWnd, text, 1100);
    return text;
}

// One terminal: the module, its frame and the windows a person sees.
struct Terminal {
    CWebShare* share = nullptr;
    Relay relay;
    HWND frame = nullptr;

    // The id and callback are set before the frame is used. A failed ASSERT here returns only from
    // Create, so the calling test goes on.
    void Create(uint32_t member, int x)
    {
        share = KIV_CreateWebShare();
        ASSERT_NE(nullptr, share);
        share->SetLocalId(static_cast<int>(member));
        share->SetCallback(&relay);
        frame = static_cast<HWND>(share->GetWindowHandle());
        ASSERT_TRUE(::IsWindow(frame));
        ::SetWindowPos(frame, nullptr, x, 10, 760, 520, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    // The window goes first, then the module. Null members are skipped, so a half-finished Create
    // still tears down.
    void Destroy()
    {
        if (frame)
            ::DestroyWindow(frame);
        if (share)
            KIV_DestoryWebShare(share);
    }
    HWND AddressBox() const
    {
        return FindDescendant(frame, [](HWND h) { return ::GetDlgCtrlID(h) == 32782 && ClassOf(h) == L"Edit"; });
    }
    // The tab strip: control 1 of the frame's view.
    TabCtrl* Strip() const
    {
        // Several windows can carry control id 1; the parent check picks the one inside the main
        // pane.
        HWND strip = FindDescendant(frame, [](HWND h) {
            return ::GetDlgCtrlID(h) == 1 && ::GetDlgCtrlID(::GetParent(h)) == AFX_IDW_PANE_FIRST;
        });
        // Only an MFC object permanently attached to the handle is returned; the cast treats it as
        // the strip.
        return static_cast<TabCtrl*>(CWnd::FromHandlePermanent(strip));
    }
    int TabCount() const { return Strip()->GetCount(); }
    int ActiveTab() const { return Strip()->GetIndex(Strip()->GetSel()); }
    std::wstring TabText(int index) const { return std::wstring(Strip()->GetTabText(Strip()->GetTab(index))); }
    std::vector<std::wstring> Tabs() const
    {
        std::vector<std::wstring> tabs;
        for (int i = 0; i < TabCount(); ++i)
            tabs.push_back(TabText(i));
        return tabs;
    }
    // The page shown: the visible scrolled window inside the tab strip's view.
    HWND ShownPage() const
    {
        // If more than one window matches, enumeration order decides which comes back.
        return FindDescendant(frame, [](HWND h) {
            return ::IsWindowVisible(h) && (::GetWindowLongPtr(h, GWL_STYLE) & WS_VSCROLL) && ClassOf(h) != L"Edit";
        });
    }
    int PageScroll() const { return ::GetScrollPos(ShownPage(), SB_VERT); }
    // The person types an address and presses Enter.
    void Type(const std::wstring& url) const
    {
        // Only the text is set here. The Enter key is posted, so navigation starts when messages
        // are next pumped.
        HWND edit = AddressBox();
        ::SetWindowText(edit, url.c_str());
        ::PostMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    }
    // The person clicks at a point of the strip.
    void Click(CPoint point) const
    {
        ::PostMessage(Strip()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        ::PostMessage(Strip()->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    }
    // The person picks tab index.
    void PickTab(int index) const
    {
        // 8 px in from the left stays clear of the close mark, which PressCloseMark hits 8 px in
        // from the right.
        const CRect tab = Strip()->GetTabRect(Strip()->GetTab(index));
        Click(CPoint(tab.left + 8, tab.CenterPoint().y));
    }
    // The person presses a tab's close mark.
    void PressCloseMark(int index) const
    {
        const CRect tab = Strip()->GetTabRect(Strip()->GetTab(index));
        Click(CPoint(tab.right - 8, tab.CenterPoint().y));
    }
    bool Sent(int32_t command, uint32_t pageId, const std::string& url = std::string()) const
    {
        // Command, page id and URL must all match exactly, and the URL defaults to empty.
        for (const Record& r : relay.sent)
            if (r.command == command && r.pageId == pageId && r.url == url)
                return true;
        return false;
    }
};

inline std::string Narrow(const std::wstring& text)
{
    // Each code unit is cast to char, which is enough for the ASCII text shown in failure
    // messages.
    return std::string(text.begin(), text.end());
}

// The user's home page for the time of a test.
class StartPage {
public:
    explicit StartPage(const std::wstring& url)
    {
        // m_size goes in as the buffer size and comes back as the bytes read. The destructor
        // writes that size back unchanged.
        m_had = ::RegGetValue(HKEY_CURRENT_USER, kKey, L"Start Page", RRF_RT_REG_SZ, nullptr, m_old, &m_size) == ERROR_SUCCESS;
        ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page", REG_SZ, url.c_str(),
                         static_cast<DWORD>((url.size() + 1) * sizeof(wchar_t)));
    }
    ~StartPage()
    {
        if (m_had)
            ::RegSetKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page", REG_SZ, m_old, m_size);
        else
            ::RegDeleteKeyValue(HKEY_CURRENT_USER, kKey, L"Start Page");
    }

private:
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Internet Explorer\\Main";
    wchar_t m_old[1024] = {};
    DWORD m_size = sizeof m_old;
    bool m_had = false;
};

inline std::string LongPage()
{
    // Two hundred paragraphs, enough to give the shown page a vertical scroll range.
    std::string page = "<html><head><title>Long page</title></head><body>";
    for (int i = 1; i <= 200; ++i)
        page += "<p>Line " + std::to_string(i) + " of a long page</p>";
    return page + "</body></html>";
}

class BrovixTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The message-box hook is set before the terminals exist, so every box lands in boxes and
        // is answered IDYES instead of blocking the pump.
        ASSERT_TRUE(server.Start());
        m_previousHook = AfxSetMessageBoxHook([this](HWND, const CString& text, const CString& caption, UINT) {
            boxes.push_back(std::wstring(caption) + L": " + std::wstring(text));
            return IDYES;
        });
        a.Create(kMember7, 0);
        b.Create(kMember5, 780);
        // Peers are wired only after both modules exist. A's records then reach B and B's reach A.
        a.relay.peer = b.share;
        b.relay.peer = a.share;
        a.relay.chairman = true;  // the member who leads
    }
    // Teardown reverses SetUp: terminals first, then the previous hook, then the server.
    void TearDown() override
    {
        a.Destroy();
        b.Destroy();
        AfxSetMessageBoxHook(m_previousHook);
        server.Stop();
    }
    // What both sides show, for a failure's message.
    std::string State() const
    {
        std::string text = "requests " + std::to_string(server.Requests());
        for (const Terminal* t : {&a, &b}) {
            text += t == &a ? "; A tabs:" : "; B tabs:";
            for (const std::wstring& tab : t->Tabs())
                text += " [" + Narrow(tab) + "]";
            text += " address [" + Narrow(TextOf(t->AddressBox())) + "] sent";
            for (const Record& r : t->relay.sent)
                text += " {" + std::to_string(r.command) + "," + std::to_string(r.pageId) + "," + r.url + "}";
        }
        return text;
    }
    // The modules are not made ready in SetUp, so a test can change settings such as the search
    // page first.
    void Ready()
    {
        a.share->SetReady();
        b.share->SetReady();
    }

    TestWebServer server{{
        {"/a.html", "<html><head><title>Alpha page</title></head><body><p>First page</p>"
                    "<a href=\"b.html\">to the second</a></body></html>"},
        {"/b.html", "<html><head><title>Beta page two</title></head><body><h1>Second page</h1></body></html>"},
        {"/long.html", LongPage()},
        {"/refresh.html", "<html><head><title>Moving on</title><meta http-equiv=\"refresh\" content=\"0; url=b.html\">"
                          "</head><body>moving</body></html>"},
        {"/popup.html", "<html><head><title>Popup page</title><script>window.open(\"a.html\")</script></head>"
                        "<body>pop</body></html>"},
    }};
    Terminal a, b;
    // Each message box seen, as "caption: text". Tests expect it empty when nothing should have
    // asked.
    std::vector<std::wstring> boxes;
    AfxMessageBoxHook m_previousHook;
};


}  // namespace brovixtest

using namespace brovixtest;
