/*
 * Turns engine results and values into dialog texts and reads the launcher's shared user block
 * with bounds on every read. It works out how the invite and kick lists follow the present
 * members. It also maps dialog selections to encoder settings, tip engine calls, camera commands
 * and layout modes. The *IndexFor functions preselect combo items from current values, and
 * ChooseEncoder turns the chosen items back into values from the same tables. ApplyListUpdate
 * applies a FollowIds result, with deletions before appends.
 */
#include "DialogRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace dialogrules {

std::wstring ApplyChairmanText(int result)
{
  // Only results 0, 17 and 21 get their own text; every other result gets the general failure
  // text.
  switch (result) {
  case 0:
    return L"恭喜您,申请主席成功!";
  case 17:
    return L"会议主席已经存在,申请失败!";
  case 21:
    return L"很抱歉,主席密码不正确!";
  default:
    return L"很抱歉,申请主席失败!";
  }
}

namespace {

// Assembles the value little-endian from single bytes, so the result does not depend on the host's
// byte order or on alignment.
uint32_t ReadU32(const uint8_t* at)
{
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

UserBlock ReadUserBlock(const uint8_t* block, size_t size)
{
  UserBlock result;
  // A null or too-short block yields zeros and no users.
  if (block == nullptr || size < 8)
    return result;
  result.launcherWindow = ReadU32(block);
  result.declaredCount = ReadU32(block + 4);
  // Counts how many whole records fit after the 8-byte header, never looking past kBlockSize even
  // when size is larger. With size 268 and 260-byte records, that is 1.
  const size_t fits = (std::min(size, kBlockSize) - 8) / sizeof(OnlineUserRecord);
  // The block's declared count is believed only up to both limits, so a count of 0xFFFFFFFF still
  // reads at most 504 records.
  const size_t count = std::min<size_t>({result.declaredCount, kMaxBlockUsers, fits});
  result.users.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* at = block + 8 + i * sizeof(OnlineUserRecord);
    OnlineUserRecord user;
    user.userId = static_cast<int32_t>(ReadU32(at));
    // The name field is copied whole and its last byte forced to 0, so every name ends within its
    // field whatever the block holds.
    std::memcpy(user.name, at + 4, sizeof(user.name));
    user.name[sizeof(user.name) - 1] = '\0';
    result.users.push_back(user);
  }
  return result;
}

ListUpdate FollowIds(const std::vector<int>& rows, const std::vector<int>& present, int ownId)
{
  ListUpdate update;
  // Walking backwards collects the deletion indexes already in descending order.
  for (size_t i = rows.size(); i-- > 0;) {
    if (std::find(present.begin(), present.end(), rows[i]) == present.end())
      update.deleteRows.push_back(i);
  }
  // A repeated present id is appended once, and the own id is never listed. Rows {5,7,9} with
  // present {9,3,3,1} and own id 1 give deleteRows {1,0} and append {3}.
  for (int id : present) {
    if (id == ownId)
      continue;
    const bool listed = std::find(rows.begin(), rows.end(), id) != rows.end();
    if (!listed && std::find(update.append.begin(), update.append.end(), id) == update.append.end())
      update.append.push_back(id);
  }
  // Only deletions shift later rows, so only they require renumbering.
  update.renumber = !update.deleteRows.empty();
  return update;
}

std::vector<int> ApplyListUpdate(std::vector<int> rows, const ListUpdate& update)
{
  // This relies on deleteRows being in descending order; in ascending order each erase would shift
  // the indexes still to come.
  for (size_t row : update.deleteRows)
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row));
  rows.insert(rows.end(), update.append.begin(), update.append.end());
  return rows;
}

uint32_t InvitationWord(int conferenceId, int userId)
{
  // The conference id goes in the high 16 bits and the user id, masked, in the low 16: conference
  // 3 and user 7 give 0x00030007.
  return static_cast<uint32_t>(conferenceId) << 16 | (static_cast<uint32_t>(userId) & 0xFFFFu);
}

std::wstring ExitCountdownText(int secondsLeft)
{
  wchar_t text[64];
  std::swprintf(text, sizeof text / sizeof text[0], L"您已经被主席请出会议, 剩余%d秒", secondsLeft);
  return text;
}

std::vector<TipCall> TipCalls(int kind, int button)
{
  const bool speaking = kind == kSpeakingRequest;
  // The remove call always comes last, after the agree or refuse call when there is one.
  const TipCall remove = speaking ? TipCall::RemoveSpeakingRequest : TipCall::RemoveDataOperationRightRequest;
  switch (button) {
  case kTipAgree:
    return {speaking ? TipCall::ApplyForSpeaking : TipCall::ApplyDataOperationRight, remove};
  case kTipRefuse:
    return {speaking ? TipCall::CancelSpeaking : TipCall::CancelDataOperationRight, remove};
  default:
    return {remove};
  }
}

TipRect TipPlacement(int workLeft, int workTop, int workRight, int workBottom, int fullWidth, int height)
{
  (void)workLeft;
  (void)workTop;
  TipRect rect;
  // The right edge sits 2 pixels inside the work area, and the top is the bottom minus the height
  // showing, so a growing height moves the tip upward. Work right 1920, bottom 1040, width 300 and
  // height 45 give left 1618 and top 995.
  rect.left = workRight - fullWidth - 2;
  rect.width = fullWidth;
  rect.height = height;
  rect.top = workBottom - height;
  return rect;
}

int TipSlideIn(int height, int fullHeight)
{
  // Grows by 5 pixels per step and never passes the full height; TipSlideOut likewise never goes
  // below 0.
  return std::min(height + kTipStep, fullHeight);
}

int TipSlideOut(int height)
{
  return std::max(height - kTipStep, 0);
}

std::wstring RateText(int bytesPerSecond)
{
  wchar_t text[64];
  // Dividing bytes per second by 128 multiplies by 8 bits and divides by 1024: 16000 bytes/s shows
  // as "125.0 kbps".
  std::swprintf(text, sizeof text / sizeof text[0], L"%0.1f kbps", static_cast<double>(bytesPerSecond) / 128.0);
  return text;
}

std::wstring DelayText(int delay)
{
  if (delay == 0)
    return L"unknown";
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"%dms", delay);
  return text;
}

std::wstring QualityText(int quality, int delay)
{
  static const wchar_t* const kTexts[] = {L"良好", L"一般", L"较差"};
  // A zero delay means nothing was measured, so the quality is not shown either.
  if (delay == 0 || quality < 0 || quality >= 3)
    return L"unknown";
  return kTexts[quality];
}

std::vector<std::wstring> RecorderQualityTexts()
{
  return {L"高画质 (文件体积较大)", L"中等画质 (文件体积适中)", L"低画质 (文件体积较小)"};
}

const std::vector<Resolution>& RemoteResolutions()
{
  // Widths ascend, which the first-not-narrower search in ResolutionIndexFor relies on.
  static const std::vector<Resolution> sizes = {{176, 144}, {352, 288}, {720, 576}, {1280, 720}, {1920, 1080}};
  return sizes;
}

const std::vector<int>& RemoteBitRates()
{
  static const std::vector<int> rates = {64,   128,  256,  384,  512,  768,  1024, 1280, 1536, 1792,
                                         2048, 2560, 3072, 3584, 4096, 5120, 6144, 7168, 8192};
  return rates;
}

int ResolutionIndexFor(int width)
{
  const auto& sizes = RemoteResolutions();
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Returns the first entry at least as wide: 640 picks 720x576 (index 2), and 4000 falls
    // through to the last entry.
    if (sizes[i].width >= width)
      return static_cast<int>(i);
  }
  return static_cast<int>(sizes.size()) - 1;
}

int FrameRateIndexFor(int frameRate)
{
  if (frameRate <= 0)
    return -1;
  // Rate r maps to item r-1, capped at 30: 25 gives 24, and 60 gives 29.
  return std::min(frameRate, kRemoteMaxFrameRate) - 1;
}

int BitRateIndexFor(int bitRate)
{
  const auto& rates = RemoteBitRates();
  const auto found = std::find(rates.begin(), rates.end(), bitRate);
  // Only an exact match selects an item: 300 gives the default index 2.
  return found == rates.end() ? kRemoteDefaultBitRateIndex : static_cast<int>(found - rates.begin());
}

EncoderChoice ChooseEncoder(const EncoderChoice& read, int resolutionIndex, int frameRateIndex, int bitRateIndex,
                            int adaptiveIndex)
{
  // Starting from the values read lets each box without a valid selection keep its own value
  // independently of the others.
  EncoderChoice choice = read;
  const auto& sizes = RemoteResolutions();
  if (resolutionIndex >= 0 && resolutionIndex < static_cast<int>(sizes.size())) {
    choice.width = sizes[static_cast<size_t>(resolutionIndex)].width;
    choice.height = sizes[static_cast<size_t>(resolutionIndex)].height;
  }
  if (frameRateIndex >= 0 && frameRateIndex < kRemoteMaxFrameRate)
    choice.frameRate = frameRateIndex + 1;
  const auto& rates = RemoteBitRates();
  if (bitRateIndex >= 0 && bitRateIndex < static_cast<int>(rates.size()))
    choice.bitRate = rates[static_cast<size_t>(bitRateIndex)];
  // The adaptive box lists "启用" then "禁用".
  if (adaptiveIndex == 0 || adaptiveIndex == 1)
    choice.adaptive = adaptiveIndex == 0;
  return choice;
}

namespace {

struct PTZButton
{
  int controlId;
  int command;
};
// Control ids do not follow command order (1131 gives 6 and 1127 gives 7), so this table alone
// holds the pairing.
const PTZButton kPTZButtons[] = {{1121, 0}, {1122, 1}, {1123, 2},  {1124, 3},  {1125, 4}, {1126, 5},
                                 {1131, 6}, {1127, 7}, {1130, 8}, {1128, 9}, {1129, 10}};

}  // namespace

int PTZCommandFor(int controlId)
{
  for (const PTZButton& button : kPTZButtons) {
    if (button.controlId == controlId)
      return button.command;
  }
  return -1;
}

const std::vector<int>& PTZButtonIds()
{
  // The list is built once from the table on first use, in table order.
  static const std::vector<int> ids = [] {
    std::vector<int> list;
    for (const PTZButton& button : kPTZButtons)
      list.push_back(button.controlId);
    return list;
  }();
  return ids;
}

int LayoutModeForPicture(int index)
{
  if (index < 0 || index >= kLayoutPictures)
    return -1;
  // Picture 0 selects mode 8 and picture i from 1 to 8 selects mode i-1; indexes outside 0 to 8
  // give -1.
  return index == 0 ? 8 : index - 1;
}

std::wstring AboutText(const std::wstring& userName, const std::wstring& version)
{
  return L"当前用户: " + userName + L"\r\n\r\n软件版本: " + version +
         L"\r\n\r\n本软件受著作权法保护, 未经许可不得复制或传播.";
}

}  // namespace dialogrules
