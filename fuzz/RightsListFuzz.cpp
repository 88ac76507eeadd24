// A rights list as the conference server sends it (item 0 of the speaking
// and data-operation member lists). Property: a member holds the right
// exactly when a model that reads the text independently says so: one whole
// run of digits is its id (a run after a minus sign also as the signed id),
// or its id's decimal text occurs in a run too long for one id.
#include "RightsList.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Model
{
    std::set<uint32_t> ids;
    std::vector<std::string> longRuns;

    bool Holds(uint32_t id) const
    {
        if (ids.count(id) != 0)
            return true;
        for (const std::string& run : longRuns)
            if (run.find(std::to_string(id)) != std::string::npos)
                return true;
        return false;
    }
};

Model ReadModel(const std::string& text)
{
    Model model;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') { ++i; continue; }
        size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        const std::string whole = text.substr(i, end - i);
        const size_t firstNonZero = whole.find_first_not_of('0');
        const std::string run = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
        if (run.size() < 10 || (run.size() == 10 && run <= "4294967295")) {
            const uint64_t value = std::stoull(run);
            model.ids.insert(static_cast<uint32_t>(value));
            if (i > 0 && text[i - 1] == '-' && value <= 2147483648ull)
                model.ids.insert(static_cast<uint32_t>((4294967296ull - value) % 4294967296ull));
        } else {
            model.longRuns.push_back(whole);
        }
        i = end;
    }
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list travels as a NUL-terminated item: the text ends at the first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const CRightsList list{PString(text.c_str())};
    const Model model = ReadModel(text);
    if (list.GetCount() != model.ids.size())
        std::abort();
    for (uint32_t id : model.ids) {
        for (uint32_t probe : {id - 1, id, id + 1})
            if (list.Holds(static_cast<int>(probe)) != model.Holds(probe))
                std::abort();
    }
    for (uint32_t probe : {0u, 1u, 327683u, 0x80000000u, 0xFFFFFFFFu})
        if (list.Holds(static_cast<int>(probe)) != model.Holds(probe))
            std::abort();
    return 0;
}
