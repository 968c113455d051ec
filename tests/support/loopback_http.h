// Loopback peers for network tests: a tiny HTTP server on 127.0.0.1, a port nobody
// listens on, and a listener that never completes a handshake. Nothing here leaves the
// machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A socket bound to an ephemeral port on 127.0.0.1 (not yet listening), and its port.
inline int bindLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// A loopback port with nothing listening on it: connections are refused at once.
inline int closedLoopbackPort() {
  int port = 0;
  ::close(bindLoopback(port));
  return port;
}

// How an answer's body is framed.
enum class Framing {
  length,   // a Content-Length header
  close,    // no length: the body ends when the server closes the connection
  chunked,  // chunks of a kilobyte and the last, empty chunk
};

// How the server answers one path.
struct Reply {
  int status = 200;
  std::string body;
  int delayMs = 0;      // wait this long before answering
  bool hangUp = false;  // read the request, then close without a word
  int cutAfter = -1;    // >= 0: send only this many bytes of the body, then close (no last chunk)
  Framing framing = Framing::length;
};

// The bytes of an answer on the wire.
inline std::string httpAnswer(const Reply& reply) {
  const std::size_t sent = reply.cutAfter >= 0 ? std::min<std::size_t>(reply.body.size(), static_cast<std::size_t>(reply.cutAfter))
                                               : reply.body.size();
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: text/plain\r\n";
  switch (reply.framing) {
    case Framing::length:
      out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
      out.append(reply.body, 0, sent);
      break;
    case Framing::close:
      out += "Connection: close\r\n\r\n";
      out.append(reply.body, 0, sent);
      break;
    case Framing::chunked: {
      out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
      constexpr std::size_t kChunk = 1024;
      for (std::size_t at = 0; at < reply.body.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, reply.body.size() - at);
        char head[32];
        std::snprintf(head, sizeof head, "%zx\r\n", n);
        out += head;
        // A cut in this chunk: the bytes before it, no more.
        if (at + n > sent) return out + reply.body.substr(at, sent - at);
        out += reply.body.substr(at, n) + "\r\n";
      }
      if (reply.cutAfter < 0) out += "0\r\n\r\n";
      break;
    }
  }
  return out;
}

class LoopbackHttpServer {
 public:
  LoopbackHttpServer() {
    fd_ = bindLoopback(port_);
    ::listen(fd_, 16);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  ~LoopbackHttpServer() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
    }
    cv_.notify_all();
    acceptor_.join();
    for (auto& t : workers_) t.join();
    ::close(fd_);
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& target) const { return "http://127.0.0.1:" + std::to_string(port_) + target; }
  // Paths without a route get 404.
  void route(const std::string& path, Reply reply) {
    std::lock_guard lock(m_);
    routes_[path] = std::move(reply);
  }
  // The request targets seen so far (path and query), in order of arrival.
  std::vector<std::string> requests() const {
    std::lock_guard lock(m_);
    return requests_;
  }
  // How many connections have been answered (or hung up on) so far.
  int answered() const { return answered_; }

 private:
  bool stopping() const {
    std::lock_guard lock(m_);
    return stopping_;
  }
  void acceptLoop() {
    while (!stopping()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) != 1) continue;
      int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::lock_guard lock(m_);
      workers_.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(int client) {
    std::string head;
    char buf[1024];
    for (int waited = 0; head.find("\r\n\r\n") == std::string::npos && waited < 2000 && !stopping();) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 20) != 1) {
        waited += 20;
        continue;
      }
      ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    // "GET /path?query HTTP/1.1"
    const auto sp1 = head.find(' ');
    const auto sp2 = head.find(' ', sp1 + 1);
    const std::string target = sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
    Reply reply{404, "not found"};
    {
      std::unique_lock lock(m_);
      requests_.push_back(target);
      auto it = routes_.find(target.substr(0, target.find('?')));
      if (it != routes_.end()) reply = it->second;
      if (reply.delayMs > 0)
        cv_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopping_; });
    }
    if (!reply.hangUp) {
      const std::string out = httpAnswer(reply);
      ::send(client, out.data(), out.size(), MSG_NOSIGNAL);
    }
    ::close(client);
    ++answered_;
  }

  int fd_ = -1, port_ = 0;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::map<std::string, Reply> routes_;
  std::vector<std::string> requests_;
  std::atomic<int> answered_{0};
};

// A listener that never accepts, with its queue of finished handshakes already full: the
// kernel then drops a new connection's first packet, so a connect to it neither opens nor
// fails until the caller's time-out.
class StalledListener {
 public:
  StalledListener() {
    fd_ = bindLoopback(port_);
    ::listen(fd_, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    // Fill the queue: connect until one attempt hangs.
    for (int i = 0; i < 64; ++i) {
      int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      pollfd p{c, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (::poll(&p, 1, 200) == 1 && ::getsockopt(c, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
        fillers_.push_back(c);
        continue;
      }
      ::close(c);
      break;
    }
  }
  ~StalledListener() {
    for (int c : fillers_) ::close(c);
    ::close(fd_);
  }
  StalledListener(const StalledListener&) = delete;
  StalledListener& operator=(const StalledListener&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1, port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace testsupport
