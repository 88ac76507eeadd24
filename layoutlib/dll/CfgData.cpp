#include "CfgData.h"

int CCfgData::GetStrData(const wchar_t* section, const wchar_t* key, CString& value)
{
    FxString found;
    if (!GetStrData(section, key, found))
        return 0;
    value = CString(found);
    return 1;
}

int CCfgData::GetStrData(const wchar_t* key, CString& value)
{
    return GetStrData(CurrentSection().c_str(), key, value);
}

int CCfgData::GetNewCaption(CString caption, CString& newCaption)
{
    FxString found;
    if (!GetNewCaption(FxString(caption.GetString()), found))
        return 0;
    newCaption = CString(found);
    return 1;
}

int CCfgData::GetKeys(const wchar_t* section, CArray<CString>& keys)
{
    FxStringList found;
    GetKeys(section, found);
    keys.RemoveAll();
    for (const auto& key : found)
        keys.Add(CString(key));
    return 1;
}
