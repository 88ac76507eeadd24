// CWnd and message maps: creation, the handlers the system's windows name,
// user and registered messages (also posted from other threads),
// commands and notifications, reflection to subclassed controls, the
// pre-translation walk and the window-procedure overrides.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// WM_USER is 1024, so 2024 lies in the WM_USER range, well below WM_APP, and ON_MESSAGE can match
// it at compile time.
const UINT WM_MEMBER_JOINED = 2024;  // an engine event message of the client (WM_USER + 1000)
// COverrideWnd also uses WM_APP_PROBE + 1, + 2 and + 9, so those ids must stay free of other
// meanings here.
const UINT WM_APP_PROBE = WM_APP + 7;
// Registered when the test module's statics initialise. The id is known only at run time, so the
// map has to name it through ON_REGISTERED_MESSAGE rather than ON_MESSAGE.
const UINT s_msgRegistered = ::RegisterWindowMessage(L"kiv-afx-test-registered");

// Each handler only records what it received in a public field, so a test sends a message and then
// reads the field back.
class CProbeWnd : public CWnd {
public:
    CREATESTRUCT created = {};
    int createCount = 0;
    int destroyCount = 0;
    // -1 means no WM_SIZE has arrived yet.
    int sizeCx = -1, sizeCy = -1;
    std::vector<UINT_PTR> timers;
    // A value no test sends, so a stale reading can't pass for a new click.
    CPoint lastClick{-1, -1};
    UINT lastKey = 0;
    UINT hotKeyId = 0, hotKeyModifiers = 0, hotKeyVk = 0;
    ULONG_PTR copyDataWord = 0;
    // The handler overwrites this with cbData, so a test that sends 1 can tell that the handler
    // ran.
    DWORD copyDataSize = 99;
    DWORD memberThread = 0;
    int memberValue = 0;
    LPARAM registeredValue = 0;
    std::vector<UINT> commands;
    UINT rangeCommand = 0;
    int notifyCode = 0;
    // Owned by the window object, so the HBRUSH that OnCtlColor returns stays valid for as long as
    // the object lives.
    CBrush staticBrush{RGB(186, 211, 252)};

    // Passes this as the creation parameter, which the creation test checks arrives in
    // CREATESTRUCT::lpCreateParams. The window is created without WS_VISIBLE.
    BOOL CreateTopLevel()
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW)), L"probe",
                        WS_OVERLAPPEDWINDOW, 50, 50, 320, 240, nullptr, nullptr, this);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct)
    {
        // Copied before the base call, so the fields read back later are exactly what creation
        // passed in.
        created = *lpCreateStruct;
        ++createCount;
        return CWnd::OnCreate(lpCreateStruct);
    }
    afx_msg void OnDestroy()
    {
        ++destroyCount;
        CWnd::OnDestroy();
    }
    afx_msg void OnSize(UINT nType, int cx, int cy)
    {
        CWnd::OnSize(nType, cx, cy);
        sizeCx = cx;
        sizeCy = cy;
    }
    // Killing the timer on its first tick makes each SetTimer produce one entry in timers, however
    // slowly the test pumps.
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        timers.push_back(nIDEvent);
        KillTimer(nIDEvent);
    }
    afx_msg void OnLButtonDown(UINT, CPoint point) { lastClick = point; }
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { lastKey = nChar; }
    // The point arrives in screen coordinates and is converted before the test. For example,
    // client y 5 returns HTCAPTION, while client y 50 falls to the base class and gives HTCLIENT.
    afx_msg LRESULT OnNcHitTest(CPoint point)
    {
        // A caption strip of 10 pixels in the client area moves the window.
        CPoint client = point;
        ScreenToClient(&client);
        if (client.y >= 0 && client.y < 10)
            return HTCAPTION;
        return CWnd::OnNcHitTest(point);
    }
    // nKey1 receives the low word of lParam, which holds the modifiers, and nKey2 receives the
    // high word, which holds the virtual key.
    afx_msg void OnHotKey(UINT nHotKeyId, UINT nKey1, UINT nKey2)
    {
        hotKeyId = nHotKeyId;
        hotKeyModifiers = nKey1;
        hotKeyVk = nKey2;
    }
    // Only dwData and cbData are read, so a COPYDATASTRUCT with a null lpData is accepted. The
    // TRUE returned becomes the result of SendMessage.
    afx_msg BOOL OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct)
    {
        copyDataWord = pCopyDataStruct->dwData;
        copyDataSize = pCopyDataStruct->cbData;
        return TRUE;
    }
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        // Only static controls with id 1014 get the custom colours. Every other control, and every
        // other kind of control colour, goes to the base class.
        if (nCtlColor == CTLCOLOR_STATIC && pWnd && pWnd->GetDlgCtrlID() == 1014) {
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(RGB(255, 255, 255));
            return staticBrush;
        }
        return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    // wParam must point to a heap int made with new, and the handler deletes it. Each posted
    // message therefore needs its own allocation, and a message that is never dispatched leaks its
    // int.
    afx_msg LRESULT OnMemberJoined(WPARAM wParam, LPARAM)
    {
        // Recorded so the cross-thread test can check which thread dispatched the message.
        memberThread = ::GetCurrentThreadId();
        int* value = reinterpret_cast<int*>(wParam);  // a heap copy: the window frees it
        memberValue = *value;
        delete value;
        return 0;
    }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM lParam)
    {
        registeredValue = lParam;
        // 55 becomes the return value of SendMessage for the registered message.
        return 55;
    }
    // An ON_COMMAND handler receives no id, so the id it serves is written out here.
    afx_msg void OnFirst() { commands.push_back(32840); }
    afx_msg void OnRange(UINT nID) { rangeCommand = nID; }
    afx_msg void OnItemNotify(NMHDR* pNMHDR, LRESULT* pResult)
    {
        notifyCode = static_cast<int>(pNMHDR->code);
        *pResult = 1234;
    }
    DECLARE_MESSAGE_MAP()
};

// ON_COMMAND_RANGE includes both ends, 32861 and 32869, so 32870 matches nothing. ON_NOTIFY needs
// both the code NM_CLICK and the control id 1054 to match.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_KEYDOWN()
    ON_WM_NCHITTEST()
    ON_WM_HOTKEY()
    ON_WM_COPYDATA()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_MEMBER_JOINED, &CProbeWnd::OnMemberJoined)
    ON_REGISTERED_MESSAGE(s_msgRegistered, &CProbeWnd::OnRegistered)
    ON_COMMAND(32840, &CProbeWnd::OnFirst)
    ON_COMMAND_RANGE(32861, 32869, &CProbeWnd::OnRange)
    ON_NOTIFY(NM_CLICK, 1054, &CProbeWnd::OnItemNotify)
END_MESSAGE_MAP()

TEST(Wnd, CreationReachesOnCreateAndTheHandleMap)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    EXPECT_EQ(wnd.createCount, 1);
    // CreateTopLevel passed this as the creation parameter.
    EXPECT_EQ(wnd.created.lpCreateParams, &wnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
    CString title;
    wnd.GetWindowText(title);
    EXPECT_STREQ(title.GetString(), L"probe");
    HWND hWnd = wnd.m_hWnd;
    // After DestroyWindow the object loses its handle and the permanent map loses the entry for
    // the old HWND.
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.destroyCount, 1);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// The CWnd destructor destroys a window that is still alive and removes it from the handle map.
TEST(Wnd, AnObjectDestroyedFirstTakesItsWindowAlong)
{
    HWND hWnd = nullptr;
    {
        CProbeWnd wnd;
        ASSERT_TRUE(wnd.CreateTopLevel());
        hWnd = wnd.m_hWnd;
    }
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

TEST(Wnd, HandlersGetTheirUnpackedParameters)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    wnd.MoveWindow(60, 60, 300, 200);
    CRect client;
    wnd.GetClientRect(&client);
    EXPECT_EQ(wnd.sizeCx, client.Width());
    EXPECT_EQ(wnd.sizeCy, client.Height());

    // An x of -3 must come back as -3, so the unpacking into CPoint has to keep the sign of the
    // low word.
    wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 17));
    EXPECT_EQ(wnd.lastClick, CPoint(-3, 17));
    wnd.SendMessage(WM_KEYDOWN, VK_F4, 1);
    EXPECT_EQ(wnd.lastKey, static_cast<UINT>(VK_F4));
    // The launcher's global hot key: id 10001, Alt (1) with F4 (115).
    wnd.SendMessage(WM_HOTKEY, 10001, MAKELPARAM(MOD_ALT, VK_F4));
    EXPECT_EQ(wnd.hotKeyId, 10001u);
    EXPECT_EQ(wnd.hotKeyModifiers, static_cast<UINT>(MOD_ALT));
    EXPECT_EQ(wnd.hotKeyVk, 115u);

    // The client's restart request: cbData 1, no data pointer.
    COPYDATASTRUCT cds = {};
    cds.dwData = 0x12345;
    cds.cbData = 1;
    // SendMessage returns the handler's BOOL.
    EXPECT_EQ(wnd.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), TRUE);
    EXPECT_EQ(wnd.copyDataWord, 0x12345u);
    EXPECT_EQ(wnd.copyDataSize, 1u);
}

TEST(Wnd, HandlerResultsAndDefaultProcessingReachTheCaller)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    CRect client;
    wnd.GetClientRect(&client);
    wnd.ClientToScreen(&client);
    // Inside the strip the handler answers; below it Default() does.
    EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(client.left + 20, client.top + 5)), HTCAPTION);
    // Below the 10-pixel strip OnNcHitTest defers to CWnd, which answers HTCLIENT for a point
    // inside the client area.
    EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(client.left + 20, client.top + 50)), HTCLIENT);
    EXPECT_EQ(wnd.SendMessage(s_msgRegistered, 0, 77), 55);
    EXPECT_EQ(wnd.registeredValue, 77);
}

TEST(Wnd, TimerTicksReachOnTimer)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    // WM_TIMER is generated only while the queue is read, so the test has to pump until OnTimer
    // has recorded a tick.
    wnd.SetTimer(3, 10);
    ASSERT_TRUE(afxtest::PumpUntil([&] { return !wnd.timers.empty(); }));
    EXPECT_EQ(wnd.timers.front(), 3u);
}

TEST(Wnd, AMessagePostedFromAnotherThreadRunsOnTheWindowThread)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    HWND hWnd = wnd.m_hWnd;
    // Written on the poster thread and read on this one after join.
    std::atomic<DWORD> posterThread{0};
    std::thread poster([&] {
        posterThread = ::GetCurrentThreadId();
        ::PostMessage(hWnd, WM_MEMBER_JOINED, reinterpret_cast<WPARAM>(new int(4242)), 0);
    });
    // Joining first guarantees the message is already queued before pumping starts.
    poster.join();
    ASSERT_TRUE(afxtest::PumpUntil([&] { return wnd.memberValue != 0; }));
    EXPECT_EQ(wnd.memberValue, 4242);
    // The handler ran on the thread that pumped, not on the thread that posted.
    EXPECT_EQ(wnd.memberThread, ::GetCurrentThreadId());
    EXPECT_NE(wnd.memberThread, posterThread.load());
}

TEST(Wnd, CommandsReachTheirHandlersByIdAndRange)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    // A high word of 0 marks a menu item and a high word of 1 an accelerator. Both reach the same
    // ON_COMMAND handler, so commands holds 32840 twice.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(32840, 0), 0);       // a menu item
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(32840, 1), 0);       // an accelerator
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(32865, 0), 0);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(32870, 0), 0);       // outside the range: nobody
    EXPECT_EQ(wnd.commands, (std::vector<UINT>{32840, 32840}));
    EXPECT_EQ(wnd.rangeCommand, 32865u);
}

TEST(Wnd, NotificationsReachTheirHandlerWithItsResult)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    NMHDR hdr = {};
    hdr.idFrom = 1054;
    hdr.code = static_cast<UINT>(NM_CLICK);
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 1054, reinterpret_cast<LPARAM>(&hdr)), 1234);
    EXPECT_EQ(wnd.notifyCode, NM_CLICK);
    // The wParam and idFrom of 1055 match no ON_NOTIFY entry, so the result comes from default
    // processing and is 0.
    hdr.idFrom = 1055;  // another control: default processing
    wnd.notifyCode = 0;
    EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 1055, reinterpret_cast<LPARAM>(&hdr)), 0);
    EXPECT_EQ(wnd.notifyCode, 0);
}

TEST(Wnd, ControlColoursComeFromTheParentsHandler)
{
    CProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateTopLevel());
    CStatic label, other;
    ASSERT_TRUE(label.Create(L"服务器", WS_VISIBLE | SS_RIGHT, CRect(10, 20, 80, 40), &wnd, 1014));
    ASSERT_TRUE(other.Create(L"x", WS_VISIBLE, CRect(10, 50, 80, 70), &wnd, 1015));
    // The DC belongs to the label, and the handler sets its text colour, so the colour can be read
    // back from this DC afterwards.
    CClientDC dc(&label);
    LRESULT brush = wnd.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(wnd.staticBrush));
    EXPECT_EQ(dc.GetTextColor(), RGB(255, 255, 255));
    LRESULT otherBrush = wnd.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(other.m_hWnd));
    // The second static control has id 1015, so the base class's brush comes back instead of
    // staticBrush.
    EXPECT_NE(reinterpret_cast<HBRUSH>(otherBrush), static_cast<HBRUSH>(wnd.staticBrush));
}

// ---- Subclassing and reflection ----------------------------------------------------------

class CClickButton : public CButton {
public:
    int reflectedClicks = 0;
    int mouseDowns = 0;
    bool preSubclassed = false;

protected:
    // Called while SubclassDlgItem attaches the object, which the test checks through this flag.
    void PreSubclassWindow() override { preSubclassed = true; }
    // With ON_CONTROL_REFLECT_EX, returning FALSE lets the notification reach the parent's map
    // after the control has handled it. Returning TRUE would keep it from the parent.
    afx_msg BOOL OnReflectedClick()
    {
        ++reflectedClicks;
        return FALSE;  // the parent hears of it too
    }
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point)
    {
        ++mouseDowns;
        CButton::OnLButtonDown(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickButton, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CClickButton::OnReflectedClick)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CButtonHost : public CWnd {
public:
    int parentClicks = 0;
    int editChanges = 0;

protected:
    // Mapped to BN_CLICKED from control 1005.
    afx_msg void OnLogin() { ++parentClicks; }
    // Mapped to EN_CHANGE from control 1001.
    afx_msg void OnEditChange() { ++editChanges; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonHost, CWnd)
    ON_BN_CLICKED(1005, &CButtonHost::OnLogin)
    ON_EN_CHANGE(1001, &CButtonHost::OnEditChange)
END_MESSAGE_MAP()

TEST(Wnd, SubclassedControlsDispatchToTheirObject)
{
    CButtonHost host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr));
    // A raw button with no object of its own, which SubclassDlgItem then attaches to CClickButton.
    HWND hButton = ::CreateWindowEx(0, L"BUTTON", L"登   录", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24,
                                    host.m_hWnd, reinterpret_cast<HMENU>(1005), nullptr, nullptr);
    CClickButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1005, &host));
    EXPECT_TRUE(button.preSubclassed);
    EXPECT_EQ(button.m_hWnd, hButton);
    EXPECT_EQ(host.GetDlgItem(1005), &button);

    // BM_CLICK makes the button send itself a button-down message and then report BN_CLICKED to
    // its parent. That single click is why all three counters reach 1.
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(button.mouseDowns, 1);        // the button's own message
    EXPECT_EQ(button.reflectedClicks, 1);   // its notification, reflected
    EXPECT_EQ(host.parentClicks, 1);        // and the parent's handler

    // Given back, the button reaches only its parent again.
    EXPECT_EQ(button.UnsubclassWindow(), hButton);
    ::SendMessage(hButton, BM_CLICK, 0, 0);
    EXPECT_EQ(button.mouseDowns, 1);
    EXPECT_EQ(button.reflectedClicks, 1);
    EXPECT_EQ(host.parentClicks, 2);
    EXPECT_EQ(CWnd::FromHandlePermanent(hButton), nullptr);
}

TEST(Wnd, ControlsCreatedByTheirClassNotifyTheParentsMap)
{
    CButtonHost host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr));
    CEdit edit;
    // Creating the edit through CEdit does not subclass it further, yet EN_CHANGE still reaches
    // the host's map through its WM_COMMAND.
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 5, 150, 25), &host, 1001));
    edit.SetWindowText(L"账号");
    EXPECT_EQ(host.editChanges, 1);
    // Selecting 0 to -1 selects the whole text, so ReplaceSel leaves only "user".
    edit.SetSel(0, -1);
    edit.ReplaceSel(L"user");
    EXPECT_EQ(host.editChanges, 2);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"user");
}

// A label that chooses its own colours (the parent has no colour handler).
class CColouredLabel : public CStatic {
public:
    CBrush brush{RGB(108, 136, 211)};
    int asked = 0;

protected:
    // Reflected from the parent's WM_CTLCOLORSTATIC. Returning nullptr leaves the colours to the
    // parent. For static controls it sets white text and returns the member brush.
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        ++asked;
        if (nCtlColor != CTLCOLOR_STATIC)
            return nullptr;
        pDC->SetTextColor(RGB(255, 255, 255));
        return brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColouredLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST(Wnd, AControlChoosesItsColoursThroughReflection)
{
    // A plain CWnd has no colour handler, so the brush the host returns can only come from the
    // label's reflected handler.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr));
    CColouredLabel label;
    ASSERT_TRUE(label.Create(L"在线人数", WS_VISIBLE, CRect(5, 5, 100, 25), &host, 1016));
    CClientDC dc(&label);
    LRESULT brush = host.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), reinterpret_cast<LPARAM>(label.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(label.brush));
    EXPECT_EQ(dc.GetTextColor(), RGB(255, 255, 255));
    // One query, one call, so the reflection runs the handler exactly once.
    EXPECT_EQ(label.asked, 1);
}

// ---- Window procedure overrides and pre-translation -----------------------------------

class COverrideWnd : public CWnd {
public:
    std::vector<UINT> seen;
    std::vector<UINT> defaulted;
    int preTranslated = 0;
    bool swallowKeys = false;

    // Sees every message before the message map. WM_APP_PROBE + 1 is answered with 99 here, so it
    // reaches neither the map nor DefWindowProc.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP_PROBE)
            seen.push_back(message);
        if (message == WM_APP_PROBE + 1)
            return 99;  // answered here, before the map
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Records each message at or above WM_APP that falls through to default processing.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP)
            defaulted.push_back(message);
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    // Called for queued messages before they are dispatched. For WM_KEYDOWN it returns
    // swallowKeys, and TRUE means the message is neither translated nor dispatched.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) {
            ++preTranslated;
            return swallowKeys;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }

protected:
    afx_msg LRESULT OnHandled(WPARAM, LPARAM) { return 5; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COverrideWnd, CWnd)
    ON_MESSAGE(WM_APP_PROBE + 2, &COverrideWnd::OnHandled)
END_MESSAGE_MAP()

TEST(Wnd, WindowProcAndDefWindowProcOverridesSeeWhatTheyShould)
{
    COverrideWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"override", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    // No handler is mapped for WM_APP_PROBE, so the result is the 0 from default processing.
    EXPECT_EQ(wnd.SendMessage(WM_APP_PROBE), 0);
    EXPECT_EQ(wnd.SendMessage(WM_APP_PROBE + 1), 99);
    EXPECT_EQ(wnd.SendMessage(WM_APP_PROBE + 2), 5);
    EXPECT_EQ(wnd.seen, (std::vector<UINT>{WM_APP_PROBE}));
    // Only the message without a handler got the default processing.
    EXPECT_EQ(wnd.defaulted, (std::vector<UINT>{WM_APP_PROBE}));
}

TEST(Wnd, PreTranslationClimbsFromAChildToItsParentsObject)
{
    COverrideWnd parent;
    // The parent's object must be found through the edit's parent chain, because the edit has no
    // object of its own.
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    // A child with no object of its own.
    HWND hEdit = ::CreateWindowEx(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, parent.m_hWnd,
                                  reinterpret_cast<HMENU>(1), nullptr, nullptr);
    parent.swallowKeys = true;
    ::PostMessage(hEdit, WM_KEYDOWN, 'A', 0);
    ::PostMessage(hEdit, WM_APP_PROBE + 9, 0, 0);  // marks the end of the posted input
    bool done = false;
    afxtest::PumpUntil([&] {
        MSG msg;
        // PM_NOREMOVE checks for remaining messages addressed to the edit without taking them off
        // the queue.
        done = !::PeekMessage(&msg, hEdit, 0, 0, PM_NOREMOVE);
        return done;
    });
    // The key was handed to the parent's PreTranslateMessage once. Because swallowKeys is set, it
    // went no further.
    EXPECT_EQ(parent.preTranslated, 1);
    wchar_t text[8] = {};
    ::GetWindowText(hEdit, text, 8);
    EXPECT_STREQ(text, L"");  // swallowed: never translated into a character
}

// ---- Command update ----------------------------------------------------------------------

class CUpdateTarget : public CCmdTarget {
public:
    // Two flags that decide what the update handlers set. Without an update handler or a command
    // handler, a menu item is grayed.
    bool chairman = false;
    bool locked = true;

protected:
    afx_msg void OnUpdateFirst(CCmdUI* pCmdUI) { pCmdUI->SetText(chairman ? L"放弃发言" : L"申请发言"); }
    afx_msg void OnUpdateSecond(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(chairman);
        // The item is checked only when both chairman and locked hold, so a target with locked ==
        // false would leave it unchecked even for a chairman.
        pCmdUI->SetCheck(chairman && locked);
    }
    // Empty, but mapping a command handler is enough to keep 32842 enabled.
    afx_msg void OnThird() {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CUpdateTarget, CCmdTarget)
    ON_UPDATE_COMMAND_UI(32840, &CUpdateTarget::OnUpdateFirst)
    ON_UPDATE_COMMAND_UI(32841, &CUpdateTarget::OnUpdateSecond)
    ON_COMMAND(32842, &CUpdateTarget::OnThird)
END_MESSAGE_MAP()

TEST(Wnd, UpdateHandlersSetTheItemsOfAPopupMenu)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 32840, L"申请发言");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, 32841, L"锁定会议");
    popup.AppendMenu(MF_STRING, 32842, L"关于软件");
    popup.AppendMenu(MF_STRING, 32843, L"无处理");

    struct Case {
        bool chairman;
        const wchar_t* firstText;
        bool secondEnabled;
        bool secondChecked;
    } cases[] = {{false, L"申请发言", false, false}, {true, L"放弃发言", true, true}};
    for (const Case& c : cases) {
        CUpdateTarget target;
        target.chairman = c.chairman;
        // With TRUE, a command the target doesn't handle is grayed, as the check on 32843 shows.
        AfxUpdateMenuCommands(&popup, &target, TRUE);
        CString first;
        popup.GetMenuString(32840, first, MF_BYCOMMAND);
        EXPECT_STREQ(first.GetString(), c.firstText);
        UINT second = popup.GetMenuState(32841, MF_BYCOMMAND);
        EXPECT_EQ((second & MF_GRAYED) == 0, c.secondEnabled);
        EXPECT_EQ((second & MF_CHECKED) != 0, c.secondChecked);
        // A command with a handler but no update handler is enabled; one with neither is not.
        EXPECT_EQ(popup.GetMenuState(32842, MF_BYCOMMAND) & MF_GRAYED, 0u);
        EXPECT_NE(popup.GetMenuState(32843, MF_BYCOMMAND) & MF_GRAYED, 0u);
    }
}

TEST(Wnd, TemporaryWrappersServeHandlesWithoutAnObject)
{
    // A raw window, never attached to any CWnd object.
    HWND hWnd = ::CreateWindowEx(0, L"STATIC", L"临时", WS_OVERLAPPED, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->m_hWnd, hWnd);
    // While the same call is running, FromHandle returns the same temporary wrapper for a handle.
    // The permanent map still has no entry for it.
    EXPECT_EQ(CWnd::FromHandle(hWnd), pWnd);  // the same wrapper while the thread is busy
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    CString text;
    pWnd->GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"临时");
    // A null handle gets no wrapper.
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    ::DestroyWindow(hWnd);
}

}  // namespace
