/*
 * Defining KIV_ABI_ALLOC exports MakeNames here; it fills a new list with strings too long for
 * in-place storage.
 */
#define KIV_ABI_ALLOC
#include "AbiProbe.h"

std::list<std::string>* MakeNames(int count)
{
    auto* names = new std::list<std::string>;
    for (int i = 0; i < count; ++i)
        names->push_back("member name long enough to live on the heap #" + std::to_string(i));
    return names;
}
