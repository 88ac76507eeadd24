// A rights list as the conference server sends it (item 0 of the speaking
// and data-operation member lists). Property: a member holds the right
// exactly when one whole run of digits of the text is its id, as a model
// that reads the text independently says.
#include "RightsList.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::set<uint32_t> ModelIds(const std::string& text)
{
    std::set<uint32_t> ids;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') { ++i; continue; }
        size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        std::string run = text.substr(i, end - i);
        const size_t firstNonZero = run.find_first_not_of('0');
        run = firstNonZero == std::string::npos ? "0" : run.substr(firstNonZero);
        if (run.size() < 10 || (run.size() == 10 && run <= "4294967295"))
            ids.insert(static_cast<uint32_t>(std::stoull(run)));
        i = end;
    }
    return ids;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The list travels as a NUL-terminated item: the text ends at the first NUL.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const CRightsList list{PString(text.c_str())};
    const std::set<uint32_t> model = ModelIds(text);
    if (list.GetCount() != model.size())
        std::abort();
    for (uint32_t id : model) {
        if (!list.Holds(static_cast<int>(id)) || (id != 0 && model.count(id - 1) == 0 && list.Holds(static_cast<int>(id - 1))))
            std::abort();
    }
    return 0;
}
