// A parameter-group body on its own, as every handler reads it.
// Properties: what the one-pass reader reads, the general reader reads to
// the same groups; what parses builds into a document that parses to the
// same groups, and building that again gives the same text, but for
// carriage returns: a body carries them as XML line ends, which read back as
// line feeds ("\r\n" as one).
#include "XmlProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The items as XML line-end handling leaves them.
ParamGroups LineEndsFolded(ParamGroups groups)
{
    for (ParamGroup& group : groups)
        for (PString& item : group) {
            const std::string text = item.AsStdString();
            std::string folded;
            for (size_t k = 0; k < text.size(); ++k) {
                if (text[k] != '\r')
                    folded += text[k];
                else if (k + 1 == text.size() || text[k + 1] != '\n')
                    folded += '\n';
            }
            item = PString(folded);
        }
    return groups;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParamGroups canonical;
    if (CXmlProcessor::ParseCanonical(text.c_str(), canonical)) {
        ParamGroups document;
        if (!CXmlProcessor::ParseDocument(text.c_str(), document) || document != canonical)
            std::abort();
    }
    ParamGroups read;
    if (!CXmlProcessor::Parse(text.c_str(), read))
        return 0;
    const ParamGroups groups = LineEndsFolded(read);
    const PString built = CXmlProcessor::Build(groups);
    ParamGroups again;
    if (!CXmlProcessor::Parse(built.GetPointer(), again) || again != groups)
        std::abort();
    if (CXmlProcessor::Build(again) != built)
        std::abort();
    return 0;
}
