// CFxLayoutDialog: a dialog laid out by its layout tree and following the
// language: its controls' first sizes are recorded before its own
// initialisation, its placement is kept in the profile under a section
// name, an optional status bar sits at its bottom, and the language-change
// message is handed on to its child windows. A derived dialog builds its
// tree in SelfhoodLayout and calls CreateLayout; on a language change it
// translates itself (CLanguage::TranslateDialog) and lays itself out again.
#pragma once

#include "FxLayoutManager.h"

#include <afxext.h>

class CFxLayoutDialog : public CDialog, public CFxLayoutManager
{
    DECLARE_DYNAMIC(CFxLayoutDialog)

public:
    CFxLayoutDialog();
    CFxLayoutDialog(UINT nIDTemplate, CWnd* pParent, const wchar_t* placementSection = nullptr,
                    bool statusBar = false);

    BOOL OnInitDialog() override;
    CRect GetRect() override;
    CStatusBar* GetStatusBar() { return m_bStatusBar ? &m_statusBar : nullptr; }

protected:
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    virtual LRESULT OnLanguageChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLanguageChangedMessage(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    void SaveOriginalCtrlSize() { CFxLayoutManager::SaveOriginalCtrlSize(); }
    DECLARE_MESSAGE_MAP()

    CString m_placementSection;
    bool m_bStatusBar = false;
    CStatusBar m_statusBar;
};

// Creates the status bar the layout hosts put at their bottom: one
// stretching, borderless pane with an empty text. False when it could not
// be made.
bool FxCreateHostStatusBar(CWnd* host, CStatusBar& bar);
