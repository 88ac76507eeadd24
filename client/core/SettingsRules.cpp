/*
 * Holds the settings' key names and the pure rules behind the settings pages: box texts are
 * formatted with swprintf and read back with a local digit reader, device choices fall back to the
 * first item or the default, and hot keys are built, shown and checked from the modifier bits.
 */
#include "SettingsRules.h"

#include <cstdio>
#include <cwchar>

namespace settingsrules {

const char* const kVideoDevice = "video_device";
const char* const kVideoRenderMode = "video_render_mode";
const char* const kVideoTransmitMode = "video_transmit_mode";
const char* const kVideoNetworkAdaptive = "video_network_adaptive";
const char* const kVideoDisableMosaic = "video_disable_mosaic";
const char* const kVideoDeinterlace = "video_deinterlace";
const char* const kVideoFlip = "video_flip";
const char* const kAudioRecorderDevice = "audio_recorder_device";
const char* const kAudioPlayoutDevice = "audio_playout_device";
const char* const kAppShareAuditControlRight = "appshare_audit_control_right";
const char* const kAppShareCaptureBlt = "appshare_capture_blt";
const char* const kAppShareShowExtraInfo = "appshare_show_extra_info";
const char* const kKeyCatchScreenModifiers = "key_catch_screen_0";
const char* const kKeyCatchScreenKey = "key_catch_screen_1";
const char* const kKeyFullScreenLayoutModifiers = "key_full_screen_layout_0";
const char* const kKeyFullScreenLayoutKey = "key_full_screen_layout_1";
const char* const kVideoFontColor = "video_font_color";

const wchar_t* const kDefaultRecorder = L"Windows默认录音设备";
const wchar_t* const kDefaultPlayout = L"Windows默认播放设备";

const char* HotKeyModifiersKey(int hotKeyId)
{
  // Any id other than the catch-screen one reads the full-screen-layout keys.
  return hotKeyId == kHotKeyCatchScreen ? kKeyCatchScreenModifiers : kKeyFullScreenLayoutModifiers;
}

const char* HotKeyLetterKey(int hotKeyId)
{
  return hotKeyId == kHotKeyCatchScreen ? kKeyCatchScreenKey : kKeyFullScreenLayoutKey;
}

std::wstring FpsText(int frameRate)
{
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"%d fps", frameRate);
  return text;
}

std::wstring KbpsText(int bitRate)
{
  wchar_t text[32];
  std::swprintf(text, sizeof text / sizeof text[0], L"%d Kbps", bitRate);
  return text;
}

std::wstring SizeText(int width, int height)
{
  wchar_t text[48];
  std::swprintf(text, sizeof text / sizeof text[0], L"%d x %d", width, height);
  return text;
}

std::vector<std::wstring> FrameRateTexts(int last)
{
  std::vector<std::wstring> texts;
  // A last below 1 gives an empty list; 30 gives "1 fps" to "30 fps".
  for (int rate = 1; rate <= last; ++rate)
    texts.push_back(FpsText(rate));
  return texts;
}

std::vector<std::wstring> VideoBitRateTexts()
{
  std::vector<std::wstring> texts;
  for (int rate : {64, 128, 256, 384, 512, 768, 1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096, 5120, 6144,
                   7168, 8192})
    texts.push_back(KbpsText(rate));
  return texts;
}

std::vector<std::wstring> AppShareBitRateTexts()
{
  std::vector<std::wstring> texts;
  for (int rate : {64, 96, 128, 256, 384, 512, 768, 1024, 1536, 2048})
    texts.push_back(KbpsText(rate));
  return texts;
}

int FindExact(const std::vector<std::wstring>& items, const std::wstring& text)
{
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i] == text)
      return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Reads a run of decimal digits at `at`; false when there is none or it
// does not fit an int.
bool ReadNumber(const std::wstring& text, size_t* at, int* value)
{
  long long number = 0;
  size_t i = *at;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    number = number * 10 + (text[i] - L'0');
    // Stops before the value passes 2147483647, so the cast below cannot overflow.
    if (number > 0x7FFFFFFF)
      return false;
    ++i;
  }
  // Without a digit at the start the position is left untouched.
  if (i == *at)
    return false;
  *at = i;
  *value = static_cast<int>(number);
  return true;
}

}  // namespace

bool ParseSize(const std::wstring& text, int* width, int* height)
{
  size_t at = 0;
  int w = 0;
  int h = 0;
  if (!ReadNumber(text, &at, &w))
    return false;
  // Needs exactly one blank, "x", one blank: "640 x 480" reads 640 and 480, "640x480" fails, and
  // text after the second number is ignored.
  if (text.compare(at, 3, L" x ") != 0)
    return false;
  at += 3;
  if (!ReadNumber(text, &at, &h))
    return false;
  // Digits carry no sign, so this only rejects a zero side; the product is computed in 64 bits, so
  // 50000 x 50000 stays positive.
  if (static_cast<long long>(w) * h <= 0)
    return false;
  *width = w;
  *height = h;
  return true;
}

int ParseLeadingNumber(const std::wstring& text, int fallback)
{
  size_t at = 0;
  int value = 0;
  // "15 fps" gives 15 and "256" alone gives 256; "15fps", "0 fps" and "" give the fallback.
  if (!ReadNumber(text, &at, &value) || (at < text.size() && text[at] != L' ') || value < 1)
    return fallback;
  return value;
}

int ChooseVideoDevice(const std::vector<std::wstring>& names, const std::wstring& configured)
{
  if (names.empty())
    return -1;
  const int found = FindExact(names, configured);
  // An unmatched name falls back to the first device, not to -1.
  return found < 0 ? 0 : found;
}

int ChooseAudioItem(const std::vector<std::wstring>& items, const std::wstring& remembered)
{
  // An empty remembered name picks the default even if an item has an empty text.
  if (remembered.empty())
    return 0;
  const int found = FindExact(items, remembered);
  return found < 0 ? 0 : found;
}

int AudioDeviceIndex(int item)
{
  // Item 3 is device 2; item 0, or a negative item, is the default, -2.
  return item <= 0 ? -2 : item - 1;
}

std::wstring AudioDeviceKeyValue(int item, const std::wstring& text)
{
  return item <= 0 ? std::wstring() : text;
}

std::vector<std::wstring> PTZPortTexts()
{
  return {L"COM1", L"COM2", L"COM3"};
}

std::vector<std::wstring> PTZBaudRateTexts()
{
  return {L"110",   L"300",   L"600",   L"1200",  L"2400",   L"4800",   L"9600",  L"14400",
          L"19200", L"38400", L"56000", L"57600", L"115200", L"128000", L"256000"};
}

std::vector<std::wstring> PTZDataBitsTexts()
{
  return {L"5", L"6", L"7", L"8"};
}

std::vector<std::wstring> PTZStopBitsTexts()
{
  return {L"1", L"1.5", L"2"};
}

std::vector<std::wstring> PTZParityTexts()
{
  return {L"None", L"Odd", L"Even", L"Mark", L"Space"};
}

int HotKeyModifiers(bool control, bool alt, bool shift)
{
  // Control and Shift give 2 | 4 = 6.
  return (control ? kModControl : 0) | (alt ? kModAlt : 0) | (shift ? kModShift : 0);
}

std::wstring HotKeyText(int modifiers, const std::wstring& key)
{
  std::wstring text;
  // The order is fixed: 6 with "K" reads "Ctrl + Shift + K" whatever the bit values.
  if (modifiers & kModControl)
    text += L"Ctrl + ";
  if (modifiers & kModAlt)
    text += L"Alt + ";
  if (modifiers & kModShift)
    text += L"Shift + ";
  return text + key;
}

bool IsValidHotKey(int modifiers, const std::wstring& key)
{
  // Other bits, such as 8, do not count as a modifier, and lower-case letters fail.
  return (modifiers & (kModControl | kModAlt | kModShift)) != 0 && key.size() == 1 && key[0] >= L'A' &&
         key[0] <= L'Z';
}

std::wstring HotKeyLetter(const std::wstring& key)
{
  // Only the first character counts: "QX" starts on "Q", while "q" and "" start on "A".
  if (!key.empty() && key[0] >= L'A' && key[0] <= L'Z')
    return std::wstring(1, key[0]);
  return L"A";
}

}  // namespace settingsrules
