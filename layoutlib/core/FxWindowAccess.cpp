/*
 * Walks a dialog's window tree depth first. Each window's text is translated from a section of the
 * translation file, and each window gets the reading direction and the translation font. Walk
 * bundles the arguments shared by every step; One handles a single window, and Tree recurses over
 * the children down to kMaxDepth levels.
 */
#include "FxWindowAccess.h"

namespace {

constexpr int kMaxDepth = 64; // dialogs nest a few levels; deeper trees are left as they are

struct Walk {
    FxWindowAccess& access;
    CTranslator& translator;
    const std::wstring& section;
    void* dialog;
    bool rtl;

    void One(void* window)
    {
        const bool hasParent = access.HasParent(window);
        const unsigned id = access.ControlId(window);
        const std::wstring key = CTranslator::DialogKey(hasParent, id);
        // A child without an identifier would read the dialog's own key "0"
        // and take the dialog's caption: it keeps its text.
        const bool takesPart = CTranslator::TakesPart(section, hasParent, id) && !(hasParent && id == 0);
        // The caption is recorded before it is replaced, so the record holds the untranslated
        // text.
        if (takesPart && key == L"0")
            translator.RecordCaption(access.GetText(window), section);
        std::wstring caption;
        if (takesPart && translator.CaptionFor(section, key, caption))
            access.SetText(window, caption);
        // Direction and font are applied to every visited window, including those that take no
        // part in translation.
        access.SetDirection(window, rtl);
        access.ApplyFont(window);
    }

    void Tree(void* window, int depth)
    {
        One(window);
        // A window at the depth limit is still translated, but its children are not visited.
        if (depth >= kMaxDepth)
            return;
        for (void* child = access.FirstChild(window); child; child = access.NextSibling(child)) {
            // A child of the dialog without an identifier gets its own step, but its children are
            // skipped.
            if (window == dialog && access.ControlId(child) == 0) {
                One(child);
                continue;
            }
            Tree(child, depth + 1);
        }
    }
};

} // namespace

void FxTranslateDialog(FxWindowAccess& access, void* dialog, CTranslator& translator, const FxName& name,
                       const wchar_t* module, bool rtl)
{
    if (translator.FileLoaded()) {
        std::wstring section;
        if (!translator.SectionFor(name.Section(), module, section))
            return;
        if (dialog) {
            Walk walk{access, translator, section, dialog, rtl};
            walk.Tree(dialog, 0);
            return;
        }
    }
    // Without a loaded file, only the dialog window itself gets the direction. With a file loaded
    // but no section for the module, nothing changes.
    if (dialog)
        access.SetDirection(dialog, rtl);
}
