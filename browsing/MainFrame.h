// The shared browser's frame: tool bar with the address box, the tab view
// of pages, and the state the module interface drives (callback, own member
// id, ready, operate right, forced scroll). Interface calls arrive here as
// posted messages and run on the thread that created the frame.
#pragma once
#include <afxwin.h>
#include <afxext.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BrowseActionQueue.h"
#include "BrowseSession.h"

class CFavoriteBar;
class CMyTabView;
class CMyHtmlView;
class CHtmlBrowser;

enum : UINT {
    USER_BROWSE_ACTION_MSG = WM_USER + 100,  // records wait in the frame's queue
    USER_BROWSE_READY_MSG = WM_USER + 101,
    USER_BROWSE_SCROLL_MSG = WM_USER + 102,  // wParam: x, lParam: y
    USER_BROWSE_RIGHT_MSG = WM_USER + 103,   // wParam: granted
    USER_BROWSE_RESYNC_MSG = WM_USER + 104,
};

class CMainFrame;

// The address box: Enter goes to the address, Escape does nothing. It
// knows its frame: hosted in another program's window, the root window
// is the host's.
class CBrovixEdit : public CEdit {
public:
    explicit CBrovixEdit(CMainFrame* pFrame) : m_pFrame(pFrame) {}
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    CMainFrame* m_pFrame;
};

class CMainFrame : public CFrameWndEx {
    DECLARE_DYNAMIC(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    CBrowseSession& Session() { return m_session; }
    const std::shared_ptr<CBrowseActionQueue>& ActionQueue() const { return m_actions; }
    CMyTabView* GetTabView() const { return m_pTabView; }
    CToolBar& GetToolBar() { return m_wndToolBar; }
    CEdit& GetAddressBox() { return m_wndAddress; }
    bool IsCreated() const { return m_bCreated; }

    void SetAddressText(LPCTSTR lpszURL);
    // The address box's Enter, and an opened file.
    void GoToAddress(const CString& address);
    void ShowNotReady();
    // An id for a page this terminal asks for; false after telling the user
    // why there is none (not ready yet, or the pages are at their limit).
    bool NewLocalPageId(uint32_t* pageId);
    // A new page's browser: the system's control, or our own page host where
    // the control cannot show documents.
    CHtmlBrowser* CreatePageBrowser();
    // A local request for a new page (favourites, home); refused until ready.
    void OpenInNewPage(const std::wstring& url);
    CFavoriteBar* GetFavoriteBar() const { return m_pFavoriteBar; }

protected:

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnBrowseAction(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBrowseReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBrowseScroll(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBrowseRight(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnBrowseResync(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBack();
    afx_msg void OnForward();
    afx_msg void OnStop();
    afx_msg void OnRefresh();
    afx_msg void OnHome();
    afx_msg void OnOpen();
    afx_msg void OnFavorites();
    afx_msg void OnSaveAs();
    afx_msg void OnSearch();
    afx_msg void OnNothing() {}
    afx_msg void OnUpdateCommand(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFavorites(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceAddressBox();
    // The records waiting in the queue, in the order they came.
    void ApplyWaitingActions();
    void ApplyReceivedAction(const std::vector<uint8_t>& record);

    CBrowseSession m_session;
    std::shared_ptr<CBrowseActionQueue> m_actions = std::make_shared<CBrowseActionQueue>();
    CToolBar m_wndToolBar;
    CBrovixEdit m_wndAddress{this};
    CStatusBar m_wndStatusBar;
    CMyTabView* m_pTabView = nullptr;
    CFavoriteBar* m_pFavoriteBar = nullptr;
    bool m_bCreated = false;
};
