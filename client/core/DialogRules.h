// The window-free rules of the chairman and member dialogs: the answer to a
// chairman application, the launcher's user block as the invite list reads
// it, how the invite and kick lists follow the members, the tip's buttons
// and place on the screen, the exit countdown, the network figures, the
// recorder's and the remote video dialog's choices, the camera buttons and
// the layout picker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KIVRecords.h"

namespace dialogrules {

// The message box after CKIVProtocol::ApplyForChairman returned `result`.
std::wstring ApplyChairmanText(int result);

// ---- Invite and kick ------------------------------------------------------

// "MYSHARE" as the invite list reads it: u32 launcher window, u32 count,
// then count OnlineUserRecord of 260 bytes. The block is another process's
// memory: the count is capped at what the block can hold (kMaxBlockUsers)
// and at what `size` bytes hold, and every name read ends within its field.
constexpr size_t kBlockSize = 0x20000;
constexpr size_t kMaxBlockUsers = 504;  // 8 + 504 * 260 <= 0x20000

struct UserBlock
{
  uint32_t launcherWindow = 0;
  uint32_t declaredCount = 0;  // the count as the block gives it
  std::vector<OnlineUserRecord> users;
};
UserBlock ReadUserBlock(const uint8_t* block, size_t size);

// How a list whose rows carry the ids `rows` (in row order) follows the ids
// now present: rows whose id is gone are deleted (indexes in descending
// order, so deleting them one by one keeps the others valid), present ids
// not listed yet and not `ownId` are appended in the order given, and the
// sequence numbers are written again when any row was deleted.
struct ListUpdate
{
  std::vector<size_t> deleteRows;
  std::vector<int> append;
  bool renumber = false;
};
ListUpdate FollowIds(const std::vector<int>& rows, const std::vector<int>& present, int ownId);

// The rows after the update, as the dialog's list ends up (for the checks).
std::vector<int> ApplyListUpdate(std::vector<int> rows, const ListUpdate& update);

// The data word of the launcher's copy-data invitation.
uint32_t InvitationWord(int conferenceId, int userId);

// ---- Exit countdown -------------------------------------------------------

constexpr int kExitCountdownSeconds = 5;
std::wstring ExitCountdownText(int secondsLeft);

// ---- Tips -----------------------------------------------------------------

enum TipKind { kSpeakingRequest = 0, kDataRightRequest = 1 };
enum TipButton { kTipAgree = 1124, kTipRefuse = 1125, kTipCancel = 1075 };

// What a tip asks of the engine, in order.
enum class TipCall
{
  ApplyForSpeaking,
  CancelSpeaking,
  RemoveSpeakingRequest,
  ApplyDataOperationRight,
  CancelDataOperationRight,
  RemoveDataOperationRightRequest,
};
// The calls of a button (kTipAgree, kTipRefuse, kTipCancel) or, for button
// 0, of a tip that slid out unanswered.
std::vector<TipCall> TipCalls(int kind, int button);

struct TipRect
{
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
// The tip stands on the work area's bottom edge, 2 pixels from its right
// edge, `height` pixels of its full height showing.
TipRect TipPlacement(int workLeft, int workTop, int workRight, int workBottom, int fullWidth, int height);

constexpr int kTipStep = 5;
// The height after one step of sliding in (growing) or out, within 0..full.
int TipSlideIn(int height, int fullHeight);
int TipSlideOut(int height);

// ---- Network status ---------------------------------------------------------

std::wstring RateText(int bytesPerSecond);
// "unknown" when the delay is 0; otherwise "%dms".
std::wstring DelayText(int delay);
// "良好", "一般", "较差"; "unknown" when the delay is 0 or the value is
// outside that table.
std::wstring QualityText(int quality, int delay);

// ---- Recorder -------------------------------------------------------------

constexpr int kRecorderFrameRates = 20;
constexpr int kRecorderDefaultFrameRateIndex = 4;
constexpr int kRecorderDefaultQualityIndex = 1;
std::vector<std::wstring> RecorderQualityTexts();

// ---- Remote video settings --------------------------------------------------

struct Resolution
{
  int width;
  int height;
};
const std::vector<Resolution>& RemoteResolutions();
const std::vector<int>& RemoteBitRates();  // kbit/s
constexpr int kRemoteMaxFrameRate = 30;
constexpr int kRemoteDefaultBitRateIndex = 2;  // 256 kbps

// The resolution item for the current width: the first not narrower, else the last.
int ResolutionIndexFor(int width);
// The frame-rate item (rate r at index r - 1): 30 for faster; -1 for 0 (nothing).
int FrameRateIndexFor(int frameRate);
// The bit-rate item of exactly that rate, else the 256 kbps preselection.
int BitRateIndexFor(int bitRate);

struct EncoderChoice
{
  int width = 0;
  int height = 0;
  int frameRate = 0;
  int bitRate = 0;
  bool adaptive = true;
};
// What OK sends: the chosen items (-1 for a box without selection); a box
// without selection keeps the value read when the dialog opened.
EncoderChoice ChooseEncoder(const EncoderChoice& read, int resolutionIndex, int frameRateIndex, int bitRateIndex,
                            int adaptiveIndex);

// Camera buttons: the command of a button's control id, -1 for none.
constexpr int kPTZStop = 11;
int PTZCommandFor(int controlId);
const std::vector<int>& PTZButtonIds();

// ---- Layout picker ----------------------------------------------------------

constexpr int kFirstLayoutPicture = 1099;
constexpr int kLayoutPictures = 9;
// The layout mode a picture chooses: the first mode 8, the others 0 to 7.
int LayoutModeForPicture(int index);

// ---- About ------------------------------------------------------------------

std::wstring AboutText(const std::wstring& userName, const std::wstring& version);

}  // namespace dialogrules
