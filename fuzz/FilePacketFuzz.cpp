// A file packet as any member may send it on the data channel, fed to a
// receiver that is taking two members' files at once (a server may
// interleave them). Properties: the parser never reads past the body and
// splits it exactly; the receiver never counts more bytes than a file
// announced; a member who left and sent nothing more for the grace time
// loses its own file and no other; nothing
// is written outside the receiver's folders.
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
  void OnReceiveProgress(uint32_t, uint32_t bytes) override
  {
    if (bytes > 1000)
      abort();  // more than the announced size was counted
  }
  void OnFileReceived(int32_t, uint32_t senderId, uint32_t, bool) override
  {
    if (senderId == gone)
      abort();  // a member who left completed a file
    ++received;
  }
  void OnFileLost(int32_t, uint32_t senderId, uint32_t) override
  {
    if (senderId != gone)
      abort();  // only the file of the member who left may be lost
  }
  uint32_t gone = 0;
  int received = 0;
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
  host.gone = 0;
  host.received = 0;
  uint64_t now = 0;
  const uint64_t grace = 1000;
  CFileReceiver receiver(host, [&now] { return now; }, grace);
  // The packet's sender and another member, each taking a file of that id.
  const uint32_t other = senderId ^ 1;
  for (uint32_t member : { senderId, other }) {
    FileTransferInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.name, "fuzz.bin");
    info.size = 1000;
    info.kind = static_cast<int32_t>(transferId & 1);
    info.transferId = transferId;
    info.senderId = member;
    receiver.StartReceivedFile(info, member);
  }
  // The payload as several packets of the same transfer, to each member's
  // file in turn; the other member leaves half way and nothing of its file
  // comes for the grace time.
  bool left = false;
  for (size_t at = 0; at < length; at += 300) {
    const size_t n = length - at < 300 ? length - at : 300;
    receiver.WriteReceivedPacket(transferId, senderId, n, payload + at);
    if (!left && at >= length / 2) {
      host.gone = other;
      receiver.SenderLeft(other);
      now += grace;
      receiver.DropFilesOfLeftMembers();
      left = true;
    }
    if (receiver.WriteReceivedPacket(transferId, other, n, payload + at) && left)
      abort();  // a packet joined the file of a member who left
  }
  if (host.received > 2)
    abort();
  receiver.Abandon();
  return 0;
}
