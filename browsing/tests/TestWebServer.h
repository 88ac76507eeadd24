// A small HTTP server on 127.0.0.1 for the browsing tests: serves fixed
// pages by path on a port of its own, one request per connection, each
// connection on a thread of its own. A path may be held back: its requests
// wait, as on a server that does not answer, until released, given up by
// the client, or a minute has passed (so that a client that waits for them
// is seen to have waited, rather than waiting for ever).
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TestWebServer {
public:
    explicit TestWebServer(std::map<std::string, std::string> pages) : m_pages(std::move(pages)) {}
    ~TestWebServer() { Stop(); }

    bool Start()
    {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
            return false;
        m_listen = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int length = sizeof address;
        if (m_listen == INVALID_SOCKET || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(m_listen, 16) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
        return true;
    }

    void Stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        Release();
        ::closesocket(m_listen);
        m_thread.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            connections.swap(m_connections);
        }
        for (std::thread& connection : connections)
            connection.join();
        ::WSACleanup();
    }

    std::wstring Url(const char* path) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(m_port) + std::wstring(path, path + strlen(path));
    }
    int Requests() const { return m_requests; }

    // Requests for path wait from now on until Release().
    void Hold(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = path;
        m_released = false;
    }
    void Release() { m_released = true; }
    // Requests for the held path waiting now; those whose client closed the
    // connection before they were answered; those answered.
    int Waiting() const { return m_waiting; }
    int GivenUp() const { return m_givenUp; }
    int AnsweredAfterHolding() const { return m_answeredHeld; }

private:
    void Serve()
    {
        while (!m_stop) {
            SOCKET client = ::accept(m_listen, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                break;  // the listening socket was closed
            std::lock_guard<std::mutex> guard(m_lock);
            m_connections.emplace_back([this, client] { Answer(client); });
        }
    }

    void Answer(SOCKET client)
    {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        ++m_requests;
        const size_t start = request.find(' ');
        const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        const std::string path = end == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);
        bool held;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            held = !m_held.empty() && path == m_held;
        }
        if (held && !WaitForRelease(client)) {
            ::closesocket(client);
            return;
        }
        const auto page = m_pages.find(path);
        const std::string body = page != m_pages.end() ? page->second : "<title>Not found</title>";
        const std::string reply = std::string(page != m_pages.end() ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                                  "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        ::send(client, reply.data(), static_cast<int>(reply.size()), 0);
        if (held)
            ++m_answeredHeld;
        ::shutdown(client, SD_SEND);
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::closesocket(client);
    }

    // True once released or out of patience; false when the client closed
    // the connection first.
    bool WaitForRelease(SOCKET client)
    {
        ++m_waiting;
        bool answer = true;
        const ULONGLONG patience = ::GetTickCount64() + 60000;
        while (!m_released && ::GetTickCount64() < patience) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(client, &readable);
            timeval step = {0, 50000};
            if (::select(0, &readable, nullptr, nullptr, &step) == 1) {
                char byte;
                if (::recv(client, &byte, 1, 0) <= 0) {
                    ++m_givenUp;
                    answer = false;
                    break;
                }
            }
        }
        --m_waiting;
        return answer;
    }

    std::map<std::string, std::string> m_pages;
    SOCKET m_listen = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
    std::mutex m_lock;  // guards the connections and the held path
    std::vector<std::thread> m_connections;
    std::string m_held;
    std::atomic<bool> m_released{false};
    std::atomic<int> m_waiting{0};
    std::atomic<int> m_givenUp{0};
    std::atomic<int> m_answeredHeld{0};
};
