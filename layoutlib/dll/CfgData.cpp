/*
 * Gives the configuration store's getters virtual slots. Each section-and-key form forwards to
 * CCfgStore. Each current-section form reads CurrentSection() and calls the section form through
 * its virtual slot, so an override of the section form also serves the current-section call. The
 * CString forms read into the store's own string type and copy only on success.
 */
#include "CfgData.h"

int CCfgData::GetStrData(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer,
                         unsigned long size)
{
    return CCfgStore::GetStrData(section, key, defaultText, buffer, size);
}

int CCfgData::GetStrData(const wchar_t* key, const wchar_t* defaultText, wchar_t* buffer, unsigned long size)
{
    return GetStrData(CurrentSection().c_str(), key, defaultText, buffer, size);
}

int CCfgData::GetLongData(const wchar_t* section, const wchar_t* key, long defaultValue, long& value)
{
    return CCfgStore::GetLongData(section, key, defaultValue, value);
}

int CCfgData::GetLongData(const wchar_t* key, long defaultValue, long& value)
{
    return GetLongData(CurrentSection().c_str(), key, defaultValue, value);
}

int CCfgData::GetLongData(const wchar_t* section, const wchar_t* key, long& value)
{
    return CCfgStore::GetLongData(section, key, value);
}

int CCfgData::GetLongData(const wchar_t* key, long& value)
{
    return GetLongData(CurrentSection().c_str(), key, value);
}

int CCfgData::GetStrData(const wchar_t* section, const wchar_t* key, CString& value)
{
    FxString found;
    // On a miss the caller's CString is left unchanged and 0 comes back.
    if (!CCfgStore::GetStrData(section, key, found))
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
    // The CString is converted to the store's string type for the lookup; newCaption changes only
    // when a caption is found.
    if (!CCfgStore::GetNewCaption(FxString(caption.GetString()), found))
        return 0;
    newCaption = CString(found);
    return 1;
}

int CCfgData::GetKeys(const wchar_t* section, CArray<CString>& keys)
{
    FxStringList found;
    CCfgStore::GetKeys(section, found);
    // keys is emptied before the store's list is copied in, so a missing section leaves it empty
    // while still returning 1.
    keys.RemoveAll();
    for (const auto& key : found)
        keys.Add(CString(key));
    return 1;
}
