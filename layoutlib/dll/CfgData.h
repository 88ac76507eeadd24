// CCfgData: Flexora.dll's configuration store, as programs built on the
// MFC-shaped layer use it: the window-free store (CfgStore.h: the text
// format, the readers and writers, the caption bookkeeping) with its
// getters also in the layer's CString and CArray of CString. Every getter
// is virtual, so that a program's class can override the one it reads
// through; the standard-library forms stay beside these.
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

    // 0 when the section or the key is missing (value untouched), else 1
    // with the value.
    virtual int GetStrData(const wchar_t* section, const wchar_t* key, CString& value);
    // The same in the current section.
    virtual int GetStrData(const wchar_t* key, CString& value);
    // The caption a window had under the former translation file leads to
    // its caption under the current one; 0 for an empty caption or when
    // nothing is known.
    virtual int GetNewCaption(CString caption, CString& newCaption);
    // Empties keys, then appends every key of the section whose key and
    // value are both non-empty; 1 always, also for a missing section.
    virtual int GetKeys(const wchar_t* section, CArray<CString>& keys);
};
