// A file packet as any member may send it on the data channel, fed to a
// receiver that is taking a file. Properties: the parser never reads past
// the body and splits it exactly; the receiver never counts more bytes
// than the file announced and never writes outside its download folder.
#include "FileReceiver.h"
#include "FileTransferWire.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// The receiver's folders, in a folder of this run's own under the system's
// temporary folder (never where the fuzzer was started).
PString RunFolder(const char* name)
{
  static const std::string base =
      (std::filesystem::temp_directory_path() / ("kiv_fuzz_file_packet_" + std::to_string(getpid()))).string();
  return PString((base + "/" + name).c_str());
}

class SilentHost : public CFileReceiverHost
{
public:
  PString GetPrintFolder() override { return RunFolder("print"); }
  PString GetDownloadFolder() override { return RunFolder("down"); }
  uint32_t GetMaxTransferFileSize() override { return 4096; }
  void OnReceiveProgress(uint32_t, uint32_t bytes) override
  {
    if (bytes > 1000)
      abort();  // more than the announced size was counted
  }
  void OnFileReceived(int32_t, uint32_t, uint32_t, bool) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  uint32_t transferId = 0, senderId = 0;
  const unsigned char* payload = nullptr;
  size_t length = 0;
  const bool parsed = CFileTransferWire::ParsePacket(data, size, transferId, senderId, payload, length);
  if (parsed != (size >= 8))
    abort();
  if (!parsed)
    return 0;
  if (payload != data + 8 || length != size - 8)
    abort();

  static SilentHost host;
  CFileReceiver receiver(host);
  FileTransferInfo info;
  memset(&info, 0, sizeof(info));
  strcpy(info.name, "fuzz.bin");
  info.size = 1000;
  info.kind = static_cast<int32_t>(transferId & 1);
  info.transferId = transferId;
  info.senderId = senderId;
  receiver.StartReceivedFile(info, senderId);
  // Feed the payload as several packets of the same transfer.
  for (size_t at = 0; at < length; at += 300)
    receiver.WriteReceivedPacket(transferId, senderId, length - at < 300 ? length - at : 300,
                                 payload + at);
  receiver.Abandon();
  return 0;
}
