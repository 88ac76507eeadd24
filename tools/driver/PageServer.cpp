/*
 * Serves a fixed map of pages over HTTP on the loopback address, one connection at a time on a
 * background thread. Start binds to port 0 so the system picks a free port, read back into m_port
 * for Url. Serve accepts each connection and Answer reads one request, replies and closes it,
 * counting served pages under m_lock, which Served reads from other threads. Stop closes the
 * listening socket to break the blocking accept, then joins the thread.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "PageServer.h"

namespace {

// A browser that connects and never asks is let go after this long.
const DWORD kRequestTimeoutMs = 10000;
// Cap on the bytes read for a request; reading stops there even without the blank line and the
// request is parsed as it stands.
const size_t kLongestRequest = 16384;

}  // namespace

CPageServer::CPageServer(std::map<std::string, std::string> pages) : m_pages(std::move(pages)) {}

CPageServer::~CPageServer()
{
  Stop();
}

bool CPageServer::Start()
{
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
    return false;
  // Set right after WSAStartup so Stop balances it with WSACleanup even when a later step here
  // fails.
  m_started = true;
  const SOCKET listening = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Stored before any check, so Stop closes the socket after a failed bind, getsockname or listen.
  m_listen = listening;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int length = sizeof address;
  if (listening == INVALID_SOCKET ||
      ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listening, 16) != 0)
    return false;
  // getsockname filled in the port the system chose.
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this, listening] { Serve(listening); });
  return true;
}

void CPageServer::Stop()
{
  // Set before the socket is closed, so the thread's loop ends whether accept fails or returns.
  m_stop = true;
  if (m_listen != INVALID_SOCKET) {
    ::closesocket(m_listen);   // ends the accept
    m_listen = INVALID_SOCKET;
  }
  if (m_thread.joinable())
    m_thread.join();
  if (m_started) {
    ::WSACleanup();
    m_started = false;
  }
}

std::wstring CPageServer::Url(const std::string& path) const
{
  return L"http://127.0.0.1:" + std::to_wstring(m_port) + std::wstring(path.begin(), path.end());
}

int CPageServer::Served(const std::string& path) const
{
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_served.find(path);
  return found != m_served.end() ? found->second : 0;
}

void CPageServer::Serve(uintptr_t listening)
{
  while (!m_stop) {
    // One client at a time; others wait in the backlog of 16 set by listen.
    const SOCKET client = ::accept(static_cast<SOCKET>(listening), nullptr, nullptr);
    if (client == INVALID_SOCKET)
      break;   // the listening socket was closed
    Answer(client);
    ::closesocket(client);
  }
}

void CPageServer::Answer(uintptr_t socket)
{
  const SOCKET client = socket;
  const DWORD timeout = kRequestTimeoutMs;
  ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  std::string request;
  char buffer[2048];
  // Reads until the blank line that ends the headers or the size cap; a request body is not read.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kLongestRequest) {
    const int got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0)
      return;
    request.append(buffer, static_cast<size_t>(got));
  }
  // "GET /path HTTP/1.1": the path between the first two spaces.
  const size_t start = request.find(' ');
  const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  // "GET /a HTTP/1.1": start 3, end 6, path "/a"; a request without two spaces gets an empty path
  // and the not-found page.
  const std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
  const auto page = m_pages.find(path);
  // Only GET is served; any other method on a known path gets 404.
  const bool found = page != m_pages.end() && request.compare(0, 4, "GET ") == 0;
  if (found) {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_served[path];
  }
  const std::string body = found ? page->second : "<html><head><title>Not found</title></head></html>";
  const std::string reply = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                            "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
  ::shutdown(client, SD_SEND);
  // Drains until the browser closes or the receive time-out passes, so the socket is not closed
  // with unread data, which can reset the connection before the reply is read.
  while (::recv(client, buffer, sizeof buffer, 0) > 0) {
  }
}
