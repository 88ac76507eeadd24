/*
 * Tests menu translation and the saving and restoring of item states against FakeMenus, which
 * treats every menu handle as a pointer to a plain Menu struct. Bar builds the menu bar used by
 * every test. It has a File popup holding a separator and a greyed item, and a View popup holding
 * checked and disabled items and a nested Recent popup. The tests pass its root to
 * FxTranslateMenu, FxSaveMenuStatus and FxRestoreMenuStatus, then read the struct fields directly.
 * States use the bits 8, 1 and 2, which ApplyState rebuilds from its three flags.
 */
#include "FxMenuAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Menus as plain data.
struct Item {
    unsigned id = 0;          // 0 separator
    std::wstring text;
    unsigned long state = 0;  // 8 checked, 1 greyed, 2 disabled
    // Owns the submenu; a non-null pointer makes the item a popup, whose id FakeMenus reports as
    // 0xFFFFFFFF and whose state carries its item count.
    std::unique_ptr<struct Menu> sub;
};
struct Menu {
    std::vector<Item> items;
    // When set, ItemCount reports -1 for this menu; the last test uses this to make a restore walk
    // return 0.
    bool unreadable = false;
};

// Builds a leaf item; Bar uses it with id 0 and empty text to make a separator.
Item Command(unsigned id, const wchar_t* text, unsigned long state = 0)
{
    Item i;
    i.id = id;
    i.text = text;
    i.state = state;
    return i;
}
Item Popup(const wchar_t* text, std::vector<Item> items)
{
    Item i;
    i.text = text;
    i.sub = std::make_unique<Menu>();
    i.sub->items = std::move(items);
    return i;
}

class FakeMenus : public FxMenuAccess
{
public:
    static Menu& M(void* m) { return *static_cast<Menu*>(m); }
    int ItemCount(void* m) override { return M(m).unreadable ? -1 : static_cast<int>(M(m).items.size()); }
    void* SubMenu(void* m, int i) override { return M(m).items[i].sub.get(); }
    // Popup entries report 0xFFFFFFFF instead of their stored id (which is 0), so the code under
    // test can tell them apart from commands.
    unsigned ItemId(void* m, int i) override { return M(m).items[i].sub ? 0xFFFFFFFFu : M(m).items[i].id; }
    unsigned long ItemState(void* m, int i) override
    {
        // A popup entry's state carries its item count in the high byte.
        const Item& it = M(m).items[i];
        // Example: the View popup has four items and state 0, so it reports 0 | (4 << 8) = 1024.
        return it.sub ? (it.state | (it.sub->items.size() << 8)) : it.state;
    }
    void ApplyState(void* m, int i, bool checked, bool greyed, bool disabled) override
    {
        // Overwrites the whole state with only the three bits; checked plus disabled gives 10.
        M(m).items[i].state = (checked ? 8 : 0) | (greyed ? 1 : 0) | (disabled ? 2 : 0);
    }
    void SetText(void* m, int i, const std::wstring& text) override { M(m).items[i].text = text; }
};

// Top level: File (Open, separator, greyed Save) and View (checked Toolbar, Status, disabled Zoom,
// and Recent holding checked One); the tests index into this exact shape.
std::unique_ptr<Menu> Bar()
{
    auto bar = std::make_unique<Menu>();
    std::vector<Item> file;
    file.push_back(Command(100, L"Open"));
    file.push_back(Command(0, L""));
    file.push_back(Command(101, L"Save", 1));
    bar->items.push_back(Popup(L"File", std::move(file)));
    std::vector<Item> recent;
    recent.push_back(Command(301, L"One", 8));
    std::vector<Item> view;
    view.push_back(Command(200, L"Toolbar", 8));
    view.push_back(Command(201, L"Status"));
    view.push_back(Command(202, L"Zoom", 2));
    view.push_back(Popup(L"Recent", std::move(recent)));
    bar->items.push_back(Popup(L"View", std::move(view)));
    return bar;
}

TEST(FlexoraMenus, TextsFromTheTranslationFile)
{
    CCfgStore iniData, lngData;
    CLanguageFiles files{iniData, lngData};
    // Keys starting with '|' name popups by zero-based position, so "|1|3" is View's fourth item,
    // Recent; the key "0" must not reach the separator, whose id is also 0.
    std::string lng = "[IDR_MAIN]\n|0=Datei\n100=Oeffnen\n|1=Ansicht\n|1|3=Zuletzt\n301=Eins\n0=not a separator key\n";
    files.m_lngData.LoadCfgBytes(reinterpret_cast<const uint8_t*>(lng.data()), lng.size(), L"de.lng");
    files.m_fileName = L"de.lng";
    CTranslator translator(files);
    auto bar = Bar();
    FakeMenus access;
    FxTranslateMenu(access, bar.get(), translator, L"IDR_MAIN");
    EXPECT_EQ(L"Datei", bar->items[0].text);
    EXPECT_EQ(L"Oeffnen", bar->items[0].sub->items[0].text);
    EXPECT_EQ(L"", bar->items[0].sub->items[1].text);                  // separator untouched
    EXPECT_EQ(L"Save", bar->items[0].sub->items[2].text);              // no key: unchanged
    EXPECT_EQ(L"Ansicht", bar->items[1].text);
    EXPECT_EQ(L"Zuletzt", bar->items[1].sub->items[3].text);
    EXPECT_EQ(L"Eins", bar->items[1].sub->items[3].sub->items[0].text);
}

TEST(FlexoraMenus, StatesComeBackAfterARetranslation)
{
    FakeMenus access;
    auto bar = Bar();
    // The stale 99 checks that saving replaces the vector's contents rather than appending,
    // because the expected list has no 99.
    std::vector<unsigned long> saved{99};
    ASSERT_EQ(1, FxSaveMenuStatus(access, bar.get(), saved));
    // Depth first: File, Open, sep, Save, View, Toolbar, Status, Zoom, Recent, One.
    EXPECT_EQ((std::vector<unsigned long>{0, 0, 0, 1, 0, 8, 0, 2, 0, 8}), saved);

    // Clears the states of all four menus so that every restored value can only come from the
    // saved list.
    auto fresh = Bar(); // as reloaded: every state cleared
    for (auto* m : {fresh.get(), fresh->items[0].sub.get(), fresh->items[1].sub.get(),
                   fresh->items[1].sub->items[3].sub.get()})
        for (auto& it : m->items)
            it.state = 0;
    ASSERT_EQ(1, FxRestoreMenuStatus(access, fresh.get(), saved));
    EXPECT_EQ(1u, fresh->items[0].sub->items[2].state); // greyed
    EXPECT_EQ(8u, fresh->items[1].sub->items[0].state); // checked
    EXPECT_EQ(2u, fresh->items[1].sub->items[2].state); // disabled
    EXPECT_EQ(8u, fresh->items[1].sub->items[3].sub->items[0].state); // in the nested popup
}

TEST(FlexoraMenus, RestoringStopsAtTheEndOfWhatWasSaved)
{
    FakeMenus access;
    auto bar = Bar();
    // Four entries cover, depth first, the File popup, Open, the separator and Save; View's items
    // get no entry.
    std::vector<unsigned long> shortList{0, 0, 0, 1};   // only the File menu was saved
    bar->items[1].sub->items[0].state = 8;
    ASSERT_EQ(1, FxRestoreMenuStatus(access, bar.get(), shortList));
    EXPECT_EQ(8u, bar->items[1].sub->items[0].state);   // beyond the saved states: kept
    // An item whose state could not be read is skipped.
    std::vector<unsigned long> unknown{kFxMenuStateUnknown, 0, 8};
    // Open is set to 2 and the list begins with kFxMenuStateUnknown; the expectation below is that
    // Open keeps its 2.
    bar->items[0].sub->items[0].state = 2;
    ASSERT_EQ(1, FxRestoreMenuStatus(access, bar.get(), unknown));
    EXPECT_EQ(2u, bar->items[0].sub->items[0].state);
    // A submenu that cannot be read ends the walk with 0.
    bar->items[0].sub->unreadable = true;
    // Ten zeros would cover the whole bar, but the unreadable File submenu makes restore return 0.
    EXPECT_EQ(0, FxRestoreMenuStatus(access, bar.get(), std::vector<unsigned long>(10, 0)));
    // A null root returns 0 from both restore and save.
    EXPECT_EQ(0, FxRestoreMenuStatus(access, nullptr, shortList));
    EXPECT_EQ(0, FxSaveMenuStatus(access, nullptr, shortList));
}

} // namespace
