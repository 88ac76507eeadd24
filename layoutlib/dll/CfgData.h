// CCfgData: Flexora.dll's configuration store, as programs built on the
// MFC-shaped layer use it: the window-free store (CfgStore.h: the text
// format, the readers and writers, the caption bookkeeping) with its
// getters also in the layer's CString and CArray of CString.
//
// The getters are virtual, in the order of the library's published
// declaration (a program built against it calls them by slot), so that a
// program's class can override the one it reads through; the
// current-section getters reach the section-and-key ones through their
// slots. The standard-library forms stay beside these, not virtual.
#pragma once

#include <afxwin.h>
#include <afxtempl.h>

#include "CfgStore.h"

class CCfgData : public CCfgStore
{
public:
    using CCfgStore::GetKeys;
    using CCfgStore::GetNewCaption;
    using CCfgStore::GetStrData;

    virtual int GetStrData(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer,
                           unsigned long size);
    virtual int GetStrData(const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, unsigned long size);
    // 0 when the section or the key is missing (value untouched), else 1
    // with the value.
    virtual int GetStrData(const wchar_t* section, const wchar_t* key, CString& value);
    // The same in the current section.
    virtual int GetStrData(const wchar_t* key, CString& value);
    virtual int GetLongData(const wchar_t* section, const wchar_t* key, long defaultValue, long& value);
    virtual int GetLongData(const wchar_t* key, long defaultValue, long& value);
    virtual int GetLongData(const wchar_t* section, const wchar_t* key, long& value);
    virtual int GetLongData(const wchar_t* key, long& value);
    // The caption a window had under the former translation file leads to
    // its caption under the current one; 0 for an empty caption or when
    // nothing is known.
    virtual int GetNewCaption(CString caption, CString& newCaption);
    // Empties keys, then appends every key of the section whose key and
    // value are both non-empty; 1 always, also for a missing section.
    virtual int GetKeys(const wchar_t* section, CArray<CString>& keys);
};
