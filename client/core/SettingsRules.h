// The window-free rules of the settings pages and the hot-key dialog: the
// client's keys in "conference.ini", the texts the boxes list, how a saved
// selection is read back, device choice by name and the hot-key rules.
#pragma once

#include <string>
#include <vector>

namespace settingsrules {

// Keys of section "PARAMS".
extern const char* const kVideoDevice;
extern const char* const kVideoRenderMode;
extern const char* const kVideoTransmitMode;
extern const char* const kVideoNetworkAdaptive;
extern const char* const kVideoDisableMosaic;
extern const char* const kVideoDeinterlace;
extern const char* const kVideoFlip;
extern const char* const kAudioRecorderDevice;
extern const char* const kAudioPlayoutDevice;
extern const char* const kAppShareAuditControlRight;
extern const char* const kAppShareCaptureBlt;
extern const char* const kAppShareShowExtraInfo;
extern const char* const kKeyCatchScreenModifiers;
extern const char* const kKeyCatchScreenKey;
extern const char* const kKeyFullScreenLayoutModifiers;
extern const char* const kKeyFullScreenLayoutKey;
extern const char* const kVideoFontColor;
constexpr long kDefaultVideoFontColor = 0xFFFF;

// The hot keys of the control panel and their keys.
constexpr int kHotKeyCatchScreen = 1000;
constexpr int kHotKeyFullScreenLayout = 1001;
const char* HotKeyModifiersKey(int hotKeyId);
const char* HotKeyLetterKey(int hotKeyId);

// Texts of the boxes.
std::vector<std::wstring> FrameRateTexts(int last);  // "1 fps" .. "<last> fps"
std::vector<std::wstring> VideoBitRateTexts();        // "64 Kbps" .. "8192 Kbps"
std::vector<std::wstring> AppShareBitRateTexts();     // "64 Kbps" .. "2048 Kbps"
std::wstring SizeText(int width, int height);         // "%d x %d"
std::wstring KbpsText(int bitRate);                   // "%d Kbps"
std::wstring FpsText(int frameRate);                  // "%d fps"

// The index of the item whose text equals `text`, -1 when none does.
int FindExact(const std::vector<std::wstring>& items, const std::wstring& text);

// "W x H" read back: false unless both numbers are there and W * H > 0.
bool ParseSize(const std::wstring& text, int* width, int* height);
// The number before the first blank of "15 fps" or "256 Kbps"; `fallback`
// when it is missing or below 1.
int ParseLeadingNumber(const std::wstring& text, int fallback);
constexpr int kFallbackFrameRate = 15;
constexpr int kFallbackBitRate = 256;

// The capture device the video page shows: the one named exactly
// `configured`, else the first, -1 for an empty list.
int ChooseVideoDevice(const std::vector<std::wstring>& names, const std::wstring& configured);

// Audio boxes list the Windows default first, then the devices.
extern const wchar_t* const kDefaultRecorder;  // "Windows默认录音设备"
extern const wchar_t* const kDefaultPlayout;   // "Windows默认播放设备"
// The item to select for the remembered device name: the item of exactly
// that name, else 0 (the Windows default). An empty name is the default.
int ChooseAudioItem(const std::vector<std::wstring>& items, const std::wstring& remembered);
// The engine's device index of a box item: the default (item 0) is -2.
int AudioDeviceIndex(int item);
// What the key keeps for an item: empty for the default, else its text.
std::wstring AudioDeviceKeyValue(int item, const std::wstring& text);

// Camera-control page lists.
std::vector<std::wstring> PTZPortTexts();
std::vector<std::wstring> PTZBaudRateTexts();
std::vector<std::wstring> PTZDataBitsTexts();
std::vector<std::wstring> PTZStopBitsTexts();
std::vector<std::wstring> PTZParityTexts();

// Hot keys: modifiers 1 Alt, 2 Control, 4 Shift.
constexpr int kModAlt = 1;
constexpr int kModControl = 2;
constexpr int kModShift = 4;
int HotKeyModifiers(bool control, bool alt, bool shift);
// "Ctrl + Alt + Shift + K": the modifiers held, then the key.
std::wstring HotKeyText(int modifiers, const std::wstring& key);
// A hot key is a letter "A" to "Z" with at least one modifier: a bare
// letter would take that key from every program.
bool IsValidHotKey(int modifiers, const std::wstring& key);
// The letter the hot-key box starts on: the first of "A".."Z" the key
// begins with, else "A".
std::wstring HotKeyLetter(const std::wstring& key);

}  // namespace settingsrules
