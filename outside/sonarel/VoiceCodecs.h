// The voice engine's codecs. Audio inside the engine is 16-bit mono PCM at
// 16 kHz in frames of 20 ms; each codec turns one frame into the payload of
// one RTP packet and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ConferenceVoiceEngine.h"

namespace sonarel {

constexpr int kInternalRate = 16000;
constexpr int kFrameMilliseconds = 20;
constexpr std::size_t kFrameSamples = kInternalRate * kFrameMilliseconds / 1000;  // 320

using Frame = std::vector<int16_t>;  // kFrameSamples samples

// The codec list, in the order GetCodec hands it out: G.711 mu-law (0) and
// A-law (8) at 8 kHz, linear 16-bit PCM at 16 kHz (103) and 32 kHz (104).
int CodecCount();
const VoiceCodecRecord& CodecAt(int index);
// Null when the payload type is not one of ours.
const VoiceCodecRecord* FindCodec(int payloadType);

// One 20 ms frame as the codec's payload (appended to 'payload').
void EncodeFrame(const VoiceCodecRecord& codec, const int16_t* frame, std::vector<uint8_t>& payload);
// A payload back into one frame; false when its size is not one 20 ms frame
// of that codec.
bool DecodeFrame(const VoiceCodecRecord& codec, const uint8_t* payload, std::size_t length,
                 Frame& frame);

uint8_t LinearToMuLaw(int16_t sample);
int16_t MuLawToLinear(uint8_t code);
uint8_t LinearToALaw(int16_t sample);
int16_t ALawToLinear(uint8_t code);

}  // namespace sonarel
