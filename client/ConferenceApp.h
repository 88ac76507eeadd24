// The conference client's application: single instance, tracing, GDI+ and
// OLE, "conference.ini", the engine, the command line, joining, the main
// frame, the engine's device settings and the hand-over of the event sink;
// leaving the conference and clearing the scratch folder at exit.
#pragma once

#include <afxwin.h>

#include <memory>
#include <string>

#include <ptlib.h>
#include <ptlib/config.h>

#include "ClientOptions.h"

class CKIVProtocol;
class CMainFrame;
class CProtocolCallback;

class PWLibProcess : public PProcess
{
public:
  PWLibProcess() : PProcess("Conference", "", 1, 0, ReleaseCode, 1) {}
  void Main() override {}
};

class CConferenceApp : public CWinApp
{
public:
  CConferenceApp();
  ~CConferenceApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Steps of InitInstance.
  bool LoadConfiguration();
  bool ParseCommandLine();
  void ApplyEngineSettings(int codec, bool aec, bool ans, bool agc, bool vad);

  CKIVProtocol* Engine() const { return m_engine; }
  PConfig* Configuration() const { return m_config.get(); }
  CProtocolCallback* EventSink() const { return m_sink.get(); }
  const ClientOptions& Options() const { return m_options; }
  const std::wstring& VirtualPrintFolder() const { return m_virtualPrintFolder; }
  const std::wstring& ConferenceName() const { return m_conferenceName; }
  const std::wstring& UserName() const { return m_userName; }

  // How long start-up waits for the main frame's windows.
  static constexpr DWORD kFrameWaitMs = 10000;

private:
  PWLibProcess m_process;
  CKIVProtocol* m_engine = nullptr;
  std::unique_ptr<PConfig> m_config;
  std::unique_ptr<CProtocolCallback> m_sink;
  std::unique_ptr<CMainFrame> m_frame;
  ClientOptions m_options;
  int m_roomSize = 0;
  std::wstring m_conferenceName;
  std::wstring m_userName;
  std::wstring m_virtualPrintFolder;
  std::wstring m_appDataFolder;
  HANDLE m_mutex = nullptr;
  bool m_clusterMode = false;
  std::wstring m_clusterZone;
  ULONG_PTR m_gdiplusToken = 0;
};
