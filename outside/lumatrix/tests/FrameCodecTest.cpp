// Frames of the stand-in video engine: key and delta frames round trip,
// a delta frame without its reference gives no picture until the next key
// frame, the test pattern's code survives, and the size is steered.
#include "FrameCodec.h"
#include "PatternReader.h"
#include "TestPattern.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using lumatrix::CFrameDecoder;
using lumatrix::CFrameEncoder;
using lumatrix::CPictureCodec;
using lumatrix::CRawCodec;
using Bytes = std::vector<uint8_t>;

// Codec lookup that knows only the raw codec's id. Any other id returns null, so frames naming
// another codec cannot be decoded.
CPictureCodec* RawOnly(uint8_t id)
{
  static CRawCodec raw;
  return id == CRawCodec::kId ? &raw : nullptr;
}

// A fresh width * height * 4 buffer holding the pattern with variant 0 and the default camera.
Bytes Pattern(int width, int height, uint8_t tag, uint32_t counter)
{
  Bytes picture(size_t(width) * height * 4);
  lumatrix::DrawTestPattern(picture.data(), width, height, tag, counter, 0);
  return picture;
}

struct Encoded
{
  Bytes bytes;
  int type = -1;
};

// Encodes at 15 fps. A refusal fails the calling test through EXPECT_TRUE, and the type stays -1
// if Encode never sets it.
Encoded Encode(CFrameEncoder& encoder, const Bytes& picture, int width, int height, bool key,
               int kbps = 100000)
{
  Encoded e;
  EXPECT_TRUE(encoder.Encode(picture.data(), width, height, key, kbps, 15, e.bytes, &e.type));
  return e;
}

TEST(FrameCodec, FramesBeginWithAStartCodeAndCarryTheirType)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  const Encoded first = Encode(encoder, Pattern(64, 48, 9, 0), 64, 48, false);
  EXPECT_EQ(1, first.type) << "the first frame is always a key frame";
  // The encoder now has a reference, so a frame not asked to be key comes out as a delta (type 0).
  const Encoded second = Encode(encoder, Pattern(64, 48, 9, 1), 64, 48, false);
  EXPECT_EQ(0, second.type);
  for (const Encoded* e : { &first, &second }) {
    ASSERT_GE(e->bytes.size(), lumatrix::kFrameHeaderSize);
    // Both the key frame and the delta begin with the 0, 0, 0, 1 start code.
    EXPECT_EQ((Bytes{ 0, 0, 0, 1 }), Bytes(e->bytes.begin(), e->bytes.begin() + 4));
  }
  // Asking for a key frame gives one even in the middle of a stream.
  EXPECT_EQ(1, Encode(encoder, Pattern(64, 48, 9, 2), 64, 48, true).type);
}

TEST(FrameCodec, DeltaFrameRepaintsOnlyTheBlocksThatChanged)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  CFrameDecoder decoder(&RawOnly);
  Bytes picture = Pattern(160, 128, 4, 0);
  const Encoded key = Encode(encoder, picture, 160, 128, true);
  ASSERT_TRUE(decoder.Decode(key.bytes.data(), key.bytes.size()));
  // Flips the green byte at x = 100 on rows 70 to 74. All of these pixels lie in block column 6,
  // block row 4 of the 16 x 16 grid.
  for (int y = 70; y < 75; ++y)
    picture[(size_t(y) * 160 + 100) * 4 + 1] ^= 0xFF;  // within one 16 x 16 block
  const Encoded delta = Encode(encoder, picture, 160, 128, false);
  EXPECT_EQ(0, delta.type);
  // Only the one changed block follows the header, as 16 * 16 * 2 bytes; unchanged blocks add
  // nothing.
  EXPECT_EQ(lumatrix::kFrameHeaderSize + 16 * 16 * 2, delta.bytes.size());
  ASSERT_TRUE(decoder.Decode(delta.bytes.data(), delta.bytes.size()));
  CRawCodec raw;
  Bytes exact;  // what the raw codec makes of the changed picture
  // Both pictures pass through the raw codec before comparison, so only what the codec keeps has
  // to match.
  raw.Encode(picture.data(), 160, 128, 160 * 4, exact);
  Bytes decoded;
  raw.Encode(decoder.Picture(), 160, 128, 160 * 4, decoded);
  EXPECT_EQ(exact, decoded);
}

TEST(FrameCodec, KeyAndDeltaFramesRoundTripTheCode)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  CFrameDecoder decoder(&RawOnly);
  for (uint32_t counter = 0; counter < 5; ++counter) {
    SCOPED_TRACE(counter);
    // Each delta carries a new counter value, so reading the right code back shows that the delta
    // was applied.
    const Bytes picture = Pattern(176, 144, 0xA5, 0x1230 + counter);
    // Only counter 0 asks for a key frame; the next four are deltas built on it.
    const Encoded e = Encode(encoder, picture, 176, 144, counter == 0);
    ASSERT_TRUE(decoder.Decode(e.bytes.data(), e.bytes.size()));
    ASSERT_EQ(176, decoder.Width());
    ASSERT_EQ(144, decoder.Height());
    const lumatrix::PatternCode code =
        lumatrix::ReadPatternCode(decoder.Picture(), 176, 144, 176 * 4);
    ASSERT_TRUE(code.valid);
    EXPECT_EQ(0xA5, code.tag);
    EXPECT_EQ(0x1230 + counter, code.counter);
  }
}

TEST(FrameCodec, DeltaWithoutItsReferenceGivesNothingUntilAKeyFrame)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  std::vector<Encoded> frames;
  // Frame 0 becomes a key frame by being first, frames 1 to 3 are deltas, and frame 4 is a
  // requested key frame.
  for (uint32_t i = 0; i < 4; ++i)
    frames.push_back(Encode(encoder, Pattern(64, 48, 1, i), 64, 48, false));
  frames.push_back(Encode(encoder, Pattern(64, 48, 1, 4), 64, 48, true));

  // A decoder that never saw frame 0 refuses frame 1.
  CFrameDecoder fresh(&RawOnly);
  EXPECT_FALSE(fresh.Decode(frames[1].bytes.data(), frames[1].bytes.size()))
      << "joined after the key frame";

  CFrameDecoder lossy(&RawOnly);
  ASSERT_TRUE(lossy.Decode(frames[0].bytes.data(), frames[0].bytes.size()));
  // Frame 1 is lost: 2 and 3 refer to what this decoder never saw.
  EXPECT_FALSE(lossy.Decode(frames[2].bytes.data(), frames[2].bytes.size()));
  // Still refused after frame 2 failed, because the decoder stays out of step until the next key
  // frame.
  EXPECT_FALSE(lossy.Decode(frames[3].bytes.data(), frames[3].bytes.size()));
  EXPECT_TRUE(lossy.Decode(frames[4].bytes.data(), frames[4].bytes.size()));
  // The key frame restores decoding, and LastWasKey reports it.
  EXPECT_TRUE(lossy.LastWasKey());
}

TEST(FrameCodec, DamagedAndForeignFramesAreRefused)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  const Encoded key = Encode(encoder, Pattern(32, 32, 1, 0), 32, 32, true);
  CFrameDecoder decoder(&RawOnly);
  // Each copy below spoils a valid key frame in exactly one way, and each must be refused.
  Bytes cut(key.bytes.begin(), key.bytes.end() - 1);
  EXPECT_FALSE(decoder.Decode(cut.data(), cut.size()));
  Bytes noStart = key.bytes;
  // The first four bytes are no longer 0, 0, 0, 1.
  noStart[3] = 2;
  EXPECT_FALSE(decoder.Decode(noStart.data(), noStart.size()));
  Bytes unknownCodec = key.bytes;
  unknownCodec[6] = 77;
  EXPECT_FALSE(decoder.Decode(unknownCodec.data(), unknownCodec.size()));
  Bytes badScale = key.bytes;
  badScale[7] = 3;
  EXPECT_FALSE(decoder.Decode(badScale.data(), badScale.size()));
  Bytes outside = key.bytes;
  outside[25] = 33;  // a rectangle 33 wide in a picture 32 wide
  EXPECT_FALSE(decoder.Decode(outside.data(), outside.size()));
  // Null data of length 0 is refused.
  EXPECT_FALSE(decoder.Decode(nullptr, 0));
  // The untouched frame still decodes, so none of the refusals above left the decoder unusable.
  EXPECT_TRUE(decoder.Decode(key.bytes.data(), key.bytes.size()));
}

// 640 x 480 raw pictures (600 KiB) cannot be sent whole: the encoder halves
// the picture at once; a low bit rate makes the next key frames coarser
// still, a high one finer again.
TEST(FrameCodec, SizeIsSteeredByTheBitRateAndThePacketLimit)
{
  CFrameEncoder encoder(std::unique_ptr<CPictureCodec>(new CRawCodec()));
  const Bytes picture = Pattern(640, 480, 3, 0);
  // Even at 2000000 kbps the whole 640 x 480 picture exceeds kLargestSentFrame, so byte 7 shows a
  // scale of 2.
  const Encoded first = Encode(encoder, picture, 640, 480, true, 2000000);
  EXPECT_LE(first.bytes.size(), lumatrix::kLargestSentFrame);
  EXPECT_EQ(2, first.bytes[7]);
  // 64 kbps raises the scale of the next key frame to 4. Only the encoder's state is checked, so
  // the result is discarded.
  Encode(encoder, picture, 640, 480, true, 64);
  EXPECT_EQ(4, encoder.Scale());
  Encode(encoder, picture, 640, 480, true, 2000000);
  EXPECT_EQ(2, encoder.Scale());

  CFrameDecoder decoder(&RawOnly);
  ASSERT_TRUE(decoder.Decode(first.bytes.data(), first.bytes.size()));
  // 2560 is the row stride of 640 pixels at 4 bytes. The code cells stay readable after halving.
  const lumatrix::PatternCode code = lumatrix::ReadPatternCode(decoder.Picture(), 640, 480, 2560);
  ASSERT_TRUE(code.valid);
  EXPECT_EQ(3, code.tag);
}

}  // namespace
