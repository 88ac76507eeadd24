/*
 * Holds the fixed codec table and converts one 16 kHz frame to and from an RTP payload. Encoding
 * first resamples to the codec's rate, then writes one G.711 byte or two big-endian bytes per
 * sample. Decoding checks the payload size, reads the samples back and resamples to 320. G.711
 * codes are computed sample by sample from sign, segment exponent and 4-bit mantissa.
 */
#include "VoiceCodecs.h"

#include <algorithm>
#include <cstring>

namespace sonarel {

namespace {

// Looked up by payload type in FindCodec and by position in CodecAt; row 0 becomes the engine's
// default send codec.
const VoiceCodecRecord kCodecs[] = {
  {0, "PCMU", 8000, 160, 1, 64000},
  {8, "PCMA", 8000, 160, 1, 64000},
  {103, "L16", 16000, 320, 1, 256000},
  {104, "L16", 32000, 640, 1, 512000},
};

// Samples of the codec's own rate in one 20 ms frame.
std::size_t CodecSamples(const VoiceCodecRecord& codec)
{
  // 8000 Hz gives 160 samples, 16000 gives 320, and 32000 gives 640.
  return static_cast<std::size_t>(codec.sampleRate) * kFrameMilliseconds / 1000;
}

// 16 kHz to the codec's rate: halving averages pairs, doubling interpolates.
void ToCodecRate(const VoiceCodecRecord& codec, const int16_t* frame, std::vector<int16_t>& out)
{
  out.clear();
  if (codec.sampleRate == 8000) {
    // 160 output values from 320 inputs; summing in int keeps two full-scale samples from
    // overflowing.
    for (std::size_t i = 0; i + 1 < kFrameSamples; i += 2)
      out.push_back(static_cast<int16_t>((frame[i] + frame[i + 1]) / 2));
  }
  else if (codec.sampleRate == 32000) {
    for (std::size_t i = 0; i < kFrameSamples; ++i) {
      // The last sample has no successor, so it is repeated and the 640th value equals the 639th.
      const int next = i + 1 < kFrameSamples ? frame[i + 1] : frame[i];
      out.push_back(frame[i]);
      out.push_back(static_cast<int16_t>((frame[i] + next) / 2));
    }
  }
  else {
    out.assign(frame, frame + kFrameSamples);
  }
}

void FromCodecRate(const VoiceCodecRecord& codec, const std::vector<int16_t>& in, Frame& frame)
{
  frame.assign(kFrameSamples, 0);
  if (codec.sampleRate == 8000) {
    // Each 8 kHz sample fills two slots, so 160 inputs fill all 320; DecodeFrame has already
    // checked the input count.
    for (std::size_t i = 0; i < in.size(); ++i) {
      const int next = i + 1 < in.size() ? in[i + 1] : in[i];
      frame[2 * i] = in[i];
      frame[2 * i + 1] = static_cast<int16_t>((in[i] + next) / 2);
    }
  }
  else if (codec.sampleRate == 32000) {
    for (std::size_t i = 0; i < kFrameSamples; ++i)
      frame[i] = static_cast<int16_t>((in[2 * i] + in[2 * i + 1]) / 2);
  }
  else {
    std::copy(in.begin(), in.end(), frame.begin());
  }
}

}  // namespace

int CodecCount()
{
  return static_cast<int>(sizeof kCodecs / sizeof kCodecs[0]);
}

const VoiceCodecRecord& CodecAt(int index)
{
  // No range check: index must lie between 0 and CodecCount() - 1.
  return kCodecs[index];
}

const VoiceCodecRecord* FindCodec(int payloadType)
{
  for (const VoiceCodecRecord& codec : kCodecs)
    if (codec.payloadType == payloadType)
      return &codec;
  return nullptr;
}

// G.711 (ITU-T) companding, segment by segment.
uint8_t LinearToMuLaw(int16_t sample)
{
  const int kBias = 0x84;
  int value = sample;
  int sign = 0;
  if (value < 0) {
    value = -value;
    sign = 0x80;
  }
  // Clipping to 32635 keeps magnitude plus the 0x84 bias below 0x8000. Example: 1000 becomes 1132,
  // exponent 3, mantissa 1, code 0xCE; decoding gives 988.
  value = std::min(value, 32635) + kBias;
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
    --exponent;
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t MuLawToLinear(uint8_t code)
{
  code = static_cast<uint8_t>(~code);
  const int exponent = (code >> 4) & 0x07;
  const int mantissa = code & 0x0F;
  const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}

uint8_t LinearToALaw(int16_t sample)
{
  int value = sample;
  int sign = 0x80;
  if (value < 0) {
    // Negatives map to -value - 1, so -32768 becomes 32767 instead of overflowing.
    value = -value - 1;
    sign = 0;
  }
  value = std::min(value, 32767) >> 3;  // 13-bit magnitude
  int code;
  if (value < 32) {
    code = value >> 1;
  }
  else {
    int exponent = 1;
    while ((value >> (exponent + 5)) != 0 && exponent < 7)
      ++exponent;
    code = (exponent << 4) | ((value >> exponent) & 0x0F);
  }
  // Example: 1000 gives 125 after the shift, exponent 2, mantissa 15, code 0xAF, stored as 0xFA;
  // ALawToLinear returns 1008.
  return static_cast<uint8_t>((sign | code) ^ 0x55);
}

int16_t ALawToLinear(uint8_t code)
{
  code ^= 0x55;
  const int exponent = (code >> 4) & 0x07;
  const int mantissa = code & 0x0F;
  int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

void EncodeFrame(const VoiceCodecRecord& codec, const int16_t* frame, std::vector<uint8_t>& payload)
{
  std::vector<int16_t> samples;
  ToCodecRate(codec, frame, samples);
  for (int16_t sample : samples) {
    if (codec.payloadType == 0) {
      payload.push_back(LinearToMuLaw(sample));
    }
    else if (codec.payloadType == 8) {
      payload.push_back(LinearToALaw(sample));
    }
    else {  // L16: network byte order
      const uint16_t bits = static_cast<uint16_t>(sample);
      payload.push_back(static_cast<uint8_t>(bits >> 8));
      payload.push_back(static_cast<uint8_t>(bits & 0xFF));
    }
  }
}

bool DecodeFrame(const VoiceCodecRecord& codec, const uint8_t* payload, std::size_t length,
                 Frame& frame)
{
  const std::size_t count = CodecSamples(codec);
  const bool linear = codec.payloadType != 0 && codec.payloadType != 8;
  // Example: PCMU needs exactly 160 bytes, and L16 at 32 kHz exactly 1280.
  if (length != (linear ? 2 * count : count))
    return false;
  std::vector<int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (codec.payloadType == 0)
      samples[i] = MuLawToLinear(payload[i]);
    else if (codec.payloadType == 8)
      samples[i] = ALawToLinear(payload[i]);
    else
      samples[i] = static_cast<int16_t>(static_cast<uint16_t>(payload[2 * i] << 8 | payload[2 * i + 1]));
  }
  FromCodecRate(codec, samples, frame);
  return true;
}

}  // namespace sonarel
