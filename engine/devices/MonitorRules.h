// The window-free rules of the conference monitor: the status line's texts,
// the decisions of the video-blocking monitor, and the statistics shares that
// let the status line and CKIVProtocol::GetMediaStatistics each read "bytes
// since my last reading" although their sources reset at every reading.
#pragma once

#include <cstdint>
#include <mutex>

#include <ptlib.h>

#include "KIVRecords.h"

// --- Status texts ---------------------------------------------------------

struct StatusFigures
{
  int chairmanId = -1;
  bool chairmanSync = false;
  bool lectureMode = false;
  PString videoCodec;  // stream 0's sending codec
  PString audioCodec;
  double videoBytesSent = 0, videoBytesReceived = 0;  // both streams
  double audioBytesSent = 0, audioBytesReceived = 0;
  double dataBytesSent = 0, dataBytesReceived = 0;
  double seconds = 1;  // the time the figures cover
};

struct StatusTexts
{
  PString mode, codec, video, audio, data;
};

// The five texts of the status line, in the code page of the users'
// machines (936); rates in kbit/s over the time the figures cover.
StatusTexts ComposeStatusTexts(const StatusFigures& figures);

// --- Video-blocking monitor -----------------------------------------------

struct BlockingMonitorState
{
  int64_t adaptationTime = 0;  // whole seconds
  int64_t lastWarning = 0;
  int blockingCount = 0;
};

// One step at `now` (seconds) with the video-blocked mark just taken; the
// number of marks counted when the "video channel blocked" warning is due
// (the state records it), else 0.
// Counting runs only with network adaptation on and no warning in the last
// window (20 s); a window of more than that with more than two marks warns.
constexpr int64_t kBlockingWindowSeconds = 20;
int StepBlockingMonitor(BlockingMonitorState& state, int64_t now, bool networkAdaptive,
                         bool videoBlocked, int64_t windowSeconds = kBlockingWindowSeconds);

// --- Statistics shares ----------------------------------------------------

class CStatisticsShares
{
public:
  enum Reader { kStatusLine = 0, kMediaStatistics = 1, kReaderCount = 2 };
  static constexpr int kStreamCount = 2;

  // What a source gave at its reading (its period fields since its previous
  // reading, whoever read it): added to every reader's share; the codec
  // name and the totals are kept as the latest.
  void AddVideoSending(int stream, const MediaStreamFigures& figures);
  void AddVideoReceiving(int stream, const MediaStreamFigures& figures);
  void AddAudio(const PString& codecName, uint32_t bytesSent, uint32_t bytesReceived);

  // The reader's share since its own last reading, loss computed on it;
  // the share then restarts. False for a stream other than 0 and 1.
  bool TakeVideo(Reader reader, int stream, MediaStatistics& out);
  // False when no audio reading was ever added.
  bool TakeAudio(Reader reader, PString& codecName, uint32_t& bytesSent,
                 uint32_t& bytesReceived);

private:
  struct Share
  {
    MediaStatistics video[kStreamCount];
    uint32_t audioSent = 0, audioReceived = 0;
  };
  static void Add(MediaStreamFigures& into, const MediaStreamFigures& from);

  std::mutex m_mutex;  // guards everything below
  MediaStatistics m_latest[kStreamCount];
  PString m_audioCodec;
  bool m_audioSeen = false;
  Share m_shares[kReaderCount];
};
