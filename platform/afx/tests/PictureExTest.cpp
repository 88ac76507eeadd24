// CPictureEx: an animated GIF written out here from the GIF89a format (three
// 8 x 8 frames, red, green and blue, each shown 50 ms) loads with its frames
// and delays; played, the control shows the frames changing on the screen;
// stopped, it keeps its frame; a single picture shows without playing; bad
// input is refused.
#include <PictureEx.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const COLORREF kFrameColours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
const COLORREF kBackground = RGB(255, 255, 255);

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The image data of a frame whose pixels all have colour index `index`,
// with LZW codes of 3 bits (minimum code size 2: clear = 4, end = 5): a
// clear code before every two pixels keeps the code size from growing, so
// no compression is needed to write it.
Bytes SolidImageData(unsigned width, unsigned height, unsigned index)
{
    std::vector<unsigned> codes;
    for (unsigned i = 0; i < width * height; ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(index);
    }
    codes.push_back(5);
    Bytes packed;
    unsigned bits = 0, nBits = 0;
    for (unsigned code : codes) {
        bits |= code << nBits;  // codes are packed from the least significant bit
        nBits += 3;
        while (nBits >= 8) {
            packed.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            nBits -= 8;
        }
    }
    if (nBits)
        packed.push_back(static_cast<uint8_t>(bits & 0xFF));
    Bytes out{2};  // the minimum code size
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at), packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);  // the block terminator
    return out;
}

// A GIF89a of 8 x 8 pixels with one solid frame per colour index given,
// each delayed `centiseconds`, looping for ever.
Bytes MakeGif(const std::vector<unsigned>& frames, unsigned centiseconds)
{
    const unsigned w = 8, h = 8;
    Bytes gif{'G', 'I', 'F', '8', '9', 'a'};
    Put16(gif, w);
    Put16(gif, h);
    gif.push_back(0xF1);  // a global colour table of 4 entries
    gif.push_back(0);     // background colour index
    gif.push_back(0);     // pixel aspect ratio
    const uint8_t table[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    gif.insert(gif.end(), table, table + sizeof(table));
    if (frames.size() > 1) {
        const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0x00, 0x00, 0x00};
        gif.insert(gif.end(), loop, loop + sizeof(loop));
    }
    for (unsigned index : frames) {
        const uint8_t control[] = {0x21, 0xF9, 0x04, 0x04};  // graphic control: dispose by leaving the frame
        gif.insert(gif.end(), control, control + sizeof(control));
        Put16(gif, centiseconds);
        gif.push_back(0);  // no transparent colour (flag clear)
        gif.push_back(0);
        gif.push_back(0x2C);  // image descriptor
        Put16(gif, 0);
        Put16(gif, 0);
        Put16(gif, w);
        Put16(gif, h);
        gif.push_back(0);
        const Bytes data = SolidImageData(w, h, index);
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

bool g_marker = false;
void CALLBACK FireMarker(HWND, UINT, UINT_PTR, DWORD)
{
    g_marker = true;
}

class PictureExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"动画", WS_POPUP | WS_VISIBLE, 40, 40, 120, 120, nullptr, nullptr));
        ASSERT_TRUE(m_picture.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 42, 42), &m_host, 1088));
        m_picture.SetBkColor(kBackground);
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"afx_picture_" + std::wstring(info->name(), info->name() + strlen(info->name())) + L".gif";
    }
    void TearDown() override
    {
        m_picture.UnLoad();
        m_host.DestroyWindow();
        ::DeleteFileW(m_path.c_str());
    }
    bool WriteFile(const Bytes& bytes)
    {
        HANDLE hFile = ::CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const bool ok = ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
        ::CloseHandle(hFile);
        return ok;
    }
    COLORREF Shown(COLORREF expected) { return afxtest::WaitForClientPixel(&m_picture, 3, 3, expected); }

    CWnd m_host;
    CPictureEx m_picture;
    std::wstring m_path;
};

TEST_F(PictureExTest, AnAnimatedGifLoadsWithItsFramesAndDelays)
{
    ASSERT_TRUE(WriteFile(MakeGif({0, 1, 2}, 5)));
    ASSERT_TRUE(m_picture.Load(m_path.c_str()));
    EXPECT_TRUE(m_picture.IsGIF());
    EXPECT_TRUE(m_picture.IsAnimatedGIF());
    EXPECT_EQ(m_picture.GetFrameCount(), 3);
    EXPECT_EQ(m_picture.GetSize(), CSize(8, 8));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m_picture.GetFrameDelay(i), 50);
    EXPECT_FALSE(m_picture.IsPlaying());
    // The file is not held open.
    EXPECT_TRUE(::DeleteFileW(m_path.c_str()));
}

TEST_F(PictureExTest, PlayingShowsTheFramesChangingAndStopKeepsOne)
{
    ASSERT_TRUE(WriteFile(MakeGif({0, 1, 2}, 5)));
    ASSERT_TRUE(m_picture.Load(m_path.c_str()));
    ASSERT_TRUE(m_picture.Draw());
    EXPECT_TRUE(m_picture.IsPlaying());
    // Every frame comes round on the screen, and comes round again.
    for (int round = 0; round < 2; ++round)
        for (COLORREF colour : kFrameColours)
            EXPECT_EQ(Shown(colour), colour);
    // Beyond the picture, the background.
    EXPECT_EQ(afxtest::WaitForClientPixel(&m_picture, 20, 20, kBackground), kBackground);

    m_picture.Stop();
    EXPECT_FALSE(m_picture.IsPlaying());
    const int frame = m_picture.GetCurrentFrame();
    afxtest::PumpPending();
    const COLORREF stopped = afxtest::ClientPixel(&m_picture, 3, 3);
    EXPECT_EQ(stopped, kFrameColours[frame]);
    // Six frame delays later (a timer of the host's that must fire) nothing moved.
    g_marker = false;
    m_host.SetTimer(77, 300, &FireMarker);
    ASSERT_TRUE(afxtest::PumpUntil([] { return g_marker; }, 10000));
    m_host.KillTimer(77);
    EXPECT_EQ(m_picture.GetCurrentFrame(), frame);
    m_picture.RedrawWindow();
    EXPECT_EQ(afxtest::ClientPixel(&m_picture, 3, 3), stopped);

    // Drawn again, it starts from the first frame.
    ASSERT_TRUE(m_picture.Draw());
    EXPECT_EQ(m_picture.GetCurrentFrame(), 0);
    EXPECT_EQ(Shown(kFrameColours[1]), kFrameColours[1]);
}

TEST_F(PictureExTest, ASinglePictureShowsWithoutPlaying)
{
    const Bytes gif = MakeGif({2}, 0);
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, gif.size());
    ASSERT_NE(hGlobal, nullptr);
    memcpy(::GlobalLock(hGlobal), gif.data(), gif.size());
    ::GlobalUnlock(hGlobal);
    ASSERT_TRUE(m_picture.Load(hGlobal, static_cast<DWORD>(gif.size())));
    ::GlobalFree(hGlobal);  // the control keeps its own copy
    EXPECT_TRUE(m_picture.IsGIF());
    EXPECT_FALSE(m_picture.IsAnimatedGIF());
    EXPECT_EQ(m_picture.GetFrameCount(), 1);
    ASSERT_TRUE(m_picture.Draw());
    EXPECT_FALSE(m_picture.IsPlaying());
    EXPECT_EQ(Shown(kFrameColours[2]), kFrameColours[2]);
}

TEST_F(PictureExTest, BadInputIsRefusedAndLeavesNothingLoaded)
{
    ASSERT_TRUE(WriteFile(MakeGif({0, 1}, 5)));
    ASSERT_TRUE(m_picture.Load(m_path.c_str()));

    EXPECT_FALSE(m_picture.Load((m_path + L".missing").c_str()));
    EXPECT_EQ(m_picture.GetFrameCount(), 0);
    EXPECT_FALSE(m_picture.Draw());

    Bytes truncated = MakeGif({0, 1}, 5);
    truncated.resize(10);
    ASSERT_TRUE(WriteFile(truncated));
    EXPECT_FALSE(m_picture.Load(m_path.c_str()));
    ASSERT_TRUE(WriteFile(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}));
    EXPECT_FALSE(m_picture.Load(m_path.c_str()));
    ASSERT_TRUE(WriteFile(Bytes{}));
    EXPECT_FALSE(m_picture.Load(m_path.c_str()));
    EXPECT_FALSE(m_picture.IsGIF());
    EXPECT_EQ(m_picture.GetSize(), CSize(0, 0));
    EXPECT_EQ(Shown(kBackground), kBackground);
}

}  // namespace
