// The prompt sound the build puts beside the program, where the client's
// default setting names it: a PCM wave, read through the system's own RIFF
// reader as its player reads a file it is given (this machine has no sound
// device to play it on), short, and not silence.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClientPaths.h"
#include "ClientRules.h"

TEST(PromptSound, TheDefaultSoundBesideTheProgramIsAShortPcmWave)
{
  std::wstring path = clientrules::DefaultPromptSound(clientpaths::ProgramFolder());
  ASSERT_EQ(path, clientpaths::ProgramFolder() + L"sound\\msg.wav");
  HMMIO file = ::mmioOpenW(&path[0], nullptr, MMIO_READ | MMIO_ALLOCBUF);
  ASSERT_NE(file, nullptr) << "no prompt sound beside the program";

  MMCKINFO riff = {};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(::mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  MMCKINFO chunk = {};
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  ASSERT_EQ(::mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  ASSERT_GE(chunk.cksize, sizeof(PCMWAVEFORMAT));
  PCMWAVEFORMAT format = {};
  ASSERT_EQ(::mmioRead(file, reinterpret_cast<HPSTR>(&format), sizeof format), LONG(sizeof format));
  EXPECT_EQ(format.wf.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_TRUE(format.wf.nChannels == 1 || format.wf.nChannels == 2);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_TRUE(format.wf.nSamplesPerSec == 11025 || format.wf.nSamplesPerSec == 22050 ||
              format.wf.nSamplesPerSec == 44100)
      << format.wf.nSamplesPerSec;
  EXPECT_EQ(format.wf.nBlockAlign, format.wf.nChannels * format.wBitsPerSample / 8);
  EXPECT_EQ(format.wf.nAvgBytesPerSec, format.wf.nSamplesPerSec * format.wf.nBlockAlign);
  ::mmioAscend(file, &chunk, 0);

  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(::mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  ASSERT_GT(format.wf.nBlockAlign, 0);
  std::vector<int16_t> samples(chunk.cksize / sizeof(int16_t));
  ASSERT_EQ(::mmioRead(file, reinterpret_cast<HPSTR>(samples.data()), LONG(samples.size() * sizeof(int16_t))),
            LONG(samples.size() * sizeof(int16_t)));
  ::mmioClose(file, 0);
  // A prompt, not a tune: between a tenth of a second and two seconds.
  const double seconds = double(chunk.cksize) / format.wf.nAvgBytesPerSec;
  EXPECT_GE(seconds, 0.1);
  EXPECT_LE(seconds, 2.0);
  int peak = 0;
  for (int16_t s : samples)
    peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(peak, 32767 / 8) << "the sound is all but silent";
}
