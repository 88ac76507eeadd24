// The signalling message path on its own, natively: envelopes, parameter-group
// bodies and the memory pool, each beside the raw work it cannot go below.
#include "BenchHarness.h"

#include "MemoryPool.h"
#include "MsgWrapper.h"
#include "XmlProcessor.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills groups groups of items strings, each holding the next number of one counting sequence from
// 327683. For example, with 5 items, group 1's first item is 327683 + 1·5 + 0 = 327688.
ParamGroups MakeGroups(size_t groups, size_t items)
{
    ParamGroups body(groups);
    for (size_t g = 0; g < groups; ++g)
        for (size_t i = 0; i < items; ++i)
            body[g].push_back(PString(std::to_string(327683 + g * items + i).c_str()));
    return body;
}

void EnvelopeLines()
{
    // For each body size, the envelope parse is timed against one memcpy of the same total bytes,
    // header included.
    for (size_t size : {64u, 900u, 8192u, 40000u}) {
        // One buffer holds both parts: the header space comes first, then the body bytes.
        std::vector<char> wire(CMsgBuf::HeaderSize + size, 'x');
        CMsgBuf out(2000034, 327683, nullptr, 0);
        // The body already sits right after the header space, so encoding the header at the front
        // gives a complete wire image.
        out.SetPayload(wire.data() + CMsgBuf::HeaderSize, size, 2000034, 327683, 0);
        out.EncodeHeader(wire.data());
        CMsgBuf in;
        std::vector<char> copy(wire.size());
        // The same CMsgBuf is parsed again on every call.
        const double project = bench::SecondsPerCall(20000, [&] {
            in.Parse(wire.data(), wire.size());
            bench::KeepAlive(in);
        });
        const double raw = bench::SecondsPerCall(20000, [&] {
            std::memcpy(copy.data(), wire.data(), wire.size());
            bench::KeepAlive(copy);
        });
        // Seconds per call are scaled to nanoseconds for both figures.
        bench::PrintLine("envelope parse, body " + std::to_string(size) + " B (vs memcpy)", project * 1e9,
                         raw * 1e9, "ns");
    }
}

// A chat line as the engine writes it: the text with two face codes (each
// written as the reference &#07;), eight format fields and the face name.
ParamGroups ChatBody()
{
    return ParamGroups{ { PString("\x07" "01see you at three \x07" "12 ok?"), "Arial", "12", "0", "255",
                          "0", "0", "0", "134", "01" } };
}

void BodyParseLine(const std::string& figure, const ParamGroups& body)
{
    // The body is built once outside the timing, so only Parse is measured.
    const std::string bytes(CXmlProcessor::Build(body).GetPointer());
    ParamGroups parsed;
    const double project = bench::SecondsPerCall(2000, [&] {
        // Cleared so each call starts from an empty result instead of adding to the last one.
        parsed.clear();
        CXmlProcessor::Parse(bytes.c_str(), parsed);
        bench::KeepAlive(parsed);
    });
    // load_buffer_inplace writes into its buffer, so each call first copies the bytes, terminator
    // included, into scratch. That copy counts toward the pugixml figure.
    std::vector<char> scratch(bytes.size() + 1);
    const double raw = bench::SecondsPerCall(2000, [&] {
        std::memcpy(scratch.data(), bytes.c_str(), bytes.size() + 1);
        pugi::xml_document doc;
        doc.load_buffer_inplace(scratch.data(), bytes.size());
        bench::KeepAlive(doc);
    });
    bench::PrintLine(figure, project * 1e6, raw * 1e6, "us");
}

void BodyLines()
{
    BodyParseLine("body parse, a chat line with face codes (vs pugixml load)", ChatBody());
    // Body sizes range from 1 to 256 groups, each of 5 items.
    for (size_t groups : {1u, 16u, 256u}) {
        const ParamGroups body = MakeGroups(groups, 5);
        BodyParseLine("body parse, " + std::to_string(groups) + " groups of 5 (vs pugixml load)", body);

        const double build = bench::SecondsPerCall(2000, [&] {
            PString built = CXmlProcessor::Build(body);
            bench::KeepAlive(built);
        });
        // Hand-builds the reference tree: a kiv root with a ct count, then groups p0, p1, … each
        // with its own ct and items i0, i1, …. It then saves the tree with pugixml into the same
        // writer type.
        const double rawBuild = bench::SecondsPerCall(2000, [&] {
            pugi::xml_document doc;
            pugi::xml_node root = doc.append_child("kiv");
            root.append_child("ct").text().set(static_cast<unsigned>(body.size()));
            char name[16];
            for (size_t g = 0; g < body.size(); ++g) {
                std::snprintf(name, sizeof name, "p%zu", g);
                pugi::xml_node group = root.append_child(name);
                group.append_child("ct").text().set(static_cast<unsigned>(body[g].size()));
                for (size_t i = 0; i < body[g].size(); ++i) {
                    std::snprintf(name, sizeof name, "i%zu", i);
                    group.append_child(name).text().set(body[g][i].GetPointer());
                }
            }
            CXmlProcessor::string_write writer;
            doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
            bench::KeepAlive(writer.result);
        });
        bench::PrintLine("body build + save, " + std::to_string(groups) + " groups of 5 (vs pugixml)",
                         build * 1e6, rawBuild * 1e6, "us");
    }
}

void PoolLines()
{
    CMemoryPool& pool = CMemoryPool::GetInstance();
    // Each call leases one block and returns it with the lease Alloc filled in.
    const double allocs = bench::AllocationsPerCall(100, 10000, [&] {
        uint32_t lease = 0;
        void* block = pool.Alloc(40000, lease);
        pool.Free(block, lease);
    });
    bench::PrintValue("pool alloc + free of a 40000-byte body: heap allocations", allocs, "per call");

    const double allocsMsg = bench::AllocationsPerCall(100, 10000, [&] {
        // The body vector is made inside the call, so its own allocation is part of the count.
        std::vector<char> body(20000, 'x');
        CMsgBuf msg;
        msg.SetPayload(body.data(), body.size(), 2000035, 327683, 0);
        bench::KeepAlive(msg);
    });
    bench::PrintValue("large message fill (20000 B body, incl. the test's vector): heap allocations",
                      allocsMsg, "per call");
}

} // namespace

int main()
{
    // Runs the three groups in order: envelope, bodies, pool.
    EnvelopeLines();
    BodyLines();
    PoolLines();
    return 0;
}
