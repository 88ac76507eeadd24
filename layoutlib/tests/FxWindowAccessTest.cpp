/*
 * Tests FxTranslateDialog against FakeWindows, where every window handle is a Wnd pointer and
 * children are kept in order. Load puts translation text into the fixture's CLanguageFiles, which
 * the fixture's CTranslator was built from. The tests then check caption and control texts, the
 * direction flag, how many times a font was applied, and the captions the translator recorded.
 * NextSibling is found through the parent's child list, so the root window has no siblings.
 */
#include "FxWindowAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Wnd {
    unsigned id = 0;
    std::wstring text;
    Wnd* parent = nullptr;
    // Owns the children; Add keeps insertion order, which FirstChild and NextSibling walk.
    std::vector<std::unique_ptr<Wnd>> children;
    bool rtl = false;
    int fonts = 0;
    Wnd* Add(unsigned childId, const wchar_t* childText)
    {
        children.push_back(std::make_unique<Wnd>());
        Wnd* c = children.back().get();
        c->id = childId;
        c->text = childText;
        c->parent = this;
        return c;
    }
};

class FakeWindows : public FxWindowAccess
{
public:
    static Wnd* W(void* w) { return static_cast<Wnd*>(w); }
    // Only the root dialog has no parent in these trees.
    bool HasParent(void* w) override { return W(w)->parent != nullptr; }
    unsigned ControlId(void* w) override { return W(w)->id; }
    void* FirstChild(void* w) override { return W(w)->children.empty() ? nullptr : W(w)->children[0].get(); }
    // Linear search of the parent's list; the last child and the root both return null.
    void* NextSibling(void* w) override
    {
        Wnd* p = W(w)->parent;
        if (!p)
            return nullptr;
        for (size_t i = 0; i + 1 < p->children.size(); ++i)
            if (p->children[i].get() == w)
                return p->children[i + 1].get();
        return nullptr;
    }
    std::wstring GetText(void* w) override { return W(w)->text; }
    void SetText(void* w, const std::wstring& t) override { W(w)->text = t; }
    void SetDirection(void* w, bool rtl) override { W(w)->rtl = rtl; }
    // Counts font applications so that a test can see which windows received a font.
    void ApplyFont(void* w) override { ++W(w)->fonts; }
};

class FlexoraDialogTranslation : public ::testing::Test
{
protected:
    // Replaces the translation text and file name; the second part of the first test relies on a
    // later FxTranslateDialog seeing the new text.
    void Load(const std::string& text)
    {
        files.m_lngData.LoadCfgBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), L"t.lng");
        files.m_fileName = L"t.lng";
    }
    // Declaration order is construction order: the stores exist before files uses them, and files
    // exists before tr is built from it.
    CCfgStore iniData, lngData;
    CLanguageFiles files{iniData, lngData};
    CTranslator tr{files};
    FakeWindows access;
};

TEST_F(FlexoraDialogTranslation, CaptionsControlsAndNestedWindows)
{
    Load("[IDD_LOGIN]\n0=Anmelden\n1001=Name\n1002=Kennwort\n2000=inner\n");
    Wnd dlg;
    dlg.text = L"Login";
    dlg.Add(1001, L"User");
    Wnd* group = dlg.Add(1500, L"Group");
    group->Add(2000, L"nested");
    // A child with id 0 is not the dialog, so key 0 must leave its text alone; the test expects it
    // to get one font while its child 1002 gets none and stays untranslated.
    Wnd* holder = dlg.Add(0, L"holder");      // identifier 0 under the dialog
    holder->Add(1002, L"left alone");
    // With true the test expects the direction flag set on the dialog and nested controls; the
    // call with false below clears it.
    FxTranslateDialog(access, &dlg, tr, FxName::Of(L"IDD_LOGIN"), nullptr, true);
    EXPECT_EQ(L"Anmelden", dlg.text);
    EXPECT_EQ(L"Name", dlg.children[0]->text);
    EXPECT_EQ(L"Group", group->text);
    EXPECT_EQ(L"inner", group->children[0]->text);
    EXPECT_EQ(L"holder", holder->text); // not the dialog's caption
    EXPECT_EQ(L"left alone", holder->children[0]->text);
    EXPECT_TRUE(dlg.rtl);
    EXPECT_TRUE(group->children[0]->rtl);
    EXPECT_EQ(1, holder->fonts);
    EXPECT_EQ(0, holder->children[0]->fonts);

    // A second translation records the first caption only once.
    Load("[IDD_LOGIN]\n0=Sign in\n");
    FxTranslateDialog(access, &dlg, tr, FxName::Of(L"IDD_LOGIN"), nullptr, false);
    EXPECT_EQ(L"Sign in", dlg.text);
    EXPECT_FALSE(dlg.rtl);
    // The translator's caption map holds "Login" and "Anmelden", each once, and maps "Login" back
    // to the dialog name.
    ASSERT_EQ(2u, tr.ResourceCaptions().size()); // "Login" and "Anmelden", each once
    EXPECT_EQ(L"IDD_LOGIN", tr.ResourceCaptions().at(L"Login"));
}

TEST_F(FlexoraDialogTranslation, SystemSectionChangesOnlyTheStandardButtons)
{
    // In [System] the keys 0 and 10 have no effect, while 9 and 12324 are applied; no resource
    // caption is recorded.
    Load("[System]\n0=sheet\n9=Hilfe\n10=ten\n12324=Weiter\n");
    Wnd sheet;
    sheet.text = L"Sheet";
    sheet.Add(9, L"Help");
    sheet.Add(10, L"Ten");
    sheet.Add(12324, L"Next");
    FxTranslateDialog(access, &sheet, tr, FxName::Of(L"System"), nullptr, false);
    EXPECT_EQ(L"Sheet", sheet.text);
    EXPECT_EQ(L"Hilfe", sheet.children[0]->text);
    EXPECT_EQ(L"Ten", sheet.children[1]->text);
    EXPECT_EQ(L"Weiter", sheet.children[2]->text);
    EXPECT_TRUE(tr.ResourceCaptions().empty());
}

TEST_F(FlexoraDialogTranslation, NumericNamesModulesAndNoFile)
{
    Wnd dlg;
    dlg.text = L"Box";
    // No file: texts stay, the direction is still set.
    FxTranslateDialog(access, &dlg, tr, FxName::Of(13000u), nullptr, true);
    EXPECT_EQ(L"Box", dlg.text);
    EXPECT_TRUE(dlg.rtl);
    // A section name can carry a module after '|'; here [13001|Flexora] is looked up with the
    // module "Flexora".
    Load("[13000]\n0=Nachricht\n[13001|Flexora]\n0=Meldung\n");
    FxTranslateDialog(access, &dlg, tr, FxName::Of(13000u), nullptr, false);
    EXPECT_EQ(L"Nachricht", dlg.text);
    // An unregistered module changes nothing, not even the direction.
    FxTranslateDialog(access, &dlg, tr, FxName::Of(13001u), L"Flexora", true);
    EXPECT_EQ(L"Nachricht", dlg.text);
    EXPECT_FALSE(dlg.rtl);
    // Registering the module, even with a null second argument, lets its section apply.
    tr.RegisterModule(L"Flexora", nullptr);
    FxTranslateDialog(access, &dlg, tr, FxName::Of(13001u), L"Flexora", true);
    EXPECT_EQ(L"Meldung", dlg.text);
    // A null dialog must return without touching anything.
    FxTranslateDialog(access, nullptr, tr, FxName::Of(13001u), nullptr, true); // nothing to do
}

} // namespace
