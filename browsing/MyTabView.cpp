/*
 * Keeps the browser's pages as children of a tab strip, with the page list, the strip's tabs and
 * the used-id set kept in step. NavigateOrCreate adds to all three; Close removes the tab and the
 * page, deletes the object, and leaves the id set as it was. Pages and tabs are matched by window
 * handle. A one-second timer starts the pending load of the front page, but only while the view is
 * visible. Selections and close-mark clicks are reported to the frame's session, and OnDraw paints
 * the background picture behind everything.
 */
#include "MyTabView.h"

#include "MainFrame.h"
#include "MyHtmlView.h"
#include "Resource.h"

#include <gdiplus.h>

namespace {

const UINT kTabStripId = 1;
const UINT_PTR kNavigateTimer = 1;  // pending loads start from here, once a second

}  // namespace

// The background picture, read once when the view is made. It is read into
// memory, so the file stays free to be replaced while the view lives.
struct CMyTabView::Skin {
    // Zero when GDI+ did not start; the destructor shuts GDI+ down only for a nonzero token.
    ULONG_PTR token = 0;
    IStream* bytes = nullptr;  // the image reads from here for as long as it lives
    std::unique_ptr<Gdiplus::Image> image;

    Skin()
    {
        Gdiplus::GdiplusStartupInput input;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
            token = 0;
            return;
        }
        // The folder of the running program, not the current one.
        wchar_t path[MAX_PATH] = {};
        // GetModuleFileNameW returns the buffer size when it cuts the path, so n >= MAX_PATH means
        // a truncated path, and then there is no picture.
        const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return;
        std::wstring file(path, n);
        // Keeps everything up to and including the last backslash: C:\App\prog.exe gives
        // C:\App\skin\brovix.jpg. With no backslash, npos + 1 wraps to 0 and the path is relative.
        file = file.substr(0, file.find_last_of(L'\\') + 1) + L"skin\\brovix.jpg";
        bytes = ReadWhole(file);
        if (!bytes)
            return;
        image.reset(Gdiplus::Image::FromStream(bytes));
        // A stream that is not a readable image, or an image with a zero side, leaves no image;
        // SkinSize then reports (0, 0) and OnDraw paints only white.
        if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0 || image->GetHeight() == 0))
            image.reset();
    }
    ~Skin()
    {
        // The image goes first because it still reads from bytes, which is released next; GDI+
        // shuts down last.
        image.reset();
        if (bytes)
            bytes->Release();
        if (token)
            Gdiplus::GdiplusShutdown(token);
    }

    // The whole file as a stream over its own memory; null when it cannot be read.
    static IStream* ReadWhole(const std::wstring& file)
    {
        // The share modes let others write, rename or delete the file while it is being read.
        HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return nullptr;
        LARGE_INTEGER size = {};
        HGLOBAL memory = nullptr;
        // Empty files, and files of 64 MiB or more, get no memory and are not read. The cap also
        // keeps the size within the DWORD passed to ReadFile.
        if (::GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20))
            memory = ::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart));
        bool read = false;
        if (memory) {
            DWORD got = 0;
            void* at = ::GlobalLock(memory);
            // A failed lock or a short read counts as a failed read.
            read = at && ::ReadFile(h, at, static_cast<DWORD>(size.QuadPart), &got, nullptr) &&
                   got == static_cast<DWORD>(size.QuadPart);
            ::GlobalUnlock(memory);
        }
        ::CloseHandle(h);
        IStream* stream = nullptr;
        // With TRUE, the stream owns the memory and frees it on its last Release; the memory is
        // freed here only when there is no stream.
        if (!read || ::CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
            if (memory)
                ::GlobalFree(memory);
            return nullptr;
        }
        return stream;
    }
};

CMyTabView::CMyTabView(CMainFrame* pFrame) : m_pFrame(pFrame) {}

CMyTabView::~CMyTabView() = default;

// For example, a 200x100 picture in a 600x80 view is centred across, at 200..400. Being taller
// than the view, it spans the view's full height, 0..80.
CRect CMyTabView::SkinRect(const CRect& view, CSize picture)
{
    CRect r = view;
    if (picture.cx < view.Width()) {
        r.left = view.left + (view.Width() - picture.cx) / 2;
        r.right = r.left + picture.cx;
    }
    if (picture.cy < view.Height()) {
        r.top = view.top + (view.Height() - picture.cy) / 2;
        r.bottom = r.top + picture.cy;
    }
    return r;
}

CSize CMyTabView::SkinSize() const
{
    if (!m_skin || !m_skin->image)
        return CSize(0, 0);
    return CSize(static_cast<int>(m_skin->image->GetWidth()), static_cast<int>(m_skin->image->GetHeight()));
}

IMPLEMENT_DYNAMIC(CMyTabView, CView)

BEGIN_MESSAGE_MAP(CMyTabView, CView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CMyTabView::PreCreateWindow(CREATESTRUCT& cs)
{
    // The class brush is never painted with, because OnEraseBkgnd skips erasing.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
    return CView::PreCreateWindow(cs);
}

int CMyTabView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A missing or unreadable picture is not an error; the view just has none.
    m_skin.reset(new Skin());
    if (!m_tab.Create(this, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), kTabStripId))
        return -1;
    // The strip's notifications come back to this view through its TabCtrlNotify overrides.
    m_tab.SetNotifyManager(this);
    const COLORREF mask = RGB(255, 0, 255);
    // Both image lists must load for either to reach the strip.
    if (m_tabImages.Create(IDB_BROVIX_TAB_IMAGES, 14, 0, mask) && m_buttonImages.Create(IDB_BROVIX_TAB_BUTTONS, 16, 0, mask))
        m_tab.SetImageLists(&m_tabImages, &m_buttonImages);
    m_tab.ShowTabCloseMark(true);
    LOGFONT lf = {};
    CClientDC dc(this);
    // 8.5/72 inch in pixels: at 96 dpi, MulDiv(85, 96, 720) gives 11. The value is negative so
    // that it asks for character height.
    lf.lfHeight = -MulDiv(85, dc.GetDeviceCaps(LOGPIXELSY), 720);  // 8.5 points
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyn(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
    m_font.CreateFontIndirect(&lf);
    m_tab.SetFont(&m_font);
    m_tab.ShowWindow(SW_HIDE);  // until the first page
    // The timer runs for the view's whole life; each tick does nothing unless a load waits.
    SetTimer(kNavigateTimer, 1000, nullptr);
    return 0;
}

void CMyTabView::OnDestroy()
{
    // Remaining pages are destroyed and deleted here, since a page's own PostNcDestroy does
    // nothing.
    for (CMyHtmlView* pPage : m_pages) {
        pPage->DestroyWindow();
        delete pPage;
    }
    m_pages.clear();
    CView::OnDestroy();
}

bool CMyTabView::NewPageId(uint32_t* pageId) const
{
    // Close never removes an id from m_ids, so an id stays used after its page closes.
    return m_ids.NewPageId(m_pFrame->Session().LocalId(), pageId);
}

CMyHtmlView* CMyTabView::FindPage(uint32_t pageId) const
{
    for (CMyHtmlView* pPage : m_pages)
        if (pPage->GetPageId() == pageId)
            return pPage;
    return nullptr;
}

CMyHtmlView* CMyTabView::PageOfTab(HTAB hTab) const
{
    // A null tab maps to a null window, which no created page has, so the result is nullptr.
    const HWND hWnd = hTab ? m_tab.GetTabWnd(hTab) : nullptr;
    for (CMyHtmlView* pPage : m_pages)
        if (pPage->m_hWnd == hWnd)
            return pPage;
    return nullptr;
}

HTAB CMyTabView::TabOf(const CMyHtmlView* pPage) const
{
    for (int i = 0; i < m_tab.GetCount(); ++i)
        if (m_tab.GetTabWnd(m_tab.GetTab(i)) == pPage->m_hWnd)
            return m_tab.GetTab(i);
    return nullptr;
}

CMyHtmlView* CMyTabView::GetActivePage() const
{
    return PageOfTab(m_tab.GetSel());
}

CMyHtmlView* CMyTabView::NavigateOrCreate(uint32_t pageId, const std::wstring& url, bool received)
{
    // An existing page stops its current load before it takes the new URL. A new page is refused
    // once IsFull.
    CMyHtmlView* pPage = FindPage(pageId);
    if (pPage) {
        pPage->Stop();
    } else {
        if (IsFull())
            return nullptr;
        pPage = new CMyHtmlView(m_pFrame, this, pageId);
        // Pages are children of the strip. The child id grows only when a page is created.
        if (!pPage->Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), &m_tab, m_nNextChildId)) {
            delete pPage;
            return nullptr;
        }
        ++m_nNextChildId;
        m_pages.push_back(pPage);
        // The new tab is selected at once, so the timer loads this page next.
        m_tab.SetSel(m_tab.Add(pPage->m_hWnd, L""));
        m_tab.ShowWindow(SW_SHOW);
        m_ids.Add(pageId);
    }
    // A received page is marked received and not user-started, which restricts its navigations; a
    // local page is the reverse. The URL only waits here, and an empty URL leaves nothing for the
    // timer to start.
    pPage->SetUserStarted(!received);
    pPage->SetReceived(received);
    pPage->SetPendingUrl(url);
    SetPageText(pPage, ShortenTabText(url).c_str());
    return pPage;
}

bool CMyTabView::Activate(uint32_t pageId)
{
    CMyHtmlView* pPage = FindPage(pageId);
    if (!pPage)
        return false;
    // The address box follows the selection and shows the pending URL while the page has not
    // loaded.
    m_tab.SetSel(TabOf(pPage));
    m_tab.Update();
    m_pFrame->SetAddressText(pPage->CurrentUrl().c_str());
    return true;
}

bool CMyTabView::Close(uint32_t pageId)
{
    CMyHtmlView* pPage = FindPage(pageId);
    if (!pPage)
        return false;
    // The frame's active view becomes the tab view, so the page about to be deleted is not left as
    // the active view.
    m_pFrame->SetActiveView(this, FALSE);
    m_tab.Delete(TabOf(pPage));
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i] == pPage)
            m_pages.erase(m_pages.begin() + static_cast<std::ptrdiff_t>(i));
    pPage->DestroyWindow();
    delete pPage;
    m_tab.Update();
    // With no pages left the strip hides, and the background picture shows.
    if (m_pages.empty())
        m_tab.ShowWindow(SW_HIDE);
    CMyHtmlView* pActive = GetActivePage();
    m_pFrame->SetAddressText(pActive ? pActive->CurrentUrl().c_str() : L"");
    return true;
}

void CMyTabView::SetPageText(CMyHtmlView* pPage, LPCTSTR lpszText)
{
    if (HTAB hTab = TabOf(pPage)) {
        m_tab.SetTabText(hTab, lpszText);
        m_tab.Update();
    }
    pPage->SetWindowText(lpszText);  // what the page is called, for tools that read windows
}

void CMyTabView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // Sizes that arrive before OnCreate has made the strip only repaint.
    if (m_tab.m_hWnd)
        m_tab.MoveWindow(0, 0, cx, cy);
    Invalidate(FALSE);  // the background picture follows the view's size
}

void CMyTabView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kNavigateTimer) {
        CView::OnTimer(nIDEvent);
        return;
    }
    // A page received while the shared-browsing tab is hidden loads once it shows.
    CMyHtmlView* pPage = GetActivePage();
    // Nothing loads for a missing page, a hidden view or an empty pending URL. At most the front
    // page starts on each tick.
    if (!pPage || !IsWindowVisible() || pPage->PendingUrl().empty())
        return;
    const std::wstring url = pPage->PendingUrl();
    // The URL is cleared before Navigate2, so the next tick does not start it again, and
    // CurrentUrl falls back to the browser's location.
    pPage->SetPendingUrl(std::wstring());
    pPage->Navigate2(url.c_str());
    m_pFrame->SetAddressText(url.c_str());
}

void CMyTabView::OnTabSelected(TabCtrl*, HTAB hTab)
{
    if (CMyHtmlView* pPage = PageOfTab(hTab)) {
        m_pFrame->SetAddressText(pPage->CurrentUrl().c_str());
        m_pFrame->Session().OnTabSelected(pPage->GetPageId());
    }
}

void CMyTabView::OnLButtonClick(TabCtrl*, HTAB hTab, CPoint point)
{
    const CMyHtmlView* pPage = PageOfTab(hTab);
    // Only clicks inside the close mark count. For a tab spanning x 100..180, a click counts from
    // 164 up to, but not including, 180.
    if (!pPage || !CloseMarkRect(m_tab.GetTabRect(hTab)).PtInRect(point))
        return;
    // While the question is open, records keep coming: the page and its tab
    // may be gone when it is answered. Only the id is kept across it.
    const uint32_t closedId = pPage->GetPageId();
    pPage = nullptr;
    CString text, caption;
    text.LoadString(IDS_BROVIX_CLOSE_PAGE);
    caption.LoadString(IDS_BROVIX_CAPTION);
    if (MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!Close(closedId))
        return;  // another member closed it meanwhile
    CMyHtmlView* pActive = GetActivePage();
    // The session gets the closed id and the page now in front, or none when the last page closed.
    m_pFrame->Session().OnPageClosed(closedId, pActive ? std::optional<uint32_t>(pActive->GetPageId()) : std::nullopt);
}

// Whoever removes a tab, its page goes too: closing here the page is
// already being destroyed and the message finds no window; a tab the
// strip lets go of otherwise leaves no page behind without one.
void CMyTabView::OnTabPreDestroy(TabCtrl*, HTAB hTab)
{
    const HWND hWnd = m_tab.GetTabWnd(hTab);
    if (hWnd && ::IsWindow(hWnd))
        ::PostMessage(hWnd, WM_CLOSE, 0, 0);
}

void CMyTabView::OnButtonMenuClicked(TabCtrl*, const CRect&)
{
    // The frame refuses this request until it is ready.
    m_pFrame->OpenInNewPage(L"about:blank");
}

BOOL CMyTabView::OnEraseBkgnd(CDC* pDC)
{
    (void)pDC;
    return TRUE;  // OnDraw covers everything
}

void CMyTabView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    // White first, so the margins around a centred picture, and a view with no picture, are plain.
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    const CSize picture = SkinSize();
    if (picture.cx == 0 || client.IsRectEmpty())
        return;
    const CRect at = SkinRect(client, picture);
    Gdiplus::Graphics graphics(pDC->m_hDC);
    // GDI+ scales the picture to the rectangle, shrinking it to the view in a dimension where it
    // is larger.
    graphics.DrawImage(m_skin->image.get(), at.left, at.top, at.Width(), at.Height());
}
