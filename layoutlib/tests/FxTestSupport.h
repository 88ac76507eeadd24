// Helpers of the core's tests: a scratch folder with files written from
// bytes given in the test, and a capture of the library's debug lines.
#pragma once

#include "FxDebug.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class FxScratchFolder
{
public:
    FxScratchFolder()
    {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("flexora_test_" + std::to_string(Pid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~FxScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

    // Path of a file or folder inside, in the library's form (UTF-16 text,
    // Windows separators accepted natively too).
    std::wstring Path(const std::string& relative) const
    {
        std::string s = (m_path / relative).string();
        return std::wstring(s.begin(), s.end());
    }
    std::wstring Folder() const { return Path("") ; }

    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p = m_path / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(m_path / relative); }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    static long Pid();
    std::filesystem::path m_path;
};

#ifdef _WIN32
#include <process.h>
inline long FxScratchFolder::Pid() { return _getpid(); }
#else
#include <unistd.h>
inline long FxScratchFolder::Pid() { return static_cast<long>(getpid()); }
#endif

// Collects the debug lines written while it lives.
class FxDebugCapture
{
public:
    FxDebugCapture() { Lines().clear(); m_former = FxSetDebugSink(&Sink); }
    ~FxDebugCapture() { FxSetDebugSink(m_former); }
    const std::vector<std::string>& lines() const { return Lines(); }
    bool Has(const std::string& part) const
    {
        for (const auto& l : Lines())
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Lines() { static std::vector<std::string> lines; return lines; }
    static void Sink(const std::string& line) { Lines().push_back(line); }
    FxDebugSink m_former;
};

// UTF-16LE bytes with the mark, from text in the test.
inline std::string FxUtf16File(const std::wstring& text)
{
    std::string out("\xFF\xFE", 2);
    for (wchar_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
}
