/*
 * Implements a small page browser behind the CHtmlBrowser interface. A page is fetched with
 * WinHTTP on a detached thread, parsed into lines of text runs and links, and painted by the host
 * itself with a vertical scroll bar. Navigate, history moves, refresh timers and link clicks all
 * go through Go, which asks the events object first and then calls StartFetch. Results return
 * through a shared mailbox and a posted WM_PAGE_FETCHED, and OnFetched uses only the newest
 * generation. UsePageHost decides between this host and the system's control.
 */
#include "PageHost.h"

#include <afxwin.h>
#include <afx/CommonDialogs.h>
#include <afx/HtmlView.h>

#include <winhttp.h>

#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PageText.h"

namespace {

const UINT WM_PAGE_FETCHED = WM_APP + 1;  // a fetch result waits in the host's mailbox
const UINT_PTR kRefreshTimer = 1;
// Every text line is 20 pixels high; the document height is the lines times 20, plus an 8-pixel
// margin above and below.
const int kLineHeight = 20;
const int kMargin = 8;

// Two calls: the first measures the wide length and the second fills the string. A failed measure
// gives an empty result.
std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

// The same two-step conversion, toward UTF-8.
std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

struct FetchResult {
    // The host's m_generation at the moment the fetch started; OnFetched shows only a result whose
    // generation is still current.
    unsigned generation = 0;
    bool ok = false;
    std::wstring finalUrl;  // after the server's redirects
    std::string body;
};

// Where the fetch threads leave their results for the window. A thread
// fetches as long as the server keeps it, and the window never waits for it:
// the window is only woken, and takes what waits here. Once the host is gone
// the window handle is null, what was waiting went with it, and a result that
// comes later is freed by its thread.
struct FetchMailbox {
    std::mutex lock;  // guards both fields
    HWND window = nullptr;
    std::deque<std::unique_ptr<FetchResult>> results;
};

// One GET over WinHTTP, following redirects; runs on the fetch thread.
void Fetch(const std::wstring& url, FetchResult* result)
{
    // Fixed buffers: a host name, path or query too long for them makes WinHttpCrackUrl fail, and
    // the fetch returns with ok still false.
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    wchar_t host[256] = {}, path[2048] = {};
    parts.lpszHostName = host;
    parts.dwHostNameLength = 256;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 2048;
    wchar_t extra[2048] = {};
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 2048;
    if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts))
        return;
    // No proxy is used, whatever the system's settings.
    HINTERNET session = ::WinHttpOpen(L"Brovix", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
    // Once the session is open, resolve, connect, send and receive each get ten seconds.
    if (!session)
        return;
    ::WinHttpSetTimeouts(session, 10000, 10000, 10000, 10000);
    HINTERNET connection = ::WinHttpConnect(session, host, parts.nPort, 0);
    // The query part is appended to the path, so the server receives the whole object.
    const std::wstring object = std::wstring(path) + extra;
    HINTERNET request = connection ? ::WinHttpOpenRequest(connection, L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                          WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                          parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0)
                                   : nullptr;
    if (request && ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
        ::WinHttpReceiveResponse(request, nullptr)) {
        DWORD status = 0, size = sizeof status;
        ::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                              &status, &size, WINHTTP_NO_HEADER_INDEX);
        // WinHTTP follows redirects itself. Any final status from 200 to 399 counts as ok. The
        // body is read either way, and OnFetched drops it when the status is not ok.
        result->ok = status >= 200 && status < 400;
        wchar_t finalUrl[2048] = {};
        DWORD urlSize = sizeof finalUrl;
        // The URL after redirects, or the requested URL when the option cannot be read; urlSize is
        // counted in bytes.
        result->finalUrl = ::WinHttpQueryOption(request, WINHTTP_OPTION_URL, finalUrl, &urlSize) ? finalUrl : url;
        char buffer[8192];
        DWORD read = 0;
        // Reading stops once 4 MiB or more is held, so the body can exceed that by up to one 8 KiB
        // buffer.
        while (result->body.size() < (4u << 20) && ::WinHttpReadData(request, buffer, sizeof buffer, &read) && read > 0)
            result->body.append(buffer, read);
    }
    if (request)
        ::WinHttpCloseHandle(request);
    if (connection)
        ::WinHttpCloseHandle(connection);
    ::WinHttpCloseHandle(session);
}

// A title as a file name: what a file name cannot hold becomes "_".
std::wstring SafeFileName(const std::wstring& title)
{
    // An empty title gives "page"; otherwise the first 100 characters are used. For example, "A/B:
    // C?" becomes "A_B_ C_".
    std::wstring name = title.empty() ? std::wstring(L"page") : title.substr(0, 100);
    for (wchar_t& c : name)
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c))
            c = L'_';
    return name;
}

class CPageHost;

// The automation object handed out as the host's application: a new window
// a page asks for opens in the host it stands for.
class CHostDispatch : public IDispatch {
public:
    // The host's Destroy clears m_pHost, so an object still held elsewhere then refers to no host.
    explicit CHostDispatch(CPageHost* pHost) : m_pHost(pHost) {}
    virtual ~CHostDispatch() = default;
    CPageHost* m_pHost;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    // It offers no type information and no callable members; it serves only as an identity that
    // OpenWindow maps back to a host.
    STDMETHODIMP GetTypeInfoCount(UINT* p) override { *p = 0; return S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override { *pp = nullptr; return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

private:
    // The count starts at one, held by the host, which releases it in Destroy; the last Release
    // deletes the object.
    ULONG m_refs = 1;
};

// A clickable area recorded while painting; link indexes m_page.links.
struct LinkSpot {
    CRect rect;  // in document coordinates
    int link;
};

// At once the browser interface and its own child window; every notification goes to the events
// object passed to Create.
class CPageHost : public CHtmlBrowser, public CPageHostCommands, public CWnd {
public:
    ~CPageHost() override { Destroy(); }

    BOOL Create(HWND hWndParent, const RECT& rect, CHtmlBrowserEvents* pEvents) override
    {
        m_pEvents = pEvents;
        m_pDispatch = new CHostDispatch(this);
        // The mailbox gets the handle only once the window exists; a result that finishes earlier
        // is dropped by its thread.
        if (!CWnd::CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, CWnd::FromHandle(hWndParent), 0))
            return FALSE;
        std::lock_guard<std::mutex> guard(m_mailbox->lock);
        m_mailbox->window = m_hWnd;
        return TRUE;
    }
    void Destroy() override
    {
        // The events are cut first, so nothing that follows reaches the page view.
        m_pEvents = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mailbox->lock);
            m_mailbox->window = nullptr;
            m_mailbox->results.clear();
        }
        if (m_pDispatch) {
            // Other code may still hold the dispatch object, so its host pointer is cleared before
            // the host's reference is released.
            m_pDispatch->m_pHost = nullptr;
            m_pDispatch->Release();
            m_pDispatch = nullptr;
        }
        if (m_hWnd)
            DestroyWindow();
    }
    HWND GetWindow() const override { return m_hWnd; }
    void SetRect(const RECT& rect) override
    {
        MoveWindow(&rect);
        UpdateScrollBar();
    }

    BOOL Navigate(LPCTSTR lpszURL) override { return Go(lpszURL, true); }
    // Stop only advances the generation. The running fetch goes on, and its result is passed over
    // when it arrives.
    void Stop() override { ++m_generation; }
    void GoBack() override
    {
        // The index moves only when Go goes ahead, so a cancelled navigation leaves it in place.
        // History moves add no entries.
        if (m_historyIndex > 0 && Go(m_history[m_historyIndex - 1], false))
            --m_historyIndex;
    }
    void GoForward() override
    {
        if (m_historyIndex + 1 < m_history.size() && Go(m_history[m_historyIndex + 1], false))
            ++m_historyIndex;
    }
    void Refresh() override
    {
        // A refresh fetches the current location again, keeps the scroll position and sends no
        // navigate-complete event.
        if (!m_location.empty())
            StartFetch(m_location, true);
    }
    CString GetLocationURL() const override { return CString(m_location.c_str()); }
    CString GetLocationName() const override { return CString(Widen(m_page.title).c_str()); }
    BOOL GetScrollOffset(POINT* pOffset) const override
    {
        // Before the first result arrives, no offset is reported and no scroll is accepted.
        if (!m_loaded)
            return FALSE;
        pOffset->x = 0;
        pOffset->y = m_scrollY;
        return TRUE;
    }
    BOOL ScrollTo(int x, int y) override
    {
        (void)x;
        if (!m_loaded)
            return FALSE;
        SetScrollY(y);
        return TRUE;
    }
    void SetSilent(BOOL) override {}
    IDispatch* GetApplication() const override { return m_pDispatch; }

    void SaveAs(CWnd* pOwner) override
    {
        if (!m_loaded)
            return;
        // The default name comes from the page title. The file receives the document exactly as
        // fetched.
        CFileDialog dialog(FALSE, L"htm", SafeFileName(Widen(m_page.title)).c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"网页(*.htm;*.html)|*.htm;*.html|所有文件(*.*)|*.*||", pOwner);
        if (dialog.DoModal() != IDOK)
            return;
        HANDLE file = ::CreateFileW(dialog.GetPathName(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD written = 0;
        // A short write counts as a failure.
        const BOOL whole = ::WriteFile(file, m_body.data(), static_cast<DWORD>(m_body.size()), &written, nullptr) &&
                           written == m_body.size();
        ::CloseHandle(file);
        if (!whole)
            ::DeleteFileW(dialog.GetPathName());  // never a cut page under the name asked for
    }
    void GoSearch() override { Go(DefaultSearchPage(), true); }

    // For example, 30 lines give 30 * 20 + 16 = 616 pixels.
    int DocumentHeight() const { return static_cast<int>(m_page.lines.size()) * kLineHeight + 2 * kMargin; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_VSCROLL:
            OnScrollBar(LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            // One notch (120) scrolls three lines, 60 pixels, up for a forward turn. Deltas under
            // a notch round to zero.
            SetScrollY(m_scrollY - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * kLineHeight);
            return 0;
        case WM_LBUTTONDOWN:
            OnClick(CPoint(GET_X_LPARAM_(lParam), GET_Y_LPARAM_(lParam)));
            return 0;
        case WM_TIMER:
            if (wParam == kRefreshTimer) {
                KillTimer(kRefreshTimer);
                // A page refresh goes to the refresh URL resolved against the location, or reloads
                // the location when there is none. It is a full navigation, added to history.
                const std::string target = ResolvePageUrl(Narrow(m_location), m_page.refreshUrl);
                Go(target.empty() ? m_location : Widen(target), true);
            }
            return 0;
        case WM_PAGE_FETCHED:
            TakeFetched();
            return 0;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    // The coordinates are sign-extended, so positions left of or above the window come out
    // negative.
    static int GET_X_LPARAM_(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }
    static int GET_Y_LPARAM_(LPARAM lp) { return static_cast<short>(HIWORD(lp)); }

    // A navigation: asked of the page, then fetched; false when cancelled.
    bool Go(const std::wstring& url, bool addToHistory)
    {
        if (!m_pEvents)
            return false;
        BOOL cancel = FALSE;
        m_pEvents->OnBrowserBeforeNavigate(url.c_str(), L"", &cancel);
        if (cancel)
            return false;
        if (addToHistory) {
            // Entries ahead of the current one are dropped before the new URL is appended: A,B,C
            // at index 1 becomes A,B,D at index 2.
            m_history.resize(m_history.empty() ? 0 : m_historyIndex + 1);
            m_history.push_back(url);
            m_historyIndex = m_history.size() - 1;
        }
        StartFetch(url, false);
        return true;
    }

    // An earlier fetch still under way is not waited for: its result comes
    // with an older generation and is passed over.
    void StartFetch(const std::wstring& url, bool refresh)
    {
        KillTimer(kRefreshTimer);
        const unsigned generation = ++m_generation;
        m_refreshing = refresh;
        // about:blank never reaches the network and counts as an ok, empty page.
        const bool blank = _wcsicmp(url.c_str(), L"about:blank") == 0;
        // The thread holds its own reference to the mailbox, so it can finish safely after the
        // host is gone.
        std::shared_ptr<FetchMailbox> mailbox = m_mailbox;
        std::thread([mailbox, url, generation, blank] {
            auto result = std::make_unique<FetchResult>();
            result->generation = generation;
            result->ok = blank;
            if (!blank)
                Fetch(url, result.get());
            // A fetch that stopped early leaves finalUrl empty, and the requested URL is used
            // instead.
            if (result->finalUrl.empty())
                result->finalUrl = url;
            std::lock_guard<std::mutex> guard(mailbox->lock);
            if (!mailbox->window)
                return;
            mailbox->results.push_back(std::move(result));
            // A wake-up that cannot be posted leaves the result for the next
            // one, or for the host's end.
            ::PostMessage(mailbox->window, WM_PAGE_FETCHED, 0, 0);
        }).detach();
    }

    void TakeFetched()
    {
        // The page's events may end this host: the mailbox outlives it, and
        // an ended host takes nothing more.
        const std::shared_ptr<FetchMailbox> mailbox = m_mailbox;
        for (;;) {
            std::unique_ptr<FetchResult> result;
            {
                std::lock_guard<std::mutex> guard(mailbox->lock);
                // The lock is released before OnFetched, since the page's events may take long or
                // end the host.
                if (!mailbox->window || mailbox->results.empty())
                    return;
                result = std::move(mailbox->results.front());
                mailbox->results.pop_front();
            }
            OnFetched(*result);
        }
    }

    void OnFetched(const FetchResult& result)
    {
        // A result from an older generation, or one arriving once the events are cut, changes
        // nothing.
        const bool current = result.generation == m_generation && m_pEvents;
        if (current) {
            m_location = result.finalUrl;
            // A failed fetch shows an empty document but still completes as a navigation.
            m_body = result.ok ? result.body : std::string();
            m_page = ParsePage(m_body);
            m_loaded = true;
            m_spots.clear();
            // A refresh keeps the reader's place; a new page starts at the top.
            if (!m_refreshing)
                m_scrollY = 0;
            UpdateScrollBar();
            Invalidate();
            if (!m_refreshing)
                m_pEvents->OnBrowserNavigateComplete(m_location.c_str());
            // m_pEvents is checked again before each later event, because an earlier event may
            // have cleared it.
            if (m_pEvents)
                m_pEvents->OnBrowserTitleChange(m_page.title.empty() ? m_location.c_str() : Widen(m_page.title).c_str());
            if (m_pEvents)
                m_pEvents->OnBrowserDocumentComplete(m_location.c_str());
            static_assert(static_cast<long long>(kMaxRefreshSeconds) * 1000 + 1 <= USER_TIMER_MAXIMUM,
                          "a page's longest refresh fits the timer");
            // A refresh of n seconds fires after n * 1000 + 1 ms, so 0 seconds gives 1 ms. A
            // negative value means no refresh.
            if (m_page.refreshSeconds >= 0)
                SetTimer(kRefreshTimer, static_cast<UINT>(m_page.refreshSeconds) * 1000 + 1, nullptr);
            // Windows the page's scripts open by themselves.
            for (const std::string& popup : m_page.scriptWindows)
                OpenWindow(ResolvePageUrl(Narrow(m_location), popup));
        }
    }

    void OpenWindow(const std::string& url)
    {
        if (!m_pEvents || url.empty())
            return;
        IDispatch* pDisp = nullptr;
        BOOL cancel = FALSE;
        // The events object decides: it may cancel, or return the dispatch object of a new host.
        m_pEvents->OnBrowserNewWindow(&pDisp, &cancel);
        if (cancel || !pDisp)
            return;
        // Only our own hosts are handed out as new windows here.
        auto* pTarget = static_cast<CHostDispatch*>(pDisp);
        if (pTarget->m_pHost)
            pTarget->m_pHost->Navigate(Widen(url).c_str());
    }

    void OnClick(CPoint point)
    {
        SetFocus();
        // Spots are in document coordinates, so the click is moved down by the scroll offset: y 40
        // with a scroll of 100 is tested at 140.
        point.y += m_scrollY;
        for (const LinkSpot& spot : m_spots) {
            if (!spot.rect.PtInRect(point))
                continue;
            const PageLink& link = m_page.links[static_cast<size_t>(spot.link)];
            const std::string url = ResolvePageUrl(Narrow(m_location), link.href);
            // A link that resolves to nothing is ignored.
            if (url.empty())
                return;
            // A _blank target opens as a new window through the events; any other target replaces
            // this page.
            if (link.target == "_blank")
                OpenWindow(url);
            else
                Navigate(Widen(url).c_str());
            return;
        }
    }

    void UpdateScrollBar()
    {
        CRect client;
        GetClientRect(&client);
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // An unloaded page gets the range 0..0. Otherwise the range spans the document, with the
        // client height as one page.
        info.nMax = m_loaded ? DocumentHeight() - 1 : 0;
        info.nPage = static_cast<UINT>(client.Height());
        const int maxY = DocumentHeight() - client.Height();
        // The position is pulled back when the document shrank or the window grew. A 616-pixel
        // document in a 400-pixel client allows at most 216.
        if (m_scrollY > maxY)
            m_scrollY = maxY > 0 ? maxY : 0;
        info.nPos = m_scrollY;
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    }

    void SetScrollY(int y)
    {
        CRect client;
        GetClientRect(&client);
        // The value is clamped high first and then low, so a document shorter than the window
        // scrolls to 0.
        const int maxY = DocumentHeight() - client.Height();
        if (y > maxY)
            y = maxY;
        if (y < 0)
            y = 0;
        if (y == m_scrollY)
            return;
        m_scrollY = y;
        ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
        Invalidate();
    }

    void OnScrollBar(UINT code)
    {
        CRect client;
        GetClientRect(&client);
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        ::GetScrollInfo(m_hWnd, SB_VERT, &info);
        switch (code) {
        case SB_LINEUP: SetScrollY(m_scrollY - kLineHeight); break;
        case SB_LINEDOWN: SetScrollY(m_scrollY + kLineHeight); break;
        case SB_PAGEUP: SetScrollY(m_scrollY - client.Height()); break;
        case SB_PAGEDOWN: SetScrollY(m_scrollY + client.Height()); break;
        case SB_TOP: SetScrollY(0); break;
        // The full height is asked for, and SetScrollY clamps it to the last page.
        case SB_BOTTOM: SetScrollY(DocumentHeight()); break;
        case SB_THUMBTRACK:
        // nTrackPos holds the thumb's position, both while dragging and where it was let go.
        case SB_THUMBPOSITION: SetScrollY(info.nTrackPos); break;
        default: break;
        }
    }

    void Paint()
    {
        // Drawn into a memory bitmap and copied in one BitBlt, so the window never shows a
        // half-drawn page.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
        CBitmap* pOld = memory.SelectObject(&bitmap);
        memory.FillSolidRect(&client, RGB(255, 255, 255));
        CFont* pOldFont = memory.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        memory.SetBkMode(TRANSPARENT);
        // Spots are rebuilt on every paint, runs scrolled out of view included, so a click finds
        // any link by its document position.
        m_spots.clear();
        for (size_t i = 0; i < m_page.lines.size(); ++i) {
            const int top = kMargin + static_cast<int>(i) * kLineHeight;
            int x = kMargin;
            for (const PageRun& run : m_page.lines[i]) {
                const std::wstring text = Widen(run.text);
                CSize extent;
                ::GetTextExtentPoint32(memory.m_hDC, text.c_str(), static_cast<int>(text.size()), &extent);
                if (run.link >= 0)
                    m_spots.push_back(LinkSpot{CRect(x, top, x + extent.cx, top + kLineHeight), run.link});
                const int y = top - m_scrollY;
                // Only lines that overlap the client area are drawn.
                if (y + kLineHeight >= 0 && y < client.Height()) {
                    memory.SetTextColor(run.link >= 0 ? RGB(0, 0, 204) : RGB(0, 0, 0));
                    memory.TextOut(x, y + 2, text.c_str(), static_cast<int>(text.size()));
                    // A one-pixel underline directly below the text, in the link colour.
                    if (run.link >= 0)
                        memory.FillSolidRect(x, y + 2 + extent.cy, extent.cx, 1, RGB(0, 0, 204));
                }
                x += extent.cx;
            }
        }
        dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        // The old font and bitmap go back into the memory DC before the bitmap is destroyed.
        memory.SelectObject(pOldFont);
        memory.SelectObject(pOld);
    }

    CHtmlBrowserEvents* m_pEvents = nullptr;
    CHostDispatch* m_pDispatch = nullptr;
    std::shared_ptr<FetchMailbox> m_mailbox = std::make_shared<FetchMailbox>();
    unsigned m_generation = 0;
    bool m_refreshing = false;
    bool m_loaded = false;
    std::wstring m_location;
    std::string m_body;  // the document as fetched
    PageDocument m_page;
    std::vector<LinkSpot> m_spots;
    int m_scrollY = 0;
    std::vector<std::wstring> m_history;
    size_t m_historyIndex = 0;
};

// The system's control shows documents only where its engine is installed;
// Wine keeps that engine as a separate download.
bool ControlHasDocumentEngine()
{
    // When ntdll does not export wine_get_version, the system's control is taken to have its
    // engine.
    HMODULE ntdll = ::GetModuleHandle(L"ntdll.dll");
    if (!ntdll || !::GetProcAddress(ntdll, "wine_get_version"))
        return true;
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectory(windows, MAX_PATH);
    // The engine unpacks as <folder>\<version>\wine_gecko (the bare folder
    // holds only a plug-in), or is shared by the system as wine-gecko-*.
    for (const std::wstring& folder : {std::wstring(windows) + L"\\system32\\gecko", std::wstring(windows) + L"\\syswow64\\gecko"}) {
        WIN32_FIND_DATA found;
        HANDLE search = ::FindFirstFile((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        bool engine = false;
        do {
            // Any non-dot subfolder that holds a wine_gecko entry counts as the engine.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != L'.' &&
                ::GetFileAttributes((folder + L"\\" + found.cFileName + L"\\wine_gecko").c_str()) != INVALID_FILE_ATTRIBUTES)
                engine = true;
        } while (!engine && ::FindNextFile(search, &found));
        ::FindClose(search);
        if (engine)
            return true;
    }
    for (const wchar_t* shared : {L"Z:\\usr\\share\\wine\\gecko", L"Z:\\opt\\wine\\gecko"})
        if (::GetFileAttributes(shared) != INVALID_FILE_ATTRIBUTES)
            return true;
    return false;
}

}  // namespace

bool UsePageHost()
{
    // "PageHost" under the module's settings: 1 always our host, 0 always the
    // system's control; otherwise our host only where the control cannot show pages.
    DWORD value = 0, size = sizeof value;
    // Any nonzero value chooses this host. A value of another type counts as absent and falls
    // through to detection.
    if (::RegGetValue(HKEY_CURRENT_USER, L"Software\\Local AppWizard-Generated Applications\\Brovix\\Settings",
                      L"PageHost", RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS)
        return value != 0;
    // Detection runs once per process; the setting is read again on every call.
    static const bool noEngine = !ControlHasDocumentEngine();
    return noEngine;
}

std::wstring DefaultSearchPage()
{
    wchar_t page[1024] = {};
    // RegGetValue takes the size in bytes. An absent or empty value gives about:blank.
    DWORD size = sizeof page;
    if (::RegGetValue(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\Main", L"Search Page", RRF_RT_REG_SZ,
                      nullptr, page, &size) != ERROR_SUCCESS || page[0] == 0)
        return L"about:blank";
    return page;
}

CHtmlBrowser* CreatePageHost()
{
    // The caller owns the new host; its destructor calls Destroy.
    return new CPageHost();
}
