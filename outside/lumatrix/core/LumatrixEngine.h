// The stand-in video engine: one capture thread that, at the camera's frame
// rate, draws the test pattern of the listed test device (stream 0) and,
// while the second stream uploads, the screen (stream 1); shows each picture
// through the callback, and encodes the streams that upload into key and
// delta frames. Decoders and renderers are made for the receiving side.
#pragma once

#include "FrameCodec.h"
#include "VideoEngine.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumatrix {

// The capture devices this engine lists: the test device, and with
// LUMATRIX_CAMERAS=2 a second camera after it, as on a machine with two.
extern const char kTestDeviceName[];
extern const char kSecondDeviceName[];

// One line of what a configuration given to Start or SetConfig holds, as
// the engine writes it to the file named by LUMATRIX_LOG.
std::string DescribeConfig(const VideoEngineConfig& config);

class CLumatrixEngine : public CVideoEngine
{
public:
  explicit CLumatrixEngine(uint8_t tag);
  virtual ~CLumatrixEngine();

  bool Start(VideoEngineConfig config) override;
  int Stop() override;
  bool SetConfig(VideoEngineConfig config) override;
  bool GetConfig(VideoEngineConfig* config) override;
  void GetDeviceList(std::list<VideoDeviceInfo>& devices) override;
  void QueryText(char* buffer, int first, int second) override;
  void SetOption(int value) override;
  void ShowAdjustDialog(KIVWindowHandle owner) override;
  void SetSetting(int value) override;
  void EnableStreamUpload(int stream, bool enable) override;
  bool EnableLocalVideo(bool enable) override;
  void SetDeinterlace(bool deinterlace) override;
  int GetCaptureDeviceStatus() override;
  void RegisterCallback(CVideoEngineCallback* callback) override;
  CVideoRenderer* CreateRenderer(int mode) override;
  void DestroyRenderer(CVideoRenderer* renderer) override;
  CVideoDecoder* CreateDecoder(int kind) override;
  void DestroyDecoder(CVideoDecoder* decoder) override;

  uint8_t Tag() const { return m_tag; }
  // True between a Start and the Stop after it.
  bool IsStarted();

private:
  struct StreamWork
  {
    int width = 0, height = 0, fps = 15, kbps = 256, keyInterval = 30;
    int camera = 1;
    bool upload = false;
    bool key = false;
  };

  void CaptureLoop();
  // Capture thread: one picture of a stream, shown and, when it uploads, sent.
  void CaptureStream(int stream, const StreamWork& work, CVideoEngineCallback* callback);
  static VideoEngineConfig Checked(VideoEngineConfig config);
  // The listed camera the configuration names (1 or 2), 0 for none listed.
  static int ChosenCamera(const VideoEngineConfig& config);

  const uint8_t m_tag;
  std::mutex m_mutex;  // guards the fields up to m_thread
  std::condition_variable m_wake;
  VideoEngineConfig m_config;
  bool m_started = false;
  bool m_stopping = false;
  bool m_localVideo = true;
  bool m_upload[2] = { false, false };
  bool m_keyWanted[2] = { false, false };
  bool m_deinterlace = false;
  int m_option = 0;
  int m_setting = 0;
  std::thread m_thread;
  std::atomic<CVideoEngineCallback*> m_callback{ nullptr };

  // Capture thread only.
  uint32_t m_counter[2] = { 0, 0 };
  uint32_t m_sinceKey[2] = { 0, 0 };
  std::unique_ptr<CFrameEncoder> m_encoders[2];
  std::vector<uint8_t> m_pictures[2];
  std::vector<uint8_t> m_encoded;
};

}  // namespace lumatrix
