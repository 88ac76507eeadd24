#include "Screenshot.h"

#include <gdiplus.h>
#include <string>
#include <vector>

namespace kivtest {
namespace {

bool FindEncoder(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    if (size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// A relative path is taken from the program's folder, not from wherever the
// program was started: a test run by hand from the sources would otherwise
// leave its pictures among them.
std::wstring InProgramFolder(const wchar_t* path)
{
    const bool absolute = path[0] == L'\\' || path[0] == L'/' || (path[0] != 0 && path[1] == L':');
    if (absolute)
        return path;
    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module, length);
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder + path;
}

}  // namespace

bool SaveScreenshotPng(HWND hwnd, const wchar_t* path)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;

    RECT rc;
    if (hwnd)
        GetWindowRect(hwnd, &rc);
    else
        SetRect(&rc, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;

    bool saved = false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A copy of the screen: under Wine PrintWindow leaves out a dialog's
    // child controls, so the window is brought to the top and read back.
    if (hwnd) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
    SelectObject(memory, old);
    {
        Gdiplus::Bitmap image(bitmap, nullptr);
        CLSID png;
        saved = FindEncoder(L"image/png", &png) && image.Save(InProgramFolder(path).c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

}  // namespace kivtest
