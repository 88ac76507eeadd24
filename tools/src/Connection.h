// One framed TCP connection of a simulated server: reads whole messages
// (16-byte header, then the body) on its owner's thread and writes whole
// messages from any thread.
#pragma once

#include "KivSim.h"
#include "Socket.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

namespace kivsim {

class Connection {
 public:
  enum class ReadResult { Message, Closed, Invalid };

  Connection(Socket socket, std::uint64_t id, std::string peerAddress, std::uint16_t peerPort);
  ~Connection();

  std::uint64_t Id() const { return id_; }
  const std::string& PeerAddress() const { return peerAddress_; }
  std::uint16_t PeerPort() const { return peerPort_; }

  // Owner thread: waits for one whole message, in short steps so that a
  // Close from another thread ends the wait. Invalid: the header announced
  // a body longer than 65530 bytes (nothing more is read).
  ReadResult Read(Header& header, std::string& body);

  // Any thread: header and body in one write under the write mutex.
  bool Send(std::uint32_t msgId, std::uint32_t senderId, std::uint32_t extraParam,
            const std::string& body);
  // Any thread: messages already encoded (EncodeMessage), back to back in
  // one write: a viewer's waiting video packets cost one call, not one each.
  // While another thread writes to this connection, what is given here is
  // left for that thread to write after its own (up to kMaxPending bytes;
  // beyond that the caller waits its turn), so that sixteen members' chat
  // lines to one member take a few writes, not one each.
  bool SendEncoded(const std::string& bytes);
  // Any thread: ends the connection; the peer sees the close at once and
  // the owner's Read returns Closed.
  void Close();
  bool IsClosed() const { return closed_; }
  Clock::time_point LastSend() const;

 private:
  bool ReadExactly(void* data, std::size_t length);

  const std::uint64_t id_;
  const std::string peerAddress_;
  const std::uint16_t peerPort_;
  std::atomic<bool> closed_{false};
  mutable std::mutex writeMutex_;  // guards socket_ writes and closing, lastSend_
  std::mutex pendingMutex_;        // guards pending_ and writing_
  std::string pending_;            // given to be written, in order
  bool writing_ = false;           // a thread is writing what is pending
  Socket socket_;
  Clock::time_point lastSend_;
  // The owner's reads only.
  std::vector<char> readBuffer_;
  std::size_t readAt_ = 0;
  std::size_t readEnd_ = 0;
};

}  // namespace kivsim
