// Two framed connections joined over loopback TCP: `writer` is connected as
// the engine connects to a server, `reader` is the accepted end wrapped in a
// transport of its own. Shared by the tests and the benchmarks.
#pragma once

#include "KIVConnection.h"
#include "KIVTransports.h"

#include <ptlib.h>
#include <ptlib/sockets.h>

#include <memory>
#include <string>

struct LoopbackPair
{
  CKIVEndpoint endpoint;
  std::unique_ptr<CKIVConnection> writer;
  std::unique_ptr<CKIVConnection> reader;

  // False when loopback TCP is not available.
  bool Open()
  {
    PTCPSocket listener;
    if (!listener.Listen(PIPSocket::Address("127.0.0.1"), 1, 0))
      return false;
    auto* out = new CH323TransportTCP(endpoint);
    const std::string address = "127.0.0.1:" + std::to_string(listener.GetPort());
    if (!out->SetPeer(CH323TransportAddress(address.c_str())) || !out->ConnectPeer()) {
      delete out;
      return false;
    }
    writer.reset(new CKIVConnection(out, 0, "writer", 0, 0));
    // The connection waits in the listen queue: accepting needs no thread.
    auto* accepted = new PTCPSocket;
    listener.SetReadTimeout(PTimeInterval(20000));
    if (!accepted->Accept(listener)) {
      delete accepted;
      return false;
    }
    auto* in = new CH323TransportTCP(endpoint);
    in->Open(accepted, true);
    reader.reset(new CKIVConnection(in, 0, "reader", 0, 0));
    reader->SetReadLimit(PTimeInterval(20000));
    writer->SetWriteLimit(PTimeInterval(20000));
    return true;
  }
};
