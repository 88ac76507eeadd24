// One page of the browser: a browser view with its page id, what it sent
// last, and whether its next navigation was asked for on this terminal.
#pragma once
#include <afxwin.h>
#include <afxext.h>
#include <afx/HtmlView.h>

#include <cstdint>
#include <string>

#include "BrowseSession.h"

class CMainFrame;
class CMyTabView;

class CMyHtmlView : public CHtmlView {
    DECLARE_DYNAMIC(CMyHtmlView)

public:
    CMyHtmlView(CMainFrame* pFrame, CMyTabView* pTabView, uint32_t pageId);

    uint32_t GetPageId() const { return m_pageId; }
    PageSendState& SendState() { return m_send; }
    void SetUserStarted(bool userStarted) { m_send.userStarted = userStarted; }
    // A received record asked for the next navigation: it must lead to a web page.
    void SetReceived(bool received) { m_received = received; }
    const std::wstring& PendingUrl() const { return m_pendingUrl; }
    void SetPendingUrl(const std::wstring& url) { m_pendingUrl = url; }
    // What the page shows, or is about to load when it has not loaded yet.
    std::wstring CurrentUrl() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The browser's save-as command with its default options.
    void SaveAs();
    // The browser's search page.
    void GoSearch();

protected:
    void PostNcDestroy() override {}  // the tab view deletes its pages
    CHtmlBrowser* CreateBrowser() override;
    void OnBeforeNavigate2(LPCTSTR lpszURL, LPCTSTR lpszTargetFrameName, BOOL* pbCancel) override;
    void OnNavigateComplete2(LPCTSTR strURL) override;
    void OnTitleChange(LPCTSTR lpszText) override;
    void OnNewWindow2(IDispatch** ppDisp, BOOL* Cancel) override;

    afx_msg LRESULT OnParentNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    CMainFrame* m_pFrame;
    CMyTabView* m_pTabView;
    uint32_t m_pageId;
    PageSendState m_send;
    bool m_navigating = true;   // a navigation started less than 10 s ago
    bool m_received = false;
    std::wstring m_pendingUrl;
    std::wstring m_loadedUrl;   // the last URL asked of the browser
};
