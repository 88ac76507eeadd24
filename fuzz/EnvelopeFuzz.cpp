// A message as it arrives from a server: the 16-byte envelope, then the
// body, parsed as parameter groups the way every handler reads it.
// Properties: a parsed header encodes back to the same 16 bytes, and a body
// that parses as groups builds into a document that parses to the same groups.
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto msg = std::make_unique<CMsgBuf>();
    if (!msg->Parse(data, size))
        return 0;

    unsigned char header[CMsgBuf::HeaderSize];
    if (msg->EncodeHeader(header) != static_cast<int>(CMsgBuf::HeaderSize) ||
        std::memcmp(header, data, CMsgBuf::HeaderSize) != 0)
        std::abort();

    // A complete message carries its body; a handler reads it NUL-terminated.
    if (size != CMsgBuf::HeaderSize + msg->GetBodyLength() || msg->GetBodyLength() == 0)
        return 0;
    std::string body(msg->GetBody(), msg->GetBodyLength());
    ParamGroups groups;
    if (!CXmlProcessor::Parse(body.c_str(), groups))
        return 0;
    ParamGroups again;
    if (!CXmlProcessor::Parse(CXmlProcessor::Build(groups).GetPointer(), again) || again != groups)
        std::abort();
    return 0;
}
