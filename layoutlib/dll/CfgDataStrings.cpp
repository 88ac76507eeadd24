// CCfgData's getters with the layer's CString, for programs built on it.
#include <afxwin.h>

#include "CfgData.h"

int CCfgData::GetStrData(const wchar_t* section, const wchar_t* key, CString& value)
{
    FxString found;
    // Reads through the store's string form; value changes only on success.
    if (!GetStrData(section, key, found))
        return 0;
    value = found.c_str();
    return 1;
}

int CCfgData::GetStrData(const wchar_t* key, CString& value)
{
    // The current section is taken from m_currentSection directly.
    return GetStrData(m_currentSection.c_str(), key, value);
}

int CCfgData::GetNewCaption(const CString& caption, CString& newCaption)
{
    FxString found;
    // newCaption stays unchanged when nothing is found.
    if (!GetNewCaption(FxString(caption.GetString()), found))
        return 0;
    newCaption = found.c_str();
    return 1;
}
