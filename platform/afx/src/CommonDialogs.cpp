/*
 * Wraps the Win32 common dialogs for opening or saving a file, picking a colour, picking a font
 * and browsing for a folder as modal dialog objects. Each DoModal hands a lambda to
 * CCommonDialog::Run. If a process-wide hook has been installed with AfxSetCommonDialogHook, Run
 * calls that hook in place of the lambda and maps its answer to IDOK or IDCANCEL. Constructors
 * fill the Win32 request structure with pointers into the object's own members. The owner window
 * is resolved only when the dialog is shown.
 */
#include <afx/CommonDialogs.h>

#include <afx/DC.h>
#include <afx/WinApp.h>

#include <mutex>
#include <shlobj.h>

namespace {

std::mutex& HookLock()  // guards the hook
{
    // Allocated with new and never deleted, so the mutex is never destroyed and stays usable even
    // from static destructors; the hook below is kept the same way.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

AfxCommonDialogHook& Hook()
{
    static AfxCommonDialogHook* hook = new AfxCommonDialogHook;
    return *hook;
}

}  // namespace

// Returns the hook it replaces so a caller can put it back; installing an empty hook makes Run
// show the real system dialogs again.
AfxCommonDialogHook AfxSetCommonDialogHook(AfxCommonDialogHook hook)
{
    std::lock_guard<std::mutex> guard(HookLock());
    AfxCommonDialogHook previous = Hook();
    Hook() = std::move(hook);
    return previous;
}

// ---- CCommonDialog ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

INT_PTR CCommonDialog::Run(const std::function<BOOL()>& show)
{
    // The hook is copied under the lock and called outside it, so a hook that itself calls
    // AfxSetCommonDialogHook does not block on this non-recursive mutex.
    AfxCommonDialogHook hook;
    {
        std::lock_guard<std::mutex> guard(HookLock());
        hook = Hook();
    }
    // Any hook result other than IDOK counts as cancel, and any nonzero BOOL from the system call
    // counts as OK.
    if (hook)
        return hook(*this) == IDOK ? IDOK : IDCANCEL;
    return show() ? IDOK : IDCANCEL;
}

// Owner order: the explicit owner, else the main window's last active popup, else the thread's
// active window, which may be null.
HWND CCommonDialog::OwnerWindow() const
{
    if (m_pOwner)
        return m_pOwner->m_hWnd;
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd && pMainWnd->m_hWnd ? ::GetLastActivePopup(pMainWnd->m_hWnd) : ::GetActiveWindow();
}

// ---- CFileDialog -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_file(MAX_PATH * 4, L'\0'), m_defExt(lpszDefExt)
{
    // The name is truncated to the buffer of MAX_PATH * 4 wide characters and always
    // null-terminated.
    if (lpszFileName)
        lstrcpynW(m_file.data(), lpszFileName, static_cast<int>(m_file.size()));
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
    if (lpszFilter) {
        for (const wchar_t* p = lpszFilter; *p; ++p)
            m_filter.push_back(*p == L'|' ? L'\0' : *p);
        // Two nulls are appended whether or not the input ends in "||". A filter such as "a|b"
        // therefore still ends in a double null.
        m_filter.push_back(L'\0');
        m_filter.push_back(L'\0');
    }
    m_ofn = {};
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    // The dialog writes the chosen path back into m_file through this pointer, and the path
    // accessors read from that same buffer.
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
    m_ofn.lpstrDefExt = lpszDefExt ? m_defExt.GetString() : nullptr;
}

INT_PTR CFileDialog::DoModal()
{
    return Run([this]() {
        // The owner is looked up at show time, not at construction, so it reflects whichever
        // window is active then.
        m_ofn.hwndOwner = OwnerWindow();
        return m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    });
}

void CFileDialog::SetPathName(LPCTSTR lpszPathName)
{
    // Writes into the buffer that DoModal hands to the dialog, truncated to nMaxFile characters.
    lstrcpynW(m_ofn.lpstrFile, lpszPathName, static_cast<int>(m_ofn.nMaxFile));
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    // ReverseFind gives -1 when there is no backslash, so Mid(0) returns the whole path;
    // "C:\a\b.txt" yields "b.txt".
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // Only the last dot counts: "b.tar.gz" gives "gz", and a name without a dot gives an empty
    // extension.
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    // "b.tar.gz" gives "b.tar"; a name without a dot is returned whole.
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

// ---- CColorDialog -----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    // The dialog reads and updates this array of custom colours through lpCustColors, so it lives
    // in the object.
    for (COLORREF& custom : m_custom)
        custom = RGB(255, 255, 255);
    m_cc = {};
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = clrInit;
    m_cc.lpCustColors = m_custom;
    // An initial colour of RGB(0,0,0) is indistinguishable from none here and adds no CC_RGBINIT.
    m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
}

INT_PTR CColorDialog::DoModal()
{
    return Run([this]() {
        m_cc.hwndOwner = OwnerWindow();
        return ::ChooseColorW(&m_cc);
    });
}

// ---- CFontDialog --------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    // With no initial font, the LOGFONT is zeroed and CF_INITTOLOGFONTSTRUCT is left off.
    m_lf = lplfInitial ? *lplfInitial : LOGFONT{};
    m_cf = {};
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags | (lplfInitial ? CF_INITTOLOGFONTSTRUCT : 0);
}

CFontDialog::CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_lf = LOGFONT{};
    const DWORD mask = charformat.dwMask;
    const DWORD effects = charformat.dwEffects;
    if (mask & CFM_SIZE) {
        // Twips (1/1440 inch) to a character height in the device's pixels.
        HDC hDC = pdcPrinter ? pdcPrinter->GetSafeHdc() : ::GetDC(nullptr);
        // Example: 240 twips (12 pt) at 96 pixels per inch gives MulDiv(240, 96, 1440) = 16,
        // stored as -16 so it means character height. A screen DC borrowed with GetDC is released
        // right away.
        m_lf.lfHeight = -::MulDiv(charformat.yHeight, ::GetDeviceCaps(hDC, LOGPIXELSY), 1440);
        if (!pdcPrinter)
            ::ReleaseDC(nullptr, hDC);
    }
    // Each attribute is set only when its mask bit says the CHARFORMAT defines it and the effect
    // bit is also on.
    m_lf.lfWeight = (mask & CFM_BOLD) && (effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    m_lf.lfItalic = (mask & CFM_ITALIC) && (effects & CFE_ITALIC) ? TRUE : FALSE;
    m_lf.lfUnderline = (mask & CFM_UNDERLINE) && (effects & CFE_UNDERLINE) ? TRUE : FALSE;
    m_lf.lfStrikeOut = (mask & CFM_STRIKEOUT) && (effects & CFE_STRIKEOUT) ? TRUE : FALSE;
    m_lf.lfCharSet = (mask & CFM_CHARSET) ? charformat.bCharSet : static_cast<BYTE>(DEFAULT_CHARSET);
    m_lf.lfPitchAndFamily = charformat.bPitchAndFamily;
    if (mask & CFM_FACE)
        lstrcpynW(m_lf.lfFaceName, charformat.szFaceName, LF_FACESIZE);

    m_cf = {};
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.lpLogFont = &m_lf;
    m_cf.hDC = pdcPrinter ? pdcPrinter->GetSafeHdc() : nullptr;
    m_cf.Flags = dwFlags | CF_INITTOLOGFONTSTRUCT;
    // A part of the CHARFORMAT that is left undefined disables the matching selector in the
    // dialog. The style selector needs both bold and italic to be defined.
    if (!(mask & CFM_FACE))
        m_cf.Flags |= CF_NOFACESEL;
    if (!(mask & CFM_SIZE))
        m_cf.Flags |= CF_NOSIZESEL;
    if ((mask & (CFM_BOLD | CFM_ITALIC)) != (CFM_BOLD | CFM_ITALIC))
        m_cf.Flags |= CF_NOSTYLESEL;
    // Auto colour, or a colour the mask leaves undefined, falls back to the system window-text
    // colour.
    m_cf.rgbColors = (effects & CFE_AUTOCOLOR) || !(mask & CFM_COLOR) ? ::GetSysColor(COLOR_WINDOWTEXT) : charformat.crTextColor;
}

void CFontDialog::GetCharFormat(CHARFORMAT& cf) const
{
    cf.cbSize = sizeof(cf);
    cf.dwMask = 0;
    cf.dwEffects = 0;
    // Only selectors the dialog enabled are reported back. Choosing a face also reports the
    // charset.
    if (!(m_cf.Flags & CF_NOFACESEL) && m_lf.lfFaceName[0]) {
        cf.dwMask |= CFM_FACE | CFM_CHARSET;
        lstrcpynW(cf.szFaceName, m_lf.lfFaceName, LF_FACESIZE);
        cf.bCharSet = m_lf.lfCharSet;
        cf.bPitchAndFamily = m_lf.lfPitchAndFamily;
    }
    if (!(m_cf.Flags & CF_NOSIZESEL) && m_cf.iPointSize > 0) {
        cf.dwMask |= CFM_SIZE;
        // Example: iPointSize 120 (12 pt) becomes 240 twips, at 20 twips per point.
        cf.yHeight = m_cf.iPointSize * 2;  // tenths of a point to twips
    }
    if (!(m_cf.Flags & CF_NOSTYLESEL)) {
        cf.dwMask |= CFM_BOLD | CFM_ITALIC;
        cf.dwEffects |= (IsBold() ? CFE_BOLD : 0) | (IsItalic() ? CFE_ITALIC : 0);
    }
    // Underline, strikeout and colour are reported only when the caller asked for the effects
    // controls.
    if (m_cf.Flags & CF_EFFECTS) {
        cf.dwMask |= CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        cf.dwEffects |= (IsUnderline() ? CFE_UNDERLINE : 0) | (IsStrikeOut() ? CFE_STRIKEOUT : 0);
        cf.crTextColor = m_cf.rgbColors;
    }
}

INT_PTR CFontDialog::DoModal()
{
    return Run([this]() {
        m_cf.hwndOwner = OwnerWindow();
        return ::ChooseFontW(&m_cf);
    });
}

// ---- CFolderPickerDialog ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFolderPickerDialog, CCommonDialog)

CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_strFolder(lpszFolder), m_dwFlags(dwFlags)
{
}

INT_PTR CFolderPickerDialog::DoModal()
{
    return Run([this]() {
        BROWSEINFOW info = {};
        info.hwndOwner = OwnerWindow();
        info.lpszTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetString();
        info.ulFlags = m_dwFlags | BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
        // A null result means the user cancelled. The ID list is freed once its path is read.
        PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&info);
        if (!pidl)
            return FALSE;
        wchar_t path[MAX_PATH] = {};
        BOOL bResult = ::SHGetPathFromIDListW(pidl, path);
        ::CoTaskMemFree(pidl);
        // A selection with no file-system path leaves m_strFolder unchanged and returns FALSE.
        if (bResult)
            m_strFolder = path;
        return bResult;
    });
}
