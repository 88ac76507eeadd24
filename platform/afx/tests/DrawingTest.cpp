// Drawing: device contexts and GDI objects drawing into bitmaps whose pixels
// the test reads, a window painting itself, and GDI+ pictures drawn
// stretched into a device context as the skins are.
#include <afxwin.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <gdiplus.h>

#include <string>

namespace {

// Shared by the bitmap tests and the painted window; the pixels read back are compared with these
// values for exact equality.
const COLORREF kPanelBlue = RGB(186, 211, 252);
const COLORREF kHoverBlue = RGB(108, 136, 211);

// A memory DC with a 24-bit bitmap selected, as a drawing surface.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = nullptr;
    // The bitmap is made compatible with the screen DC rather than with the new memory DC, because
    // a fresh memory DC holds a one-by-one monochrome bitmap and a bitmap compatible with it would
    // be monochrome too.
    Surface(int cx, int cy)
    {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, cx, cy);
        pOld = dc.SelectObject(&bitmap);
    }
    // Puts the DC's original bitmap back so that this bitmap is no longer selected when the
    // CBitmap member is destroyed, which happens before the DC's.
    ~Surface() { dc.SelectObject(pOld); }
};

TEST(Drawing, GdiObjectsDrawIntoAMemoryBitmap)
{
    Surface s(40, 30);
    CRect all(0, 0, 40, 30);
    s.dc.FillSolidRect(&all, kPanelBlue);
    CPen white(PS_SOLID, 2, RGB(255, 255, 255));
    CPen* pOldPen = s.dc.SelectObject(&white);
    ASSERT_NE(pOldPen, nullptr);
    // The close mark of the launcher's windows: a white cross of width 2.
    s.dc.MoveTo(26, 6);
    s.dc.LineTo(34, 14);
    s.dc.MoveTo(34, 6);
    s.dc.LineTo(26, 14);
    s.dc.SelectObject(pOldPen);
    CBrush hover(kHoverBlue);
    s.dc.FillRect(CRect(2, 16, 12, 26), &hover);
    // Draw3dRect paints the top and left edges in the first colour and the right and bottom in the
    // second; the rectangle's right and bottom are exclusive, so those edges lie at x=23 and y=25.
    s.dc.Draw3dRect(CRect(14, 16, 24, 26), RGB(255, 0, 0), RGB(0, 0, 255));

    EXPECT_EQ(s.dc.GetPixel(1, 1), kPanelBlue);
    EXPECT_EQ(s.dc.GetPixel(30, 10), RGB(255, 255, 255));  // where the lines cross
    EXPECT_EQ(s.dc.GetPixel(5, 20), kHoverBlue);
    EXPECT_EQ(s.dc.GetPixel(14, 16), RGB(255, 0, 0));       // top-left edge
    EXPECT_EQ(s.dc.GetPixel(23, 25), RGB(0, 0, 255));       // bottom-right edge
    // Draw3dRect paints only a one-pixel border, so (18,20) keeps the background fill.
    EXPECT_EQ(s.dc.GetPixel(18, 20), kPanelBlue);           // inside: untouched
}

TEST(Drawing, BitBltCopiesBetweenContexts)
{
    Surface source(10, 10), target(20, 20);
    source.dc.FillSolidRect(0, 0, 10, 10, RGB(150, 230, 255));
    target.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    // BitBlt puts the source at (5,5)-(15,15), and StretchBlt shrinks it to 4 by 4 at the origin;
    // (10,10) and (2,2) fall inside these, while (17,17) stays black.
    ASSERT_TRUE(target.dc.BitBlt(5, 5, 10, 10, &source.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(target.dc.StretchBlt(0, 0, 4, 4, &source.dc, 0, 0, 10, 10, SRCCOPY));
    EXPECT_EQ(target.dc.GetPixel(10, 10), RGB(150, 230, 255));
    EXPECT_EQ(target.dc.GetPixel(2, 2), RGB(150, 230, 255));
    EXPECT_EQ(target.dc.GetPixel(17, 17), RGB(0, 0, 0));
}

TEST(Drawing, TextInAFontOfChoice)
{
    Surface s(120, 30);
    s.dc.FillSolidRect(0, 0, 120, 30, RGB(255, 255, 255));
    CFont font;
    ASSERT_TRUE(font.CreateFont(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体"));
    CFont* pOld = s.dc.SelectObject(&font);
    s.dc.SetBkMode(TRANSPARENT);
    s.dc.SetTextColor(RGB(0, 0, 0));
    CString text(L"会议");
    CSize size = s.dc.GetTextExtent(text);
    EXPECT_GT(size.cx, 10);
    CRect rect(0, 0, 120, 30);
    s.dc.DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    s.dc.SelectObject(pOld);
    // Counts pure black pixels across the whole surface; more than 20 means the glyphs were drawn.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (s.dc.GetPixel(x, y) == RGB(0, 0, 0))
                ++dark;
    EXPECT_GT(dark, 20);  // the glyphs left ink
    LOGFONT lf = {};
    font.GetLogFont(&lf);
    // GetLogFont returns the height the font was created with, 20, not a measured one.
    EXPECT_EQ(lf.lfHeight, 20);
}

TEST(Drawing, RegionsAndRectangles)
{
    CRgn a, b, both;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    both.CreateRectRgn(0, 0, 0, 0);
    // The intersection of [0,10) and [5,15) on both axes is the single rectangle (5,5,10,10).
    EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    CRect box;
    both.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(5, 5, 10, 10));
    EXPECT_TRUE(both.PtInRegion(7, 7));
    EXPECT_FALSE(both.PtInRegion(2, 2));

    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    // Deflating by 5 gives (15,25,105,65); the offset then makes it (0,0,90,40), so (89,39) lies
    // inside and (90,40) on the excluded edge.
    r.DeflateRect(5, 5);
    EXPECT_EQ(r, CRect(15, 25, 105, 65));
    r.OffsetRect(-15, -25);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_TRUE(r.PtInRect(CPoint(89, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(90, 40)));  // right and bottom edges are outside
}

class CPaintedWnd : public CWnd {
public:
    int paints = 0;

protected:
    // Returning TRUE marks the background as erased; OnPaint then covers the whole client area
    // itself.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        // Lets the test wait until at least one paint has happened.
        ++paints;
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kPanelBlue);
        // FillSolidRect takes a width and height, so the square spans (10,10) to (30,30)
        // exclusive: (29,29) is hover blue and (30,30) is panel blue.
        dc.FillSolidRect(10, 10, 20, 20, kHoverBlue);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(Drawing, AWindowPaintsItselfAndItsPixelsCanBeRead)
{
    CPaintedWnd wnd;
    // A topmost popup stays uncovered, which matters because copying from its client DC reads what
    // the screen shows.
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, nullptr, L"painted", WS_POPUP | WS_VISIBLE, 100, 100, 60, 50, nullptr, nullptr));
    wnd.UpdateWindow();
    ASSERT_TRUE(afxtest::PumpUntil([&] { return wnd.paints > 0; }));

    // Copy the window's client area into a bitmap and read it there.
    Surface copy(60, 50);
    CClientDC dc(&wnd);
    ASSERT_TRUE(copy.dc.BitBlt(0, 0, 60, 50, &dc, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.dc.GetPixel(2, 2), kPanelBlue);
    EXPECT_EQ(copy.dc.GetPixel(15, 15), kHoverBlue);
    EXPECT_EQ(copy.dc.GetPixel(29, 29), kHoverBlue);
    EXPECT_EQ(copy.dc.GetPixel(30, 30), kPanelBlue);
    EXPECT_EQ(copy.dc.GetPixel(55, 45), kPanelBlue);
}

bool FindEncoder(const wchar_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    // The first call gives the number of encoders and a byte size that covers the ImageCodecInfo
    // array together with the strings it points to, hence a raw byte buffer.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::string buffer(size, '\0');
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(&buffer[0]);
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    // Reached when no encoder's MIME type matches; the CLSID is left unchanged.
    return false;
}

TEST(Drawing, AGdiplusPictureIsDrawnStretchedOverAClientArea)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    CString path;
    // The process id in the name keeps concurrent runs from sharing a file.
    path.Format(L"%safx-skin-%lu.jpg", dir, ::GetCurrentProcessId());
    {
        // A skin picture of two halves: red above, blue below.
        Gdiplus::Bitmap picture(16, 16, PixelFormat24bppRGB);
        Gdiplus::Graphics g(&picture);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 220, 30, 30)), blue(Gdiplus::Color(255, 30, 30, 220));
        g.FillRectangle(&red, 0, 0, 16, 8);
        g.FillRectangle(&blue, 0, 8, 16, 8);
        CLSID jpeg;
        ASSERT_TRUE(FindEncoder(L"image/jpeg", &jpeg));
        ASSERT_EQ(picture.Save(path, &jpeg, nullptr), Gdiplus::Ok);
    }
    {
        Gdiplus::Image* skin = Gdiplus::Image::FromFile(path);
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->GetLastStatus(), Gdiplus::Ok);
        Surface s(80, 60);
        {
            // The inner block destroys the Graphics before GetPixel reads the DC.
            Gdiplus::Graphics g(s.dc.m_hDC);
            g.DrawImage(skin, 0, 0, 80, 60);
        }
        // A tolerance of 40 per channel allows for JPEG loss and for blending where the stretch
        // crosses the seam.
        auto isNear = [](COLORREF c, int r, int g, int b) {
            return abs(GetRValue(c) - r) < 40 && abs(GetGValue(c) - g) < 40 && abs(GetBValue(c) - b) < 40;
        };
        // Row 10 of 60 maps to source row about 2.7, in the red half; row 50 maps to about 13.3,
        // in the blue half.
        EXPECT_TRUE(isNear(s.dc.GetPixel(40, 10), 220, 30, 30));
        EXPECT_TRUE(isNear(s.dc.GetPixel(40, 50), 30, 30, 220));
        EXPECT_TRUE(isNear(s.dc.GetPixel(75, 55), 30, 30, 220));  // stretched to the far corner
        delete skin;
    }
    ::DeleteFileW(path);
    // Shutdown comes after every GDI+ object in the scoped blocks has been destroyed.
    Gdiplus::GdiplusShutdown(token);
}

}  // namespace
