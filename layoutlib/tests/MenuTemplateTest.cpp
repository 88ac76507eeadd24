#include "MenuTemplate.h"

#include <gtest/gtest.h>

namespace {

// Builders of menu resource templates from their documented layout.
struct Bytes {
    std::string b;
    Bytes& u16(uint16_t v) { b += static_cast<char>(v & 0xFF); b += static_cast<char>(v >> 8); return *this; }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(static_cast<uint16_t>(v >> 16)); }
    Bytes& text(const std::wstring& t) { for (wchar_t c : t) u16(static_cast<uint16_t>(c)); return u16(0); }
    Bytes& align() { while (b.size() % 4) b += '\0'; return *this; }
    // standard items
    Bytes& popup(const std::wstring& t, bool last = false) { return u16(0x10 | (last ? 0x80 : 0)).text(t); }
    Bytes& command(uint16_t id, const std::wstring& t, bool last = false) { return u16(last ? 0x80 : 0).u16(id).text(t); }
};

std::vector<FxMenuText> Walk(const std::string& b, size_t* count = nullptr)
{
    std::vector<FxMenuText> seen;
    size_t n = FxWalkMenuTemplate(reinterpret_cast<const uint8_t*>(b.data()), b.size(),
                                  [&](const FxMenuText& t) { seen.push_back(t); });
    if (count)
        *count = n;
    return seen;
}

TEST(FlexoraMenuTemplate, StandardTemplateByPositionAndCommand)
{
    Bytes t;
    t.u16(0).u16(0);                         // header: version 0, offset 0
    t.popup(L"&File");                       // |0
    t.command(100, L"&Open");
    t.u16(0).u16(0).u16(0);                  // separator: flags 0, id 0, empty text
    t.popup(L"Recent");                      // |0|2
    t.command(101, L"One", true);            // ends "Recent"
    t.command(102, L"E&xit", true);          // ends "File"
    t.popup(L"&Help", true);                 // |1, the bar's last entry
    t.command(200, L"&About", true);         // ends "Help" and the bar
    t.command(300, L"never read");           // after the end
    size_t count = 0;
    std::vector<FxMenuText> seen = Walk(t.b, &count);
    EXPECT_EQ(8u, count);
    ASSERT_EQ(7u, seen.size()); // the separator has no text to set
    EXPECT_TRUE(seen[0].popup);
    EXPECT_EQ(L"&File", seen[0].text);
    EXPECT_EQ(0u, seen[0].position);
    EXPECT_TRUE(seen[0].levelPath.empty());
    EXPECT_EQ(100u, seen[1].commandId);
    EXPECT_EQ(L"Recent", seen[2].text);
    EXPECT_EQ(2u, seen[2].position);
    EXPECT_EQ((std::vector<unsigned>{0}), seen[2].levelPath);
    EXPECT_EQ(101u, seen[3].commandId);
    EXPECT_EQ((std::vector<unsigned>{0, 2}), seen[3].levelPath);
    EXPECT_EQ(102u, seen[4].commandId);
    EXPECT_EQ(3u, seen[4].position);
    EXPECT_EQ(L"&Help", seen[5].text);
    EXPECT_EQ(1u, seen[5].position);
    EXPECT_EQ(200u, seen[6].commandId);
}

TEST(FlexoraMenuTemplate, ExtendedTemplate)
{
    Bytes t;
    t.u16(1).u16(4).u32(0);                                      // version 1, offset 4, help id
    t.u32(0).u32(0).u32(0).u16(0x01).text(L"&Edit").align().u32(0); // popup with its help id
    t.u32(0).u32(0).u32(500).u16(0x80).text(L"Copy").align();    // last item of the popup
    t.u32(0).u32(0).u32(600).u16(0x80).text(L"Quit").align();    // last item of the bar
    std::vector<FxMenuText> seen = Walk(t.b);
    ASSERT_EQ(3u, seen.size());
    EXPECT_TRUE(seen[0].popup);
    EXPECT_EQ(L"&Edit", seen[0].text);
    EXPECT_EQ(500u, seen[1].commandId);
    EXPECT_EQ(L"Copy", seen[1].text);
    EXPECT_EQ(600u, seen[2].commandId);
    EXPECT_EQ(1u, seen[2].position);
}

TEST(FlexoraMenuTemplate, TheWalkStaysInsideTheResource)
{
    Bytes good;
    good.u16(0).u16(0).popup(L"&File").command(100, L"Open", true).command(5, L"x", true);
    for (size_t cut = 0; cut < good.b.size(); ++cut)
        Walk(good.b.substr(0, cut)); // every prefix: no read beyond it (the sanitizers watch)
    Bytes deep;
    deep.u16(0).u16(0);
    for (int i = 0; i < 1000; ++i)
        deep.popup(L"p");
    size_t count = 0;
    Walk(deep.b, &count);
    EXPECT_LE(count, 40u); // nesting is bounded
    Bytes badVersion;
    badVersion.u16(2).u16(0).command(1, L"x", true);
    EXPECT_TRUE(Walk(badVersion.b).empty());
    Bytes bigOffset;
    bigOffset.u16(0).u16(60000);
    EXPECT_TRUE(Walk(bigOffset.b).empty());
    // A long text is cut to 1024 characters.
    Bytes longText;
    longText.u16(0).u16(0).command(7, std::wstring(3000, L'a'), true);
    std::vector<FxMenuText> seen = Walk(longText.b);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(1024u, seen[0].text.size());
}

} // namespace
