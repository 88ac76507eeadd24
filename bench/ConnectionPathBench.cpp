// The connection side of the message path, natively: the outgoing queues,
// the receipt hook's received queue, and framed writes and reads through a
// pair of connections on loopback beside raw sockets writing the same pieces.
#include "BenchHarness.h"

#include "ConnectionMgr.h"
#include "KIVProtocolImpl.h"
#include "LoopbackPair.h"
#include "MsgWrapper.h"
#include "QueueOnlyMgr.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

void QueueLines()
{
  QueueOnlyMgr mgr;
  const std::string chat(300, 'c');
  auto inAndOut = [&] {
    mgr.QueueMCUMessage(0, 2000034, 0, uint16_t(chat.size()), chat.data());
    mgr.TakeOne();
  };
  bench::PrintValue("queue in + out (QueueMCUMessage, warm free list): heap allocations",
                    bench::AllocationsPerCall(100, 10000, inAndOut), "per message");
  std::vector<char> copy(chat.size());
  const double project = bench::SecondsPerCall(20000, inAndOut);
  const double raw = bench::SecondsPerCall(20000, [&] {
    std::copy(chat.begin(), chat.end(), copy.begin());
    bench::KeepAlive(copy);
  });
  bench::PrintLine("queue in + out, 300 B body (vs memcpy of the body)", project * 1e9, raw * 1e9, "ns");
}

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
    if (++queued == 64) {
      engine.ClearReceivedQueue(true, true);
      queued = 0;
    }
  };
  bench::PrintValue("receipt (message handed to the dispatcher's queue): heap allocations",
                    bench::AllocationsPerCall(128, 12800, receive), "per message");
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
    if (n <= 0)
      return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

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
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return false;
    writer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return false;
    const int on = 1;
    ::setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    reader = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    return reader >= 0;
  }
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
    const double project = bench::SecondsPerCall(1, [&] {
      std::thread reading([&] {
        for (size_t i = 0; i < count; ++i)
          pair.reader->ReadMessage(in);
      });
      for (size_t i = 0; i < count; ++i)
        pair.writer->WriteMessage(out);
      reading.join();
    });

    char header[CMsgBuf::HeaderSize];
    out.EncodeHeader(header);
    std::vector<char> received(CMsgBuf::HeaderSize + size);
    const double rawSeconds = bench::SecondsPerCall(1, [&] {
      std::thread reading([&] {
        for (size_t i = 0; i < count; ++i) {
          RawRead(raw.reader, received.data(), CMsgBuf::HeaderSize);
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
    const double mbRaw = double(count * (size + 16)) / rawSeconds / 1e6;
    bench::PrintLine("framed write + read, " + std::to_string(size) + " B bodies, loopback (MB/s)", mbProject,
                     mbRaw, "MB/s");
  }
}

} // namespace

int main()
{
  QueueLines();
  ReceiptLines();
  FramedLines();
  return 0;
}
