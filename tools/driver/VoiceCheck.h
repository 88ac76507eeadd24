// Measures what a terminal played: the voice stand-in writes its playout
// into a 16-bit mono WAV file as it plays, and each member's microphone is
// a pure tone, so the loudest of the stand-in's tones tells whose voice was
// heard.
#pragma once

#include <string>

namespace voicecheck {

struct Heard
{
  double seconds = 0;      // of sound in the file
  int loudestHz = 0;       // 0: silence, or no file
  double share = 0;        // that tone's part of the three tones' power
};

// Reads the file as it is now (it may still grow) and weighs the stand-in's
// three tones (440, 660, 880 Hz) over the last 'window' seconds.
Heard Measure(const std::wstring& wavFile, double window = 1.0);

}  // namespace voicecheck
