// The web server of the road's shared page: a few fixed pages by path on
// 127.0.0.1, on a port of its own, one request per connection, counting
// what it served (each browser that shows a page fetches it itself).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class CPageServer
{
public:
  explicit CPageServer(std::map<std::string, std::string> pages);
  ~CPageServer();   // stops
  CPageServer(const CPageServer&) = delete;
  CPageServer& operator=(const CPageServer&) = delete;

  bool Start();
  void Stop();
  // The page's address, e.g. "http://127.0.0.1:PORT/path".
  std::wstring Url(const std::string& path) const;
  // How often that page was served.
  int Served(const std::string& path) const;

private:
  void Serve(uintptr_t listening);
  void Answer(uintptr_t client);

  std::map<std::string, std::string> m_pages;
  uintptr_t m_listen = ~uintptr_t(0);   // the listening socket (none: ~0)
  int m_port = 0;
  bool m_started = false;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock;
  std::map<std::string, int> m_served;
  std::thread m_thread;
};
