/*
 * Connects the window-free layout core to real windows. It measures controls, namely class, text
 * extent in their own font and first recorded size, into facts for tree items. Control moves are
 * gathered in one deferred-position batch between BeginPlacement and EndPlacement and are drawn
 * afterwards by AfterLayout. The host's background is painted only where no visible child covers
 * it. Window placement is kept as a binary registry value under the program's profile key. The
 * first control sizes must be recorded by SaveOriginalCtrlSize before the layout shrinks or grows
 * anything.
 */
#include "FxLayoutManager.h"

#include "FxPlacement.h"
#include "Language.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

std::wstring ClassOf(HWND window)
{
    // The zero-filled buffer yields an empty name when GetClassNameW fails; a longer class name is
    // cut to 63 characters.
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window)
{
    int length = ::GetWindowTextLengthW(window);
    // One extra character holds the terminator GetWindowTextW writes. A negative length counts as
    // 0, and the result is trimmed to what was actually copied.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    int n = ::GetWindowTextW(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

SIZE Extent(HDC dc, const std::wstring& text)
{
    // Stays at 0 by 0 when measuring fails.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

}  // namespace

bool CFxLayoutManager::UseTextAsSize(CWnd* control)
{
    if (!control || !control->m_hWnd)
        return false;
    std::wstring name = ClassOf(control->m_hWnd);
    // Only these four classes are sized from their text; a ComboBoxEx32 is treated as a combo in
    // FactsOf but is not text-sized here.
    return name == L"Button" || name == L"Static" || name == L"SysLink" || name == L"ComboBox";
}

void CFxLayoutManager::GetTextPixels(CWnd* control, SIZE& size)
{
    size = SIZE{0, 0};
    if (!control || !::IsWindow(control->m_hWnd))
        return;
    HWND window = control->m_hWnd;
    HDC dc = ::GetDC(window);
    if (!dc)
        return;
    // Measures in the font the control draws with. A control without a font is measured in the
    // device context's default font.
    HFONT own = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ former = own ? ::SelectObject(dc, own) : nullptr;
    const std::wstring name = ClassOf(window);
    if (name == L"ComboBox") {
        int count = static_cast<int>(::SendMessageW(window, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            LRESULT length = ::SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
            // Items that report an error or are longer than 4096 characters are skipped rather
            // than measured.
            if (length == CB_ERR || length > 4096)
                continue;
            std::wstring item(static_cast<size_t>(length) + 1, L'\0');
            ::SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
            item.resize(static_cast<size_t>(length));
            SIZE one = Extent(dc, item);
            size.cx = std::max(size.cx, one.cx);
            size.cy = std::max(size.cy, one.cy);
        }
        // The box takes its widest item plus 5 pixels: items 40 and 62 wide give 67. The height is
        // that of the tallest item.
        size.cx += 5;
    } else if (name == L"SysLink") {
        // The visible link text: markup cut at "</a>", then after the first '>'.
        std::wstring text = TextOf(window);
        // The text is cut at "</a>" first and then read after its first '>'. "See <a id=x>help</a>
        // now" thus gives "help"; the text before the link and after it is not measured.
        size_t end = text.find(L"</a>");
        if (end != std::wstring::npos)
            text.resize(end);
        size_t start = text.find(L'>');
        if (start != std::wstring::npos)
            text = text.substr(start + 1);
        LOGFONTW logFont;
        // A link is measured in the language's font when one is set; that font is made only for
        // this measurement and is deleted right after.
        HFONT language = CLanguage::GetLanguageLogFont(logFont) ? ::CreateFontIndirectW(&logFont) : nullptr;
        HGDIOBJ beforeLanguage = language ? ::SelectObject(dc, language) : nullptr;
        size = Extent(dc, text);
        if (language) {
            ::SelectObject(dc, beforeLanguage);
            ::DeleteObject(language);
        }
    } else {
        size = Extent(dc, TextOf(window));
    }
    // The control's own font is deselected before the device context goes back, so the device
    // context is returned with its former font.
    if (former)
        ::SelectObject(dc, former);
    ::ReleaseDC(window, dc);
}

LayControlFacts CFxLayoutManager::FactsOf(CWnd* control)
{
    LayControlFacts facts;
    // A null or destroyed control yields default facts with no window.
    if (!control || !::IsWindow(control->m_hWnd))
        return facts;
    HWND window = control->m_hWnd;
    facts.window = window;
    RECT r;
    ::GetWindowRect(window, &r);
    facts.windowSize = LaySize{r.right - r.left, r.bottom - r.top};
    facts.text = TextOf(window);
    SIZE text;
    GetTextPixels(control, text);
    facts.textSize = LaySize{text.cx, text.cy};
    facts.textSized = UseTextAsSize(control);
    // The size recorded by SaveOriginalCtrlSize, when there is one, lets the core fall back to the
    // template's size of the control.
    facts.hasSavedSize = GetSavedCtlSize(window, facts.savedSize);
    const std::wstring name = ClassOf(window);
    facts.isCombo = name == L"ComboBox" || name == L"ComboBoxEx32";
    facts.isStatic = name == L"Static";
    return facts;
}

namespace {

// In screen coordinates, so that two controls of the same host compare directly. It is all zeros
// for a missing window.
LayRect WindowRectOf(CWnd* control)
{
    RECT r = {0, 0, 0, 0};
    if (control && ::IsWindow(control->m_hWnd))
        ::GetWindowRect(control->m_hWnd, &r);
    return LayRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

CWnd* const CFxLayoutManager::paneNull = nullptr;

// The control is measured now, when the item is built; a later change of its text needs a new item
// to take effect.
CFxLayoutBaseWrapper CFxLayoutManager::item(CWnd* control, LAYRESIZEMODE mode, int group, int equality, int sizeX,
                                           int sizeY, int minX, int minY)
{
    return CFxLayoutCore::item(FactsOf(control), mode, group, equality, sizeX, sizeY, minX, minY);
}

void CFxLayoutManager::CentreControlText(void* window)
{
    // The style bit SS_CENTERIMAGE is ORed in; the other style bits stay as they were.
    HWND control = static_cast<HWND>(window);
    if (::IsWindow(control))
        ::SetWindowLongW(control, GWL_STYLE, ::GetWindowLongW(control, GWL_STYLE) | SS_CENTERIMAGE);
}

LayControlFacts CFxLayoutManager::ControlFacts(const FxControlRef& control)
{
    // A reference by identifier is looked up among the host's children; otherwise its handle is
    // wrapped directly.
    return FactsOf(control.ById() ? Control(control.Id()) : CWnd::FromHandle(static_cast<HWND>(control.Window())));
}

LayRect CFxLayoutManager::ControlRect(const FxControlRef& control)
{
    return WindowRectOf(control.ById() ? Control(control.Id())
                                       : CWnd::FromHandle(static_cast<HWND>(control.Window())));
}

CFxLayoutBaseWrapper CFxLayoutManager::item(UINT controlId, LAYRESIZEMODE mode, int group, int equality, int sizeX,
                                           int sizeY, int minX, int minY)
{
    // Without a host, or without such a child, the item is built from empty facts.
    CWnd* control = m_pHost ? m_pHost->GetDlgItem(static_cast<int>(controlId)) : nullptr;
    return item(control, mode, group, equality, sizeX, sizeY, minX, minY);
}


CWnd* CFxLayoutManager::Control(UINT id) const
{
    // Null until the host window exists, so items made before creation carry no window.
    return m_pHost && m_pHost->m_hWnd ? m_pHost->GetDlgItem(static_cast<int>(id)) : nullptr;
}

CFxLayoutBaseWrapper CFxLayoutManager::itemSpaceBetween(LAYORIENTATION orientation, CWnd* first, CWnd* second)
{
    // Both rectangles are read in screen coordinates, so the space equals the gap the template
    // shows between the two controls.
    return CFxLayoutCore::itemSpaceBetween(orientation, WindowRectOf(first), WindowRectOf(second));
}

CFxLayoutBaseWrapper CFxLayoutManager::itemSpaceBetween(LAYORIENTATION orientation, UINT first, UINT second)
{
    return itemSpaceBetween(orientation, Control(first), Control(second));
}

CFxLayoutBaseWrapper CFxLayoutManager::itemSpaceLike(LAYORIENTATION orientation, CWnd* control)
{
    return CFxLayoutCore::itemSpaceLike(orientation, WindowRectOf(control));
}

CFxLayoutBaseWrapper CFxLayoutManager::itemSpaceLike(LAYORIENTATION orientation, UINT control)
{
    return itemSpaceLike(orientation, Control(control));
}

CFxLayoutWrapper CFxLayoutManager::paneCtrl(CWnd* frame, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
                                            int equality, int spacing, int extraBorder, int titleBorder, int sizeX,
                                            int sizeY, int minX, int minY, int maxX, int maxY)
{
    return MakeFramePane(frame, false, orientation, mode, group, equality, spacing, extraBorder, titleBorder, sizeX,
                         sizeY, minX, minY, maxX, maxY);
}

CFxLayoutWrapper CFxLayoutManager::paneCtrl(UINT frameId, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
                                            int equality, int spacing, int extraBorder, int titleBorder, int sizeX,
                                            int sizeY, int minX, int minY, int maxX, int maxY)
{
    return MakeFramePane(Control(frameId), true, orientation, mode, group, equality, spacing, extraBorder, titleBorder,
                         sizeX, sizeY, minX, minY, maxX, maxY);
}

CFxLayoutWrapper CFxLayoutManager::MakeFramePane(CWnd* frame, bool byIdentifier, LAYORIENTATION orientation,
                                                 LAYRESIZEMODE mode, int group, int equality, int spacing,
                                                 int extraBorder, int titleBorder, int sizeX, int sizeY, int minX,
                                                 int minY, int maxX, int maxY)
{
    // A frame whose window is gone is treated as no frame, which gives a caption width of 0.
    if (frame && !::IsWindow(frame->m_hWnd))
        frame = nullptr;
    int captionWidth = 0;
    if (frame) {
        std::wstring caption = TextOf(frame->m_hWnd);
        SIZE text;
        // Only frames named by identifier get the sample-text measurement; a frame passed by
        // pointer is measured with the caption it has.
        if (byIdentifier && caption.empty()) {
            // An empty caption is measured as a sample text in the default
            // font, which gives the frame room for its line.
            HFONT font = reinterpret_cast<HFONT>(frame->SendMessage(WM_GETFONT));
            // A null font selects the system font. The FALSE flag keeps the frame from redrawing
            // while its text and font are swapped and then put back.
            frame->SendMessage(WM_SETFONT, 0, FALSE);
            ::SetWindowTextW(frame->m_hWnd, L"TextPadding");
            GetTextPixels(frame, text);
            ::SetWindowTextW(frame->m_hWnd, L"");
            frame->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        } else {
            GetTextPixels(frame, text);
        }
        CFxLayoutCtrl::MeasureCaption(LaySize{text.cx, text.cy}, byIdentifier, caption.empty(), titleBorder,
                                      captionWidth);
    }
    return CFxLayoutCore::paneCtrl(frame ? frame->m_hWnd : nullptr, orientation, mode, group, equality, spacing,
                                   extraBorder, titleBorder, captionWidth, sizeX, sizeY, minX, minY, maxX, maxY);
}

CFxLayoutWrapper CFxLayoutManager::paneTab(CTabCtrl* tab, LAYORIENTATION orientation, LAYRESIZEMODE mode, int group,
                                          int equality, int spacing, int extraBorder, int sizeX, int sizeY, int minX,
                                          int minY, int maxX, int maxY)
{
    // AdjustRect with TRUE grows the empty display rectangle to the window it needs. The result is
    // the tab control's border and header thickness around its pages, all zeros without a tab
    // window.
    RECT frame = {0, 0, 0, 0};
    if (tab && tab->m_hWnd)
        tab->AdjustRect(TRUE, &frame);
    return CFxLayoutCore::paneTab(tab ? tab->m_hWnd : nullptr, ToLay(frame), orientation, mode, group, equality,
                                  spacing, extraBorder, sizeX, sizeY, minX, minY, maxX, maxY);
}

void CFxLayoutManager::SaveOriginalCtrlSize()
{
    if (!m_pHost || !m_pHost->m_hWnd)
        return;
    // Only the host's direct children are walked here; SaveSingelCtrlSize goes down into each
    // child's own children.
    for (HWND child = ::GetWindow(m_pHost->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        SaveSingelCtrlSize(child, this);
}

// Called directly, not as a system enumeration callback, and it always returns TRUE. Each window
// records its outer size, in screen pixels, before its children do.
BOOL CALLBACK CFxLayoutManager::SaveSingelCtrlSize(HWND window, CFxLayoutManager* manager)
{
    if (!manager || !::IsWindow(window))
        return TRUE;
    RECT r;
    ::GetWindowRect(window, &r);
    manager->SaveCtlSize(window, CSize(r.right - r.left, r.bottom - r.top));
    // Each child with its own children in turn: every window below is
    // recorded once.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        SaveSingelCtrlSize(child, manager);
    return TRUE;
}

CRect CFxLayoutManager::GetRect()
{
    CRect r(0, 0, 0, 0);
    // The host's client area from its origin, or an empty rectangle before the host window exists.
    if (m_pHost && m_pHost->m_hWnd)
        ::GetClientRect(m_pHost->m_hWnd, &r);
    return r;
}

LayRect CFxLayoutManager::GetLayoutRect()
{
    return ToLay(GetRect());
}

void CFxLayoutManager::Layout(CRect& rect)
{
    LayRect r = ToLay(rect);
    LayoutIn(r);
}

void CFxLayoutManager::SaveCtlSize(HWND window, CSize size)
{
    SaveControlSize(window, LaySize{size.cx, size.cy});
}

CFxLayoutWrapper CFxLayoutManager::CreateRoot(LAYORIENTATION orientation, int titleHeight, int spacing, int extraBorder,
                                              CSize rootBorders)
{
    return CFxLayoutCore::CreateRoot(orientation, titleHeight, spacing, extraBorder,
                                     LaySize{rootBorders.cx, rootBorders.cy});
}

LaySize CFxLayoutManager::GetHostWindowSize()
{
    // The outer size, frame included, unlike GetRect's client size.
    RECT r = {0, 0, 0, 0};
    if (m_pHost && m_pHost->m_hWnd)
        ::GetWindowRect(m_pHost->m_hWnd, &r);
    return LaySize{r.right - r.left, r.bottom - r.top};
}

void CFxLayoutManager::ResizeHost(LaySize size)
{
    // Changes only the size: the position, the z-order and the activation stay as they are.
    if (m_pHost && m_pHost->m_hWnd)
        ::SetWindowPos(m_pHost->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CFxLayoutManager::CountHostChildren()
{
    int count = 0;
    if (m_pHost && m_pHost->m_hWnd)
        for (HWND child = ::GetWindow(m_pHost->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ++count;
    return count;
}

void* CFxLayoutManager::BeginPlacement(int count)
{
    // The manager's own batch: the controls it places go into it until
    // EndPlacement, also when a program lays a rectangle out in between.
    m_deferHandle = ::BeginDeferWindowPos(std::max(count, 1));
    // Marks the batch as this manager's own, so positions asked for before EndPlacement join it
    // rather than starting another. A count of 0 or less is raised to 1.
    m_ownBatch = true;
    return m_deferHandle;
}

bool CFxLayoutManager::EndPlacement(void*)
{
    // The batch as the positions left it: null once one of them failed.
    HDWP batch = static_cast<HDWP>(m_deferHandle);
    // The state is cleared before the batch is ended, so a failing end still leaves the manager
    // ready for the next BeginPlacement. The argument is not used; the stored handle is the one
    // ended.
    m_deferHandle = nullptr;
    m_ownBatch = false;
    return batch && ::EndDeferWindowPos(batch);
}

namespace {

LayRect RectInParent(HWND control)
{
    // Screen coordinates mapped to the parent's client area, the space DeferWindowPos expects;
    // both corners are converted as two points.
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return CFxLayoutManager::ToLay(r);
}

}  // namespace

bool CFxLayoutManager::ReadPlacedControl(void* window, LayPlacedControl& placed)
{
    HWND control = static_cast<HWND>(window);
    if (!::IsWindow(control))
        return false;
    placed.current = RectInParent(control);
    const std::wstring name = ClassOf(control);
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    // This test is true for both the drop-down and the drop-down-list styles, since both carry the
    // CBS_DROPDOWN bit.
    placed.dropDownCombo = name == L"ComboBox" && (style & CBS_DROPDOWN);
    // The low two style bits must equal CBS_SIMPLE and the combo must keep integral height. A
    // child with identifier 1000 must also exist.
    placed.simpleComboWithList = name == L"ComboBox" && (style & 3) == CBS_SIMPLE &&
                                 !(style & CBS_NOINTEGRALHEIGHT) && ::GetDlgItem(control, 1000);
    placed.horizontalTrackBar = name == L"msctls_trackbar32" && !(style & TBS_VERT);
    return true;
}

int CFxLayoutManager::MoveTrackBar(void* window, const LayRect& cell, LayRect& current)
{
    HWND control = static_cast<HWND>(window);
    ::SetWindowPos(control, nullptr, cell.left, cell.top, cell.Width(), cell.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    RECT thumb = {0, 0, 0, 0};
    ::SendMessageW(control, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    current = RectInParent(control);
    // The caller gets the thumb's height. current holds where the bar actually ended up, in parent
    // coordinates.
    return thumb.bottom - thumb.top;
}

void* CFxLayoutManager::DeferPosition(void* batch, void* window, const LayRect& r)
{
    // Returns the batch handle to use from now on, or null when the position fails. SWP_NOREDRAW
    // leaves the drawing to AfterLayout's invalidation.
    return ::DeferWindowPos(static_cast<HDWP>(batch), static_cast<HWND>(window), nullptr, r.left, r.top, r.Width(),
                            r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

bool CFxLayoutManager::GetControlSize(void* window, LaySize& size)
{
    HWND control = static_cast<HWND>(window);
    if (!::IsWindow(control))
        return false;
    RECT r;
    ::GetWindowRect(control, &r);
    size = LaySize{r.right - r.left, r.bottom - r.top};
    return true;
}

bool CFxLayoutManager::MeasureControlText(void* window, LaySize& textSize, int& lineFeeds)
{
    HWND control = static_cast<HWND>(window);
    if (!::IsWindow(control))
        return false;
    SIZE size;
    GetTextPixels(CWnd::FromHandle(control), size);
    textSize = LaySize{size.cx, size.cy};
    std::wstring text = TextOf(control);
    // Each '\n' counts once: "a\nb\nc" gives 2.
    lineFeeds = static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
    return true;
}

void CFxLayoutManager::ReportPlacementFailure()
{
    AfxMessageBox(L"deferwindowpos failed!");
}

void CFxLayoutManager::RefreshUpDownBuddies(HWND parent)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Hidden up-down controls are skipped; an up-down control without a left or right
        // alignment style is not re-attached.
        if (!::IsWindowVisible(child) || ClassOf(child) != L"msctls_updown32")
            continue;
        LONG style = ::GetWindowLongW(child, GWL_STYLE);
        HWND buddy = reinterpret_cast<HWND>(::SendMessageW(child, UDM_GETBUDDY, 0, 0));
        // Setting the same buddy again makes an aligned up-down control place itself beside its
        // buddy's new position.
        if (buddy && (style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)))
            ::SendMessageW(child, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    }
}

void CFxLayoutManager::AfterLayout()
{
    if (!m_pHost || !m_pHost->m_hWnd)
        return;
    // The controls were moved without redrawing, so the whole host is invalidated with erasing,
    // once the buddies sit in their places.
    RefreshUpDownBuddies(m_pHost->m_hWnd);
    ::InvalidateRect(m_pHost->m_hWnd, nullptr, TRUE);
}

namespace {

// The last of the system colours a window class may name (COLOR_MENUBAR).
constexpr ULONG_PTR kLastSystemColour = 30;

}  // namespace

void CFxLayoutManager::EraseBkgnd(CDC* dc)
{
    if (!dc || !m_pHost || !m_pHost->m_hWnd)
        return;
    HWND host = m_pHost->m_hWnd;
    RECT client;
    ::GetClientRect(host, &client);
    // The region starts as the whole client area; every visible child is cut out of it, so only
    // uncovered background is painted.
    HRGN region = ::CreateRectRgnIndirect(&client);
    ::SelectClipRgn(dc->m_hDC, nullptr);
    for (HWND child = ::GetWindow(host, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
        const std::wstring name = ClassOf(child);
        HRGN cut = nullptr;
        if (name == L"Button" && (::GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
            continue;  // a group box paints only its line and caption
        } else if (name == L"SysTabControl32") {
            // Only the tab control's frame and header are cut out; its display area stays in the
            // region and gets the host background.
            RECT display = r;
            ::SendMessageW(child, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
            cut = ::CreateRectRgnIndirect(&r);
            HRGN inner = ::CreateRectRgnIndirect(&display);
            ::CombineRgn(cut, cut, inner, RGN_DIFF);
            ::DeleteObject(inner);
        } else if (name == L"msctls_statusbar32") {
            // Only the size grip's triangle is left out: legs as long as the bar is high, at its
            // right end. A bar 20 pixels high keeps a 20-by-20 triangle.
            POINT grip[3] = {{r.right, r.top}, {r.right, r.bottom}, {r.right - (r.bottom - r.top), r.bottom}};
            cut = ::CreatePolygonRgn(grip, 3, WINDING);
        } else {
            cut = ::CreateRectRgnIndirect(&r);
        }
        ::CombineRgn(region, region, cut, RGN_DIFF);
        ::DeleteObject(cut);
    }
    HBRUSH brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrW(host, GCLP_HBRBACKGROUND));
    // A window class may name its background as a system colour, the
    // colour's number plus one: that colour's brush, as the window system
    // paints such a class.
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(brush);
    // A class value from 1 to 31 is a system colour number plus one: 16, for example, gives the
    // brush of colour 15.
    if (value > 0 && value <= kLastSystemColour + 1)
        brush = ::GetSysColorBrush(static_cast<int>(value - 1));
    // A class without a background brush is painted in the 3D face colour.
    if (!brush)
        brush = ::GetSysColorBrush(COLOR_3DFACE);
    ::FillRgn(dc->m_hDC, region, brush);
    ::DeleteObject(region);
}

namespace {

// The application's profile key: HKCU\Software\<registry key>\<profile>,
// or, for a program without one, HKCU\Software\<program file name>.
std::wstring ProfileKey(const wchar_t* section)
{
    // With registry key "Vendor" and profile "Tool" this gives "Software\Vendor\Tool\<section>".
    // Without them, program "C:\Bin\tool.exe" gives "Software\tool\<section>".
    std::wstring key = L"Software\\";
    CWinApp* app = AfxGetApp();
    if (app && app->m_pszRegistryKey && app->m_pszProfileName) {
        key += std::wstring(app->m_pszRegistryKey) + L"\\" + app->m_pszProfileName;
    } else {
        wchar_t exe[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring name = exe;
        // Without a backslash, find_last_of returns npos and npos + 1 wraps to 0, keeping the
        // whole name. Without a dot the whole name is kept too.
        name = name.substr(name.find_last_of(L'\\') + 1);
        key += name.substr(0, name.find_last_of(L'.'));
    }
    return key + L"\\" + section;
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (::GetMonitorInfoW(monitor, &info)) {
        auto* list = reinterpret_cast<std::vector<LayRect>*>(areas);
        LayRect area = CFxLayoutManager::ToLay(info.rcWork);
        // The primary monitor's work area is put first; the others follow in enumeration order. A
        // monitor whose information cannot be read is skipped.
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            list->insert(list->begin(), area);
        else
            list->push_back(area);
    }
    // TRUE lets the enumeration go on to the next monitor.
    return TRUE;
}

}  // namespace

bool CFxLayoutManager::Save(const wchar_t* section)
{
    // Always true: a missing section or window, or a failing read of the placement, saves nothing
    // and is not reported.
    if (!section || !*section || !m_pHost || !::IsWindow(m_pHost->m_hWnd))
        return true;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (!::GetWindowPlacement(m_pHost->m_hWnd, &wp))
        return true;
    FxPlacement placement;
    placement.flags = wp.flags;
    placement.showCmd = wp.showCmd;
    placement.minX = wp.ptMinPosition.x;
    placement.minY = wp.ptMinPosition.y;
    placement.maxX = wp.ptMaxPosition.x;
    placement.maxY = wp.ptMaxPosition.y;
    placement.normal = ToLay(wp.rcNormalPosition);
    // RegSetKeyValueW creates the key when it does not exist yet; its result is not checked.
    std::string bytes = FxWritePlacement(placement);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), L"WindowPlacement", REG_BINARY, bytes.data(),
                      static_cast<DWORD>(bytes.size()));
    return true;
}

bool CFxLayoutManager::Load(const wchar_t* section)
{
    if (!section || !*section || !m_pHost || !::IsWindow(m_pHost->m_hWnd))
        return true;
    // The four spare bytes let a value slightly longer than the record be read, so that
    // FxReadPlacement can turn it down by its size. A longer value fails at RegGetValueW and
    // leaves the window unchanged.
    uint8_t bytes[kFxPlacementBytes + 4] = {};
    DWORD size = sizeof(bytes);
    if (::RegGetValueW(HKEY_CURRENT_USER, ProfileKey(section).c_str(), L"WindowPlacement", RRF_RT_REG_BINARY, nullptr,
                       bytes, &size) != ERROR_SUCCESS)
        return true;
    FxPlacement placement;
    if (!FxReadPlacement(bytes, size, placement))
        return true;  // another length or a damaged record: the window stays where it is
    std::vector<LayRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    // Is false when the record cannot be kept on any work area; the window then keeps its current
    // place.
    if (!FxKeepPlacementVisible(placement, areas))
        return true;
    // The record as stored: its flags, its minimised and maximised
    // positions and its normal rectangle (kept on a screen). The window
    // opens shown: only a maximised one comes back as it was, any other
    // state (hidden, minimised) as a normal window.
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    wp.flags = placement.flags;
    wp.showCmd = FxShownState(placement.showCmd);
    wp.ptMinPosition = POINT{placement.minX, placement.minY};
    wp.ptMaxPosition = POINT{placement.maxX, placement.maxY};
    wp.rcNormalPosition = ToRect(placement.normal);
    ::SetWindowPlacement(m_pHost->m_hWnd, &wp);
    return true;
}
