// The whole suite's road, worked from outside as two people would: Alice
// logs in with the launcher, picks a conference with a password and the
// client starts and joins; Bob (a second terminal, see EngineTerminal.h)
// joins; each sees the other's moving camera and hears the other's voice;
// they chat with a face; Alice applies for the chair and synchronises a
// layout, which Bob's terminal is sent; she draws a rectangle on the
// whiteboard, which Bob's board shows; she opens a page in the shared
// browser, which Bob's browser shows; she shares a file, which Bob
// takes; she records the conference for a few seconds; both leave; then the launcher
// restarts a client that crashed. Each step checks what the windows and
// files show and reports it; a step the driver cannot work yet is reported
// as not played. A step in which a window of the client did not answer
// within a few seconds fails (AnswerWatch.h). The demo (ridure_driver --road) and the
// whole-suite test run this same road.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "ClientDriver.h"
#include "EngineTerminal.h"
#include "LauncherDriver.h"
#include "PageServer.h"

enum class StepStatus { Done, NotPlayed, Failed, NotReached };

struct StepReport
{
  std::string name;
  StepStatus status = StepStatus::NotReached;
  std::string shows;   // what the step showed, or why it was not played
};

struct SuiteOptions
{
  std::wstring programFolder;    // ends with '\'; holds ridure.exe and conference.exe
  std::wstring managerAddress;   // "host:port" as typed into the login window
  CEngineTerminal::Ports ports;  // the conference server, for the second terminal
  std::wstring account = L"alice";
  std::wstring password = L"alice123";
  std::wstring name = L"Alice";
  int conference = 6;
  std::wstring conferencePassword = L"review6";
  std::wstring chairmanPassword = L"chair6";
  int userId = 3;                // member id: conference << 16 | user id
  int secondUserId = 4;
  std::string secondName = "Bob";
  std::wstring workFolder;       // ends with '\'; the playout recordings go here
  POINT secondAt = {1180, 700};  // where the second terminal's window sits
  DWORD stepTimeoutMs = 30000;
  // The program whose windows must keep answering at every step.
  std::wstring answeringProgram = L"conference.exe";
  // Called after each step, while its windows show what it reports (the
  // demo's screenshot moment); the road goes on when it returns.
  std::function<void(const StepReport&)> onStep;
};

// What the steps measured, for the test's own checks.
struct SuiteFacts
{
  uint8_t aliceTag = 0, bobTag = 0;        // the video stand-in's tag of each camera
  uint8_t bobSeenByAlice = 0, aliceSeenByBob = 0;
  uint8_t aliceOwnTag = 0;                 // the tag in Alice's own window ("本地视频")
  int aliceFramesAdvanced = 0, bobFramesAdvanced = 0;
  int aliceHeardHz = 0, bobHeardHz = 0;    // the loudest tone of each playout
  double aliceHeardShare = 0, bobHeardShare = 0;
  std::string bobGotChat;                  // Alice's line as Bob's terminal got it
  std::wstring aliceChatText;              // Alice's chat display at the end
  int facePixels = 0;                      // face colour in Alice's chat display
  std::wstring chairNotice;                // the client's answer to the application
  int chairmanSeenByBob = 0;               // the chairman Bob's terminal was told of
  int syncedLayout = -1;                   // the layout Bob's terminal was sent
  std::vector<int> syncedMembers;          // the members of its windows
  int bobBoardLeft = 0, bobBoardTop = 0;  // the rectangle Bob's board shows
  int bobBoardRight = 0, bobBoardBottom = 0;
  double bobBoardFill = 0;                 // the share of its box that changed (1: filled)
  uint32_t bobBoardColour = 0;             // the colour most of it took (0x00RRGGBB)
  int aliceBoardPixels = 0;                // pixels changed on Alice's board
  uint32_t aliceBoardColour = 0;           // the colour most of them took
  std::wstring pageUrl;                    // the shared page's address
  std::wstring aliceAddress, bobAddress;   // what each browser's address box shows
  std::wstring alicePageTitle, bobPageTitle;  // the title each browser shows the page under
  int bobPageTextPixels = 0, bobPageLinkPixels = 0;  // text and link colours on Bob's page host
  int pageFetches = 0;                     // how often the page server served the page
  std::wstring fileOffer;                  // the offer as Bob's page listed it
  size_t fileBytesSent = 0, fileBytesReceived = 0;
  bool fileSame = false;                   // the bytes Bob received are those sent
  std::wstring recordingFile;              // the recording Alice made
  long recordedFrames = 0;                 // its video frames
  int recordedWidth = 0, recordedHeight = 0;
  DWORD crashedClient = 0, restartedClient = 0;
  int dumpsBefore = 0, dumpsAfter = 0;
};

class CSuiteRoad
{
public:
  explicit CSuiteRoad(const SuiteOptions& options);
  // Runs every step in order; a failed step ends the road (the later ones
  // stay NotReached, their text naming the failed step) and stops what the
  // road started.
  std::vector<StepReport> Run();
  const SuiteFacts& Facts() const { return m_facts; }

  static const char* StatusText(StepStatus status);

private:
  int AliceId() const { return m_options.conference << 16 | m_options.userId; }
  int BobId() const { return m_options.conference << 16 | m_options.secondUserId; }
  std::wstring PlayoutOf(int memberId) const;
  bool Fail(StepReport& step, const std::wstring& why);

  bool Login(StepReport& step);
  bool List(StepReport& step);
  bool Selected(StepReport& step);
  bool Password(StepReport& step);
  bool Joined(StepReport& step);
  bool SecondMember(StepReport& step);
  bool Video(StepReport& step);
  bool Voice(StepReport& step);
  bool Chat(StepReport& step);
  bool Chair(StepReport& step);
  bool Layout(StepReport& step);
  bool Whiteboard(StepReport& step);   // DataSteps.cpp
  bool Browse(StepReport& step);       // DataSteps.cpp
  bool File(StepReport& step);
  bool Record(StepReport& step);
  bool Leave(StepReport& step);
  bool Crash(StepReport& step);
  bool Done(StepReport& step);
  void StopAll();

  SuiteOptions m_options;
  SuiteFacts m_facts;
  CLauncherDriver m_launcher;
  CClientDriver m_client;
  std::unique_ptr<CEngineTerminal> m_bob;
  std::unique_ptr<CPageServer> m_pages;   // serves the shared page
  std::atomic<DWORD> m_givenUp{0};        // the client made to crash: no more watched
};
