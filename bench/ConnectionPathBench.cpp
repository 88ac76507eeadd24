// The connection side of the message path, natively: the outgoing queues,
// the receipt hook's received queue, framed writes and reads through a pair
// of connections on loopback beside raw sockets writing the same pieces, and
// a file sent by the file sender and stored by the file receiver over such a
// pair beside raw sockets carrying the same packets into a plain file.
#include "BenchHarness.h"

#include "ConnectionMgr.h"
#include "FileReceiver.h"
#include "FileSender.h"
#include "FileTransferWire.h"
#include "KIVProtocolImpl.h"
#include "LoopbackPair.h"
#include "MessageCatalogue.h"
#include "MsgWrapper.h"
#include "QueueOnlyMgr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Queues a 300-byte message and takes it back out, once per call, to count its heap allocations
// and time it against a plain copy of the body.
void QueueLines()
{
  QueueOnlyMgr mgr;
  const std::string chat(300, 'c');
  auto inAndOut = [&] {
    mgr.QueueMCUMessage(0, 2000034, 0, uint16_t(chat.size()), chat.data());
    // Taking the message out again keeps the queue from growing across the thousands of calls.
    mgr.TakeOne();
  };
  bench::PrintValue("queue in + out (QueueMCUMessage, warm free list): heap allocations",
                    bench::AllocationsPerCall(100, 10000, inAndOut), "per message");
  // The destination is allocated before timing, so the baseline measures only the copy.
  std::vector<char> copy(chat.size());
  const double project = bench::SecondsPerCall(20000, inAndOut);
  const double raw = bench::SecondsPerCall(20000, [&] {
    std::copy(chat.begin(), chat.end(), copy.begin());
    bench::KeepAlive(copy);
  });
  bench::PrintLine("queue in + out, 300 B body (vs memcpy of the body)", project * 1e9, raw * 1e9, "ns");
}

// Exposes the protected ClearReceivedQueue so the benchmark can empty the received queue.
class ReceiptEngine : public CKIVProtocolImpl
{
public:
  ReceiptEngine() : CKIVProtocolImpl(nullptr) {}
  using CKIVProtocolImpl::ClearReceivedQueue;
};

void ReceiptLines()
{
  ReceiptEngine engine;
  CMsgBuf chat;
  const std::string body(600, 'r');
  chat.SetPayload(body.data(), body.size(), 2000034, 327683, 0);
  int queued = 0;
  auto receive = [&] {
    engine.OnMessageReceived(chat);
    // Every 64th receipt clears the queue, so it never holds more than 64 messages. A warmup of
    // 128 is two full cycles, and 12800 measured calls are exactly 200 cycles, so the clears fall
    // evenly into the count.
    if (++queued == 64) {
      engine.ClearReceivedQueue(true, true);
      queued = 0;
    }
  };
  bench::PrintValue("receipt (message handed to the dispatcher's queue): heap allocations",
                    bench::AllocationsPerCall(128, 12800, receive), "per message");
  // The copy target lives outside the timed body, so each call is an assignment into an existing
  // buffer.
  CMsgBuf copy;
  const double project = bench::SecondsPerCall(20000, receive);
  const double raw = bench::SecondsPerCall(20000, [&] {
    copy = chat;
    bench::KeepAlive(copy);
  });
  bench::PrintLine("receipt, 600 B body (vs one CMsgBuf copy)", project * 1e9, raw * 1e9, "ns");
}

// Writes the header and then pieces of at most 900 bytes, as the framed
// connection does, on a plain blocking socket.
bool RawWrite(int fd, const char* data, size_t length)
{
  while (length != 0) {
    // send may take fewer bytes than asked, so the loop advances by n and retries. A zero or
    // negative return counts as failure. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

bool RawRead(int fd, char* data, size_t length)
{
  while (length != 0) {
    const ssize_t n = ::recv(fd, data, length, 0);
    // recv returns 0 once the peer has closed, and that ends the read as a failure, as an error
    // does.
    if (n <= 0)
      return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

// A connected pair of plain TCP sockets on loopback, one end for writing and one for reading.
struct RawPair
{
  int writer = -1;
  int reader = -1;
  bool Open()
  {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so bind picks a free one, and getsockname reads it back for
    // connect.
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return false;
    writer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return false;
    const int on = 1;
    ::setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The connect has already completed into the backlog of one, so accept returns without
    // waiting.
    reader = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return reader >= 0;
  }
  // An end still at -1 was never opened and is not closed.
  ~RawPair()
  {
    if (writer >= 0)
      ::close(writer);
    if (reader >= 0)
      ::close(reader);
  }
};

void FramedLines()
{
  // Each body size gets a fresh pair of both kinds of connection. Every timed call moves 2000
  // messages.
  for (size_t size : { 900u, 8192u }) {
    const size_t count = 2000;
    const std::string body(size, 'f');
    LoopbackPair pair;
    RawPair raw;
    if (!pair.Open() || !raw.Open()) {
      std::printf("framed writes and reads: loopback TCP not available\n");
      return;
    }
    CMsgBuf out(2000034, 327683, body.data(), uint16_t(body.size()));
    CMsgBuf in;
    // The reading thread starts inside the timed body, so writer and reader run at once. The join
    // keeps the clock running until the last message has been read.
    const double project = bench::SecondsPerCall(1, [&] {
      std::thread reading([&] {
        for (size_t i = 0; i < count; ++i)
          pair.reader->ReadMessage(in);
      });
      for (size_t i = 0; i < count; ++i)
        pair.writer->WriteMessage(out);
      reading.join();
    });

    // The header is encoded once from the same message, so the raw sockets send the same header
    // bytes.
    char header[CMsgBuf::HeaderSize];
    out.EncodeHeader(header);
    std::vector<char> received(CMsgBuf::HeaderSize + size);
    const double rawSeconds = bench::SecondsPerCall(1, [&] {
      std::thread reading([&] {
        for (size_t i = 0; i < count; ++i) {
          RawRead(raw.reader, received.data(), CMsgBuf::HeaderSize);
          // The reads mirror the writes piece for piece. An 8192-byte body is nine pieces of 900
          // and one of 92, and a 900-byte body is a single piece.
          for (size_t done = 0; done < size; done += 900)
            RawRead(raw.reader, received.data() + CMsgBuf::HeaderSize + done, std::min<size_t>(900, size - done));
        }
      });
      for (size_t i = 0; i < count; ++i) {
        RawWrite(raw.writer, header, sizeof header);
        for (size_t done = 0; done < size; done += 900)
          RawWrite(raw.writer, body.data() + done, std::min<size_t>(900, size - done));
      }
      reading.join();
    });
    // Throughput as a share of raw: raw time over project time.
    const double mbProject = double(count * (size + 16)) / project / 1e6;
    // Each message counts as its body plus 16 bytes. For 2000 bodies of 900 bytes that is
    // 1,832,000 bytes, divided by the median seconds.
    const double mbRaw = double(count * (size + 16)) / rawSeconds / 1e6;
    bench::PrintLine("framed write + read, " + std::to_string(size) + " B bodies, loopback (MB/s)", mbProject,
                     mbRaw, "MB/s");
  }
}

// The data channel of one terminal as the file sender sees it: the writing
// end of a loopback pair.
class BenchFileChannel : public CFileChannel, public CFileSenderHost
{
public:
  // Serves the file sender both as its channel and as its host. Data messages go onto the given
  // connection, and every other callback does nothing.
  explicit BenchFileChannel(CKIVConnection& connection) : m_connection(connection) {}
  uint32_t GetOwnMemberId() const override { return 327683; }
  bool WriteDataMessage(const CMsgBuf& msg) override { return m_connection.WriteMessage(msg); }
  void CloseDataTransport() override {}
  void AddSentBytes(uint32_t) override {}
  bool IsFileSendingEnabled() const override { return m_enabled; }
  void SetFileSendingEnabled(bool enabled) override { m_enabled = enabled; }
  PString GetPrintFolder() override { return PString(); }
  int32_t GetFileIconIndex(const PString&) override { return 0; }
  void OnSendProgress(uint32_t, uint32_t) override {}
  void OnSendFailed(const FileTransferInfo&) override {}

private:
  CKIVConnection& m_connection;
  // Atomic, so the flag can be read and set from different threads without a data race.
  std::atomic<bool> m_enabled{ true };
};

// The receiving terminal's download folder and the end of each file.
class BenchFileStore : public CFileReceiverHost
{
public:
  explicit BenchFileStore(const std::string& folder) : m_folder(folder.c_str()) {}
  PString GetPrintFolder() override { return PString(); }
  PString GetDownloadFolder() override { return m_folder; }
  void OnReceiveProgress(uint32_t, uint32_t) override {}
  void OnFileLost(int32_t, uint32_t, uint32_t) override {}
  // Counts each finished file and wakes WaitFor.
  void OnFileReceived(int32_t, uint32_t, uint32_t, bool) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_received;
    m_changed.notify_all();
  }
  // Waits with no timeout until at least `count` files have been received.
  void WaitFor(unsigned count)
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_received >= count; });
  }

private:
  PString m_folder;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  unsigned m_received = 0;
};

// One file of 2 MB from the sender's send list to the receiver's download
// folder: start message and packets of 876 data bytes written on a framed
// connection, read, matched and stored. The raw baseline reads the same file
// in the same pieces, writes each packet's header and body on a plain
// socket and appends the data to a plain file.
void FileLines()
{
  // 2 MiB, or 2,097,152 bytes.
  const size_t size = 2 * 1024 * 1024;
  // mkdtemp replaces the X's in place, so the template must be a writable array rather than a
  // literal.
  char folderTemplate[] = "/tmp/kivbenchXXXXXX";
  const char* folder = ::mkdtemp(folderTemplate);
  LoopbackPair pair;
  RawPair raw;
  // mkdtemp returns null when it cannot create the folder.
  if (folder == nullptr || !pair.Open() || !raw.Open()) {
    std::printf("file transfer: loopback TCP or a scratch folder not available\n");
    return;
  }
  const std::string source = std::string(folder) + "/source.bin";
  const std::string store = std::string(folder) + "/store";
  const std::string rawCopy = std::string(folder) + "/raw.bin";
  PDirectory::Create(store.c_str());
  {
    const std::string bytes(size, 'd');
    FILE* out = std::fopen(source.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }

  // The sender writes on the pair's writing end, and the receiving thread below reads the other
  // end.
  BenchFileChannel channel(*pair.writer);
  BenchFileStore host(store);
  CFileSender sender(channel, channel);
  CFileReceiver receiver(host);
  std::atomic<bool> running{ true };
  std::thread sending([&] { sender.RunFileSender(running); });
  // Dispatches on msgId. A start message is parsed into a FileTransferInfo and opens a file, a
  // packet is parsed and written into it, and any other id is ignored. The loop ends only when
  // ReadMessage fails.
  std::thread receiving([&] {
    CMsgBuf in;
    while (pair.reader->ReadMessage(in)) {
      if (in.msgId == e_msg_start_file_transfer) {
        ParamGroups groups;
        FileTransferInfo info;
        if (CXmlProcessor::Parse(in.GetBody(), groups) && CFileTransferWire::ParseStartItems(groups, info))
          receiver.StartReceivedFile(info, in.senderId);
      }
      else if (in.msgId == e_msg_file_packet) {
        uint32_t transferId = 0, senderId = 0;
        const unsigned char* data = nullptr;
        size_t length = 0;
        if (CFileTransferWire::ParsePacket(in.GetBody(), in.GetBodyLength(), transferId, senderId, data, length))
          receiver.WriteReceivedPacket(transferId, senderId, length, data);
      }
    }
  });
  // Each of the seven runs uses the next id, so WaitFor(transferId) waits for the n-th file to be
  // received.
  uint32_t transferId = 0;
  const double project = bench::SecondsPerCall(1, [&] {
    sender.AddFileToSend(++transferId, 1, source.c_str());
    host.WaitFor(transferId);
    sender.CompleteFrontFile(transferId, nullptr);
    // The stored copy is deleted after each run, so the store folder is empty again before the
    // next one.
    PFile::Remove(receiver.GetLastStoredPath());
  });
  // The sender thread is stopped and joined before the writer is released.
  running = false;
  sending.join();
  pair.writer.reset();  // ends the reading thread's read
  // The receiving thread can be joined only after the writer is gone, because its loop ends only
  // on a failed read.
  receiving.join();

  const double rawSeconds = bench::SecondsPerCall(1, [&] {
    std::thread reading([&] {
      FILE* out = std::fopen(rawCopy.c_str(), "wb");
      char packet[CMsgBuf::HeaderSize + CFileTransferWire::MaxPacketBody];
      for (size_t done = 0; done < size; done += CFileTransferWire::MaxPacketData) {
        const size_t chunk = std::min(size - done, CFileTransferWire::MaxPacketData);
        // The size of each packet is known in advance, so the message header, packet header and
        // data come in with one read. Only the data part is appended to the file.
        RawRead(raw.reader, packet, CMsgBuf::HeaderSize + CFileTransferWire::PacketHeaderSize + chunk);
        std::fwrite(packet + CMsgBuf::HeaderSize + CFileTransferWire::PacketHeaderSize, 1, chunk, out);
      }
      std::fclose(out);
    });
    FILE* in = std::fopen(source.c_str(), "rb");
    // Zero-filled: only the data region is read from the file, so both header regions are sent as
    // zero bytes.
    char packet[CMsgBuf::HeaderSize + CFileTransferWire::MaxPacketBody] = {};
    for (size_t done = 0; done < size; done += CFileTransferWire::MaxPacketData) {
      const size_t chunk = std::min(size - done, CFileTransferWire::MaxPacketData);
      const size_t header = CMsgBuf::HeaderSize + CFileTransferWire::PacketHeaderSize;
      // A short read from the source ends the loop.
      if (std::fread(packet + header, 1, chunk, in) != chunk)
        break;
      // Two writes per packet, the message header and then the packet header with its data.
      RawWrite(raw.writer, packet, CMsgBuf::HeaderSize);
      RawWrite(raw.writer, packet + CMsgBuf::HeaderSize, CFileTransferWire::PacketHeaderSize + chunk);
    }
    std::fclose(in);
    reading.join();
  });
  // Files go first and folders last, because the store folder must already be empty.
  PFile::Remove(source.c_str());
  PFile::Remove(rawCopy.c_str());
  PDirectory::Remove(store.c_str());
  PDirectory::Remove(folder);
  // Both figures are the file size over the median time of one whole transfer.
  bench::PrintLine("file of 2 MB sent, received and stored, 876 B packets, loopback (MB/s)",
                   double(size) / project / 1e6, double(size) / rawSeconds / 1e6, "MB/s");
}

} // namespace

// The four sections run in order, and each sets up and tears down everything it uses.
int main()
{
  QueueLines();
  ReceiptLines();
  FramedLines();
  FileLines();
  return 0;
}
