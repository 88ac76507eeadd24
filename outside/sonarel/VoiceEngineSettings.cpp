// The engine's switches, codecs, devices, volumes, mutes and levels: what a
// caller sets is kept and reported back; the devices are the tone generators
// and the null speaker the engine's clock serves.
#include "VoiceEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sonarel {

namespace {

// Copies at most 127 characters and always ends the text at index 127, so any non-null name or
// GUID buffer must hold at least 128 bytes. A null buffer is skipped, which lets a caller ask for
// only the name or only the GUID.
void CopyName(char* out, const char* text)
{
  if (out == nullptr)
    return;
  std::strncpy(out, text, 127);
  out[127] = '\0';
}

// SONAREL_NO_DEVICES (not empty): a machine without a microphone or speaker.
bool NoDevices()
{
  // Any non-empty value counts, "0" included. Only the two device counts read it, so names, status
  // and device selection keep working while zero devices are reported.
  const char* none = std::getenv("SONAREL_NO_DEVICES");
  return none != nullptr && none[0] != '\0';
}

}  // namespace

// --- Voice processing ------------------------------------------------------
// The tone needs no cleaning: the switches are kept and reported.

int CVoiceEngine::SetNsStatus(bool enable, int mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ns = enable;
  // The mode is stored unchecked; any int the caller passes comes back from GetNsStatus.
  m_nsMode = mode;
  return 0;
}

int CVoiceEngine::GetNsStatus(bool* enabled, int* mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Both out-parameters are required: with either one null, neither is written and -1 is returned.
  // The other two getters below follow the same rule.
  if (enabled == nullptr || mode == nullptr)
    return -1;
  *enabled = m_ns;
  *mode = m_nsMode;
  return 0;
}

int CVoiceEngine::SetAgcStatus(bool enable, int mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_agc = enable;
  m_agcMode = mode;
  return 0;
}

int CVoiceEngine::GetAgcStatus(bool* enabled, int* mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (enabled == nullptr || mode == nullptr)
    return -1;
  *enabled = m_agc;
  *mode = m_agcMode;
  return 0;
}

int CVoiceEngine::SetEcStatus(bool enable, int mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ec = enable;
  m_ecMode = mode;
  return 0;
}

int CVoiceEngine::GetEcStatus(bool* enabled, int* mode)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (enabled == nullptr || mode == nullptr)
    return -1;
  *enabled = m_ec;
  *mode = m_ecMode;
  return 0;
}

// --- Codecs ----------------------------------------------------------------

int CVoiceEngine::GetNumOfCodecs()
{
  // Reads only the codec table and no engine field, so it takes no lock and works before Init.
  return CodecCount();
}

int CVoiceEngine::GetCodec(int index, VoiceCodecRecord* codec)
{
  // The valid index runs from 0 to CodecCount()-1; anything else, or a null record, returns -1
  // without writing.
  if (codec == nullptr || index < 0 || index >= CodecCount())
    return -1;
  *codec = CodecAt(index);
  return 0;
}

int CVoiceEngine::SetSendCodec(int channel, const VoiceCodecRecord* codec)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // This fails with -1 until CreateChannel has made channel 0, because IsChannel accepts only 0
  // and only while the channel exists.
  if (!IsChannel(channel) || codec == nullptr)
    return -1;
  // The codec is matched by payload type alone; the caller's other fields serve only for the rate
  // check below.
  const VoiceCodecRecord* known = FindCodec(codec->payloadType);
  // Ours run at their one rate; -1 asks for just that.
  if (known == nullptr || (codec->rate != -1 && codec->rate != known->rate))
    return -1;
  // The table's own record is stored, not the caller's. So a request with rate -1 still leaves the
  // real rate in m_sendCodec, and type 0 with rate 32000 is refused unless 32000 is its table
  // rate.
  m_sendCodec = *known;
  return 0;
}

int CVoiceEngine::GetSendCodec(int channel, VoiceCodecRecord* codec)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel) || codec == nullptr)
    return -1;
  *codec = m_sendCodec;
  return 0;
}

int CVoiceEngine::SetVadStatus(int channel, bool enable, int mode, bool disableDtx)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  m_vad = enable;
  m_vadMode = mode;
  m_dtxDisabled = disableDtx;
  return 0;
}

int CVoiceEngine::GetVadStatus(int channel, bool* enabled, int* mode, bool* dtxDisabled)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  // Only enabled is required; mode and dtxDisabled may be null and are then skipped.
  if (!IsChannel(channel) || enabled == nullptr)
    return -1;
  *enabled = m_vad;
  if (mode != nullptr)
    *mode = m_vadMode;
  if (dtxDisabled != nullptr)
    *dtxDisabled = m_dtxDisabled;
  return 0;
}

// --- Devices -------------------------------------------------------------------

int CVoiceEngine::GetNumOfRecordingDevices(int* count)
{
  if (count == nullptr)
    return -1;
  *count = NoDevices() ? 0 : kRecordingDeviceCount;
  return 0;
}

int CVoiceEngine::GetNumOfPlayoutDevices(int* count)
{
  if (count == nullptr)
    return -1;
  *count = NoDevices() ? 0 : kPlayoutDeviceCount;
  return 0;
}

int CVoiceEngine::GetRecordingDeviceName(int index, char* name, char* guid)
{
  // The index is checked against the fixed count, not the reported one, so names still resolve
  // when NoDevices makes the count 0.
  if (index < 0 || index >= kRecordingDeviceCount)
    return -1;
  char text[64];
  // Index 0 yields the name "Tone 440 Hz" and the GUID "sonarel-tone-440". Each fits the 64-byte
  // scratch buffer before CopyName trims it to 127 characters.
  std::snprintf(text, sizeof text, "Tone %d Hz", kToneFrequencies[index]);
  CopyName(name, text);
  std::snprintf(text, sizeof text, "sonarel-tone-%d", kToneFrequencies[index]);
  CopyName(guid, text);
  return 0;
}

int CVoiceEngine::GetPlayoutDeviceName(int index, char* name, char* guid)
{
  if (index < 0 || index >= kPlayoutDeviceCount)
    return -1;
  CopyName(name, "Null speaker");
  CopyName(guid, "sonarel-null-speaker");
  return 0;
}

int CVoiceEngine::GetRecordingDeviceStatus(bool* available)
{
  if (available == nullptr)
    return -1;
  *available = true;
  return 0;
}

int CVoiceEngine::GetPlayoutDeviceStatus(bool* available)
{
  if (available == nullptr)
    return -1;
  *available = true;
  return 0;
}

int CVoiceEngine::SetRecordingDevice(int index, int /*channelSelection*/)
{
  // Both -1 and -2 select device 0, and the channel selection is ignored. The range check runs
  // before the lock is taken, so a refused index never touches state.
  if (index == -1 || index == -2)
    index = 0;  // the default device
  if (index < 0 || index >= kRecordingDeviceCount)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_recordingDevice = index;
  return 0;
}

int CVoiceEngine::SetPlayoutDevice(int index)
{
  if (index == -1 || index == -2)
    index = 0;
  if (index < 0 || index >= kPlayoutDeviceCount)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_playoutDevice = index;
  return 0;
}

// --- Volumes, mutes and levels ---------------------------------------------------

int CVoiceEngine::SetSystemInputMute(bool mute)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_systemInputMute = mute;
  return 0;
}

int CVoiceEngine::GetSystemInputMute(bool* mute)
{
  if (mute == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  *mute = m_systemInputMute;
  return 0;
}

int CVoiceEngine::SetSystemOutputMute(bool mute)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_systemOutputMute = mute;
  return 0;
}

int CVoiceEngine::GetSystemOutputMute(bool* mute)
{
  if (mute == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  *mute = m_systemOutputMute;
  return 0;
}

int CVoiceEngine::SetMicVolume(int volume)
{
  // Volumes run from 0 to 255; a value outside that range is refused and the stored value, 128 at
  // start, is kept.
  if (volume < 0 || volume > 255)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_micVolume = volume;
  return 0;
}

int CVoiceEngine::GetMicVolume(int* volume)
{
  if (volume == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  *volume = m_micVolume;
  return 0;
}

int CVoiceEngine::SetSpeakerVolume(int volume)
{
  if (volume < 0 || volume > 255)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_speakerVolume = volume;
  return 0;
}

int CVoiceEngine::GetSpeakerVolume(int* volume)
{
  if (volume == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  *volume = m_speakerVolume;
  return 0;
}

int CVoiceEngine::SetInputMute(int channel, bool mute)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel))
    return -1;
  // This per-channel mute is separate from m_systemInputMute, and each is reported back on its
  // own.
  m_inputMute = mute;
  return 0;
}

int CVoiceEngine::GetInputMute(int channel, bool* mute)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel) || mute == nullptr)
    return -1;
  *mute = m_inputMute;
  return 0;
}

int CVoiceEngine::GetSpeechInputLevel(unsigned* level)
{
  if (level == nullptr)
    return -1;
  std::lock_guard<std::mutex> lock(m_mutex);
  *level = m_sending ? m_inputMeter.Level() : 0;
  return 0;
}

int CVoiceEngine::GetSpeechOutputLevel(int channel, unsigned* level)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!IsChannel(channel) || level == nullptr)
    return -1;
  *level = m_playing ? m_outputMeter.Level() : 0;
  return 0;
}

}  // namespace sonarel
