// Proves that the platform under the tests behaves as the users' Windows does.
#include <windows.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "AbiProbe.h"
#include "Screenshot.h"

namespace {

// A number in the application's message range, so no system or control message shares it; the
// poster sends the thread id it expects in wParam.
const UINT kPing = WM_APP + 7;

// Stores 1 in the DWORD found through the window's user data when the message runs on the thread
// named in wParam, 2 on any other thread, then posts WM_QUIT to stop the test's pump.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == kPing) {
        auto* seen = reinterpret_cast<DWORD*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        *seen = static_cast<DWORD>(wp) == GetCurrentThreadId() ? 1 : 2;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(Harness, MessagePostedFromAnotherThreadRunsOnTheWindowThread)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KivHarnessProbe";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(wc.lpszClassName, L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    DWORD seen = 0;
    // Set before the poster thread starts, because the procedure dereferences this pointer as soon
    // as the ping arrives.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));

    const DWORD windowThread = GetCurrentThreadId();
    std::thread poster([&] { PostMessageW(hwnd, kPing, windowThread, 0); });
    MSG msg;
    // If the ping never comes, WM_TIMER ends the loop after 10 seconds without being dispatched,
    // seen stays 0 and the check below fails instead of hanging.
    SetTimer(hwnd, 1, 10000, nullptr);  // never wait for ever
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_TIMER)
        DispatchMessageW(&msg);
    poster.join();
    DestroyWindow(hwnd);
    EXPECT_EQ(seen, 1u);
}

TEST(Harness, SecondNamedMutexReportsAlreadyExists)
{
    HANDLE first = CreateMutexW(nullptr, FALSE, L"kiv.harness.mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE second = CreateMutexW(nullptr, FALSE, L"kiv.harness.mutex");
    ASSERT_NE(second, nullptr);
    // Opening an existing name still succeeds and gives a second handle; only the last error tells
    // the two cases apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(first);
}

TEST(Harness, AnsiCodePageIsChinese)
{
    EXPECT_EQ(GetACP(), 936u);
    char bytes[8] = {};
    // Length 2 passes no terminator, so n counts only the converted bytes: two characters at two
    // bytes each in this code page give 4.
    int n = WideCharToMultiByte(CP_ACP, 0, L"\u4f1a\u8bae", 2, bytes, sizeof bytes, nullptr, nullptr);
    ASSERT_EQ(n, 4);
    const unsigned char expected[4] = {0xBB, 0xE1, 0xD2, 0xE9};
    EXPECT_EQ(memcmp(bytes, expected, 4), 0);
}

TEST(Harness, GdiplusJpegRoundTrip)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"kiv_harness.jpg");
    {
        Gdiplus::Bitmap image(123, 45, PixelFormat24bppRGB);
        Gdiplus::Graphics g(&image);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 186, 211, 252));
        g.FillRectangle(&brush, 0, 0, 123, 45);
        UINT count = 0, size = 0;
        // size is in bytes and covers the ImageCodecInfo array plus the strings it points into,
        // hence a byte buffer rather than count elements.
        Gdiplus::GetImageEncodersSize(&count, &size);
        std::vector<BYTE> buf(size);
        auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
        Gdiplus::GetImageEncoders(count, size, codecs);
        CLSID jpeg = {};
        bool found = false;
        for (UINT i = 0; i < count; ++i)
            if (wcscmp(codecs[i].MimeType, L"image/jpeg") == 0) {
                jpeg = codecs[i].Clsid;
                found = true;
            }
        ASSERT_TRUE(found);
        ASSERT_EQ(image.Save(path, &jpeg, nullptr), Gdiplus::Ok);
    }
    {
        // Loading from disk proves the saved JPEG decodes; only the dimensions are compared,
        // because lossy encoding need not keep the fill colour exactly.
        Gdiplus::Bitmap back(path);
        EXPECT_EQ(back.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(back.GetWidth(), 123u);
        EXPECT_EQ(back.GetHeight(), 45u);
    }
    // Only after the scope above, because a Bitmap loaded from a file keeps that file open while
    // it lives.
    DeleteFileW(path);
    Gdiplus::GdiplusShutdown(token);
}

TEST(Harness, ObjectsCrossModuleBoundaries)
{
    // The strings are built in abi_alloc.dll and grown, popped and deleted in abi_free.dll, which
    // works only when both modules share one C++ runtime and heap; 40 minus the one popped leaves
    // 39.
    std::list<std::string>* names = MakeNames(40);
    ASSERT_EQ(names->size(), 40u);
    EXPECT_EQ(GrowAndFree(names), 39u);
}

// A test started from elsewhere (by hand, from the sources) still leaves its
// pictures in its own folder, under the build tree.
TEST(Harness, AScreenshotNamedWithoutAFolderLandsInTheProgramFolder)
{
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring elsewhere = std::wstring(temp) + L"kiv_harness_elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    wchar_t started[MAX_PATH] = {};
    ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, started), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(elsewhere.c_str()));

    const wchar_t* name = L"kiv_harness_relative_shot.png";
    const bool saved = kivtest::SaveScreenshotPng(nullptr, name);
    // Restored straight after the save, so the rest runs from the original folder;
    // RemoveDirectoryW below cannot remove elsewhere while it is still the current directory.
    SetCurrentDirectoryW(started);

    wchar_t module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring beside(module, length);
    beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + name;
    const std::wstring there = elsewhere + L"\\" + name;
    EXPECT_TRUE(saved);
    EXPECT_NE(GetFileAttributesW(beside.c_str()), INVALID_FILE_ATTRIBUTES) << "not in the program's folder";
    EXPECT_EQ(GetFileAttributesW(there.c_str()), INVALID_FILE_ATTRIBUTES) << "in the folder it was started from";
    DeleteFileW(beside.c_str());
    DeleteFileW(there.c_str());
    RemoveDirectoryW(elsewhere.c_str());
}

}  // namespace
