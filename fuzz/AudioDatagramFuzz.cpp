// A datagram of the conference server's audio channel, as the audio manager
// receives it: classified, then handed to the running voice engine
// (sonarel's RTP and RTCP readers) in a playout test, which sends nothing.
// Property: the classification agrees with a model written from the rule
// (RTCP by its packet type from 2 bytes on, RTP version 2 from 12 bytes on).
#include "AudioDatagram.h"
#include "AudioMgr.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

AudioDatagramKind Model(const uint8_t* data, size_t size)
{
    if (size < 2)
        return AudioDatagramKind::TooShort;
    const unsigned type = data[1];
    if (type == 192 || type == 195 || (type >= 200 && type <= 207))
        return AudioDatagramKind::Rtcp;
    if ((data[0] >> 6) != 2)
        return AudioDatagramKind::Other;
    return size >= 12 ? AudioDatagramKind::Rtp : AudioDatagramKind::TooShort;
}

CAudioMgr& RunningAudio()
{
    static CAudioMgr* audio = [] {
        CAudioMgr* made = new CAudioMgr(nullptr);
        if (!made->StartAudio(0, 0, 103, false, false, false, false, CAudioMgr::e_usage_playout_test))
            std::abort();
        return made;
    }();
    return *audio;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ClassifyAudioDatagram(data, size) != Model(data, size))
        std::abort();
    if (size > 2048)  // the audio channel reads at most 2048 bytes
        return 0;
    // Exactly the datagram's bytes, so that a read past its end is caught.
    std::vector<uint8_t> datagram(data, data + size);
    RunningAudio().OnAudioDatagram(datagram.empty() ? nullptr : datagram.data(),
                                   static_cast<PINDEX>(datagram.size()));
    return 0;
}
