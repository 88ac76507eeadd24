// Dialog bars and form views laid out by their layout trees. Unlike a
// dialog, neither takes its own smallest size: the frame around it decides
// its size, and the controls are laid out in it on every size change. A
// form view tells the frame the tracking sizes its tree allows.
#pragma once

#include "FxLayoutManager.h"

#include <afxext.h>

class CFxLayoutDialogBar : public CDialogBar, public CFxLayoutManager
{
    DECLARE_DYNAMIC(CFxLayoutDialogBar)

public:
    CFxLayoutDialogBar();

    // Where a derived bar builds its tree; 0 here.
    virtual int Initialize() { return 0; }
    CRect GetRect() override;
    void ResizeHost(LaySize) override {}
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void UpdateLayout() override { CFxLayoutManager::UpdateLayout(); }
    using CFxLayoutManager::UpdateLayout;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    int m_unused = 0;
};

class CFxLayoutFormView : public CFormView, public CFxLayoutManager
{
    DECLARE_DYNAMIC(CFxLayoutFormView)

public:
    CFxLayoutFormView(UINT nIDTemplate, const wchar_t* placementSection = nullptr);
    void ResizeHost(LaySize) override {}

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

    CString m_placementSection;
};
