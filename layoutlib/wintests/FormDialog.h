// The dialog the window tests lay out: a label and an edit box in a row, a
// group box with a note, and OK and Cancel of one width at the right. It
// translates itself and lays itself out again when the language changes,
// as a program's dialogs do.
#pragma once

#include "FlexoraTestResource.h"
#include "FxLayoutDialog.h"
#include "Language.h"
#include "Screenshot.h"

#include <string>

class CFormDialog : public CFxLayoutDialog
{
public:
    explicit CFormDialog(const wchar_t* placementSection = nullptr, bool statusBar = false)
        : CFxLayoutDialog(IDD_FORM, nullptr, placementSection, statusBar) {}

    int languageChanges = 0;

    BOOL OnInitDialog() override
    {
        CFxLayoutDialog::OnInitDialog();
        CLanguage::TranslateDialog(m_hWnd, MAKEINTRESOURCEW(IDD_FORM));
        CreateLayout();
        return TRUE;
    }

    void SelfhoodLayout() override
    {
        CFxLayoutWrapper root = CreateRoot(VERTICAL, 0, 10, 0, LaySize{7, 7});
        CFxLayoutWrapper row = pane(HORIZONTAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        row << item(IDC_LABEL, ABSOLUTE_HORZ | ABSOLUTE_VERT) << item(IDC_NAME, ABSOLUTE_VERT, -1, EQUAL_BOTH, 100, 0, 100);
        CFxLayoutWrapper frame = paneCtrl(IDC_FRAME, VERTICAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        frame << item(IDC_NOTE, ABSOLUTE_HORZ | ABSOLUTE_VERT);
        CFxLayoutWrapper buttons = pane(HORIZONTAL, ABSOLUTE_VERT, -1, EQUAL_BOTH, 10, 0);
        buttons << itemGrowing(HORIZONTAL) << item(IDOK, ABSOLUTE_HORZ | ABSOLUTE_VERT, 1, EQUAL_HORZ)
                << item(IDCANCEL, ABSOLUTE_HORZ | ABSOLUTE_VERT, 1, EQUAL_HORZ);
        root << row << frame << buttons;
    }

    // Lays the controls out in a client area of the given size, as a
    // resizable window's size handler does.
    void LayoutAt(int width, int height)
    {
        BeginPlacement(CountHostChildren());
        CRect r(7, 7, width - 7, height - 7);
        Layout(r);
        EndPlacement(nullptr);
    }

protected:
    LRESULT OnLanguageChanged(WPARAM wParam, LPARAM lParam) override
    {
        ++languageChanges;
        CLanguage::TranslateDialog(m_hWnd, MAKEINTRESOURCEW(IDD_FORM));
        CreateLayout();
        return CFxLayoutDialog::OnLanguageChanged(wParam, lParam);
    }
};

namespace fxtest {

inline CRect ChildRect(CWnd* dialog, int id)
{
    CRect r;
    ::GetWindowRect(::GetDlgItem(dialog->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline std::wstring Text(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

// A control's text width in its own font, measured here with GDI.
inline int TextWidth(CWnd* dialog, int id)
{
    HWND control = ::GetDlgItem(dialog->m_hWnd, id);
    std::wstring text = Text(control);
    HDC dc = ::GetDC(control);
    HGDIOBJ former = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, former);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// Saves a screenshot of window under screenshots\ beside the program.
inline bool SaveShot(HWND window, const wchar_t* path)
{
    ::CreateDirectoryW(L"screenshots", nullptr);
    return kivtest::SaveScreenshotPng(window, path);
}

// The folder of the test program, with a trailing backslash: CLanguage
// looks for its "Languages" folder there.
inline std::wstring ProgramFolder()
{
    wchar_t exe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path = exe;
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

// Writes text into the file as UTF-16LE after the byte-order mark FF FE,
// as the library writes its language files; false when it could not.
inline bool WriteUnicodeFile(const std::wstring& path, const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

// The width a layout gives a control sized by its text.
inline int TextSizedWidth(int textWidth)
{
    return textWidth + textWidth / 10 + 20;
}

}  // namespace fxtest
