// Translating a dialog's windows (captions, reading direction, fonts) over
// an abstract window tree, so that the walk runs without windows.
// CLanguage implements FxWindowAccess over Win32 windows; tests over plain
// data.
#pragma once

#include "Translator.h"

#include <string>

class FxWindowAccess
{
public:
    virtual ~FxWindowAccess() = default;
    virtual bool HasParent(void* window) = 0;
    virtual unsigned ControlId(void* window) = 0;
    virtual void* FirstChild(void* window) = 0;
    virtual void* NextSibling(void* window) = 0;
    virtual std::wstring GetText(void* window) = 0;
    virtual void SetText(void* window, const std::wstring& text) = 0;
    // Reading direction (right-to-left when rtl) and the translation font
    // (the list-and-tree font for list and tree views), where one exists.
    virtual void SetDirection(void* window, bool rtl) = 0;
    virtual void ApplyFont(void* window) = 0;
};

// Translates the dialog and its child windows from the section of name
// (with "|module" when a module is given): the dialog's caption under key
// "0", each control's under "%u" of its identifier; in the "System"
// section only the seven standard sheet buttons. The caption a top-level
// window had when first translated is recorded. Every window gets the
// direction of the selected language, also when no file is loaded. A child
// window with identifier 0 keeps its text (key "0" is the dialog's own
// caption), and under the dialog its own children are left alone. An
// unregistered module changes nothing.
void FxTranslateDialog(FxWindowAccess& access, void* dialog, CTranslator& translator, const FxName& name,
                       const wchar_t* module, bool rtl);
