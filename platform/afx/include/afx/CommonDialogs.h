// The system's common dialogs: file, colour, font and folder. DoModal shows
// the system's dialog (GetOpenFileName, ChooseColor, ChooseFont,
// SHBrowseForFolder) or, while a hook is set, calls the hook instead, which
// reads what the dialog was asked and answers in the same fields the system
// dialog fills (tests answer the dialogs this way, as the message box's).
#pragma once
#include <afx/Dialog.h>

#include <commdlg.h>
#include <richedit.h>
#include <functional>
#include <vector>

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)

public:
    explicit CCommonDialog(CWnd* pParentWnd) : m_pOwner(pParentWnd) {}

protected:
    // Runs the hook, or show() (the system's dialog): IDOK or IDCANCEL.
    INT_PTR Run(const std::function<BOOL()>& show);
    HWND OwnerWindow() const;
    CWnd* m_pOwner;
};

// Returns IDOK (having filled the answer) or IDCANCEL.
typedef std::function<INT_PTR(CCommonDialog& dialog)> AfxCommonDialogHook;
// Sets the hook (an empty one shows the dialogs again) and returns the previous one.
AfxCommonDialogHook AfxSetCommonDialogHook(AfxCommonDialogHook hook);

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)

public:
    // lpszFilter: "Text (*.txt)|*.txt|All (*.*)|*.*||".
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

    INT_PTR DoModal() override;
    CString GetPathName() const { return CString(m_ofn.lpstrFile); }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // What the user chose (hooks answer with it).
    void SetPathName(LPCTSTR lpszPathName);

private:
    std::vector<wchar_t> m_file;
    std::vector<wchar_t> m_filter;
    CString m_defExt;
};

class CColorDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CColorDialog)

public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    CHOOSECOLOR m_cc;
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }

private:
    COLORREF m_custom[16];
};

class CFontDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFontDialog)

public:
    explicit CFontDialog(const LOGFONT* lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
    // Starts from a rich edit's character format: what its mask leaves
    // open (face, size, style) shows no selection. Sizes are converted with
    // the printer's resolution, or the screen's.
    explicit CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags = CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);
    CHOOSEFONT m_cf;
    LOGFONT m_lf;
    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    // The choice as a character format; the mask holds what the user chose
    // (no face, size or style when the dialog reports none; effects and
    // colour only from a dialog with CF_EFFECTS).
    void GetCharFormat(CHARFORMAT& cf) const;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
};

// The folder browser.
class CFolderPickerDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFolderPickerDialog)

public:
    explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    CString m_strTitle;  // the text above the tree
    INT_PTR DoModal() override;
    CString GetPathName() const { return m_strFolder; }
    CString GetFolderPath() const { return m_strFolder; }
    void SetPathName(LPCTSTR lpszFolder) { m_strFolder = lpszFolder; }

private:
    CString m_strFolder;
    DWORD m_dwFlags;
};
