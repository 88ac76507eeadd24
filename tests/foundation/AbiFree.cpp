/*
 * Defining KIV_ABI_FREE exports GrowAndFree, which lengthens each string, drops one, deletes the
 * list and returns the count left.
 */
#define KIV_ABI_FREE
#include "AbiProbe.h"

size_t GrowAndFree(std::list<std::string>* names)
{
    for (auto& name : *names)
        name += " (grown past its first buffer in another module)";
    names->pop_front();
    size_t left = names->size();
    delete names;
    return left;
}
