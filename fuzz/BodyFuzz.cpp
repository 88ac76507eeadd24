// A parameter-group body on its own, as every handler reads it.
// Properties: what the one-pass reader reads, the general reader reads to
// the same groups; what parses builds into a document that parses to the
// same groups, and building that again gives the same text.
#include "XmlProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParamGroups canonical;
    if (CXmlProcessor::ParseCanonical(text.c_str(), canonical)) {
        ParamGroups document;
        if (!CXmlProcessor::ParseDocument(text.c_str(), document) || document != canonical)
            std::abort();
    }
    ParamGroups groups;
    if (!CXmlProcessor::Parse(text.c_str(), groups))
        return 0;
    const PString built = CXmlProcessor::Build(groups);
    ParamGroups again;
    if (!CXmlProcessor::Parse(built.GetPointer(), again) || again != groups)
        std::abort();
    if (CXmlProcessor::Build(again) != built)
        std::abort();
    return 0;
}
