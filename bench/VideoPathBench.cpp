// The video path natively: frames cut into packets and put back together
// (against copying the same bytes once), and the stand-in video engine's
// encode + decode of its test pattern (against copying the picture), in
// frames per second; and the heap allocations the packet path makes.
#include "BenchHarness.h"

#include "FrameCodec.h"
#include "Platform.h"
#include "TestPattern.h"
#include "VideoPacketiser.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The receiver's state is created for this id, and every packet is added under it.
const uint32_t kSender = (7u << 16) | 3;

void PacketLines()
{
    for (size_t size : {8000u, 60000u, 217750u}) {
        // Every frame has the same fill except its first four bytes.
        std::vector<uint8_t> frame(size, 0x5A);
        std::memcpy(frame.data(), "\0\0\0\1", 4);
        CVideoPacketiser sender;
        CVideoPacketiser receiver;
        // The receiver needs a state for this sender before its packets can be added.
        receiver.CreateState(kSender, 0);
        auto roundTrip = [&] {
            const CVideoPacketiser::Packet* packets = nullptr;
            // packets points into storage the sender keeps; it is read in full before the next
            // Packetise.
            const size_t n = sender.Packetise(frame.data(), frame.size(), 1, 352, 288, 0, &packets);
            CVideoPacketiser::Frame out{};
            for (size_t i = 0; i < n; ++i)
                receiver.AddReceivedPacket(packets[i].data, packets[i].length, kSender, &out);
            bench::KeepAlive(out);
        };
        std::vector<uint8_t> copy(size);
        // The same round trip is used for both the timing and the allocation count.
        const double project = bench::SecondsPerCall(500, roundTrip);
        const double raw = bench::SecondsPerCall(500, [&] {
            std::memcpy(copy.data(), frame.data(), size);
            bench::KeepAlive(copy);
        });
        // Seconds per call become a rate: for example, 0.002 s per call gives 500 frames/s.
        bench::PrintLine("packetise + reassemble, frame " + std::to_string(size) + " B (vs memcpy)",
                         1.0 / project, 1.0 / raw, "frames/s");
        bench::PrintValue("packetise + reassemble, frame " + std::to_string(size) +
                              " B: heap allocations",
                          bench::AllocationsPerCall(10, 500, roundTrip), "per frame");
    }
}

void CodecLines()
{
    // The platform is started once, before any encoder or decoder is made.
    lumatrix::StartPlatform();
    for (int width : {176, 352, 640}) {
        // A 4:3 height: 176, 352 and 640 give 132, 264 and 480.
        const int height = width * 3 / 4;
        // Four bytes per pixel.
        std::vector<uint8_t> picture(size_t(width) * height * 4);
        lumatrix::CFrameEncoder encoder(lumatrix::CreateSendCodec());
        lumatrix::CFrameDecoder decoder(&lumatrix::FindCodec);
        uint32_t counter = 0;
        std::vector<uint8_t> encoded;
        const double project = bench::SecondsPerCall(50, [&] {
            lumatrix::DrawTestPattern(picture.data(), width, height, 1, counter, 0);
            int type = 0;
            // The key-frame flag is true on call 0 and on every 30th call after it.
            encoder.Encode(picture.data(), width, height, counter % 30 == 0, 1024, 25, encoded, &type);
            decoder.Decode(encoded.data(), encoded.size());
            ++counter;
            bench::KeepAlive(decoder);
        });
        std::vector<uint8_t> copy(picture.size());
        const double raw = bench::SecondsPerCall(50, [&] {
            // The pattern is drawn here too, so drawing costs the same on both sides and the gap
            // is encode and decode against one copy.
            lumatrix::DrawTestPattern(picture.data(), width, height, 1, counter++, 0);
            std::memcpy(copy.data(), picture.data(), picture.size());
            bench::KeepAlive(copy);
        });
        bench::PrintLine("stand-in draw + encode + decode, " + std::to_string(width) + "x" +
                             std::to_string(height) + " (vs draw + memcpy)",
                         1.0 / project, 1.0 / raw, "frames/s");
    }
}

} // namespace

int main()
{
    PacketLines();
    CodecLines();
    return 0;
}
