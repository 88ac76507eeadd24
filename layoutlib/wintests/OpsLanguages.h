// The language files of the cases that check CLanguage's operations one
// by one. They live in the sub-folder "Ops" of "Languages" beside the test
// program, which the folder scan of the other cases passes over; the
// selection file "Languages\Language.ini" is shared, and each case writes
// it whole.
#pragma once

#include "FormDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace fxtest {

inline std::wstring LanguagesFolder()
{
    return ProgramFolder() + L"Languages\\";
}

// Writes the selection file and the languages of the sub-folder "Ops":
// two real ones, and one for each way a language's locale can be unknown.
inline void MakeOpsLanguages()
{
    const std::wstring root = LanguagesFolder();
    const std::wstring ops = root + L"Ops\\";
    ::CreateDirectoryW(root.c_str(), nullptr);
    ::CreateDirectoryW(ops.c_str(), nullptr);
    ASSERT_TRUE(fxtest::WriteUnicodeFile(root + L"Language.ini",
                                         L"[Main]\r\nLanguage=English\r\n"
                                         L"[Path]\r\nEnglish=en\\\r\n中文=zh\\\r\nNoFile=nofile\\\r\nNoId=noid\\\r\n"
                                         L"ZeroId=zeroid\\\r\nNotInstalled=bad\\\r\nEmpty=\r\n"
                                         L"[Font]\r\nDefault=11|MS Shell Dlg\r\n"));
    const struct {
        const wchar_t* folder;
        const wchar_t* text;  // null: the folder has no translation file
    } languages[] = {
        {L"en", L"[Language]\r\nDisplay=English\r\nLanguage=1033\r\n"
                L"[3000]\r\n|0=File\r\n4001=Open the file\r\n4002=Close\r\n|1=View\r\n"
                L"[2100]\r\n0=General\r\n[2101]\r\n0=Advanced\r\n"},
        {L"zh", L"[Language]\r\nDisplay=中文\r\nLanguage=2052\r\n[2100]\r\n0=常规\r\n"},
        {L"nofile", nullptr},
        {L"noid", L"[Language]\r\nDisplay=NoId\r\n"},
        {L"zeroid", L"[Language]\r\nDisplay=ZeroId\r\nLanguage=0\r\n"},
        {L"bad", L"[Language]\r\nDisplay=NotInstalled\r\nLanguage=16383\r\n"},
    };
    for (const auto& language : languages) {
        const std::wstring folder = ops + language.folder + L"\\";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        if (language.text) {
            ASSERT_TRUE(fxtest::WriteUnicodeFile(folder + language.folder + L".lng", language.text));
        }
    }
}

}  // namespace fxtest
