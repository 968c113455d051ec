// HTTP on the event loop and the TCP connectivity probe.
//
// Requests run on libcurl's multi interface, which the runtime polls once a frame; a
// listener only ever runs from that poll, so completions arrive on the event loop, in a
// frame after the call that started them. Work on an answer that would hold up a frame
// (decoding it) can run on the network's worker thread before its listener gets it. With a
// window, the loop that sleeps between frames is woken when a transfer's socket is ready,
// curl's timeout is due, or the worker hands an answer back.
#pragma once

#include <functional>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace pf {

class Runtime;

struct NetworkEvent {
  bool isError = false;  // no answer at all (refused, time-out, bad address)
  long status = -1;      // HTTP status, -1 without an answer
  std::string response;  // body (download: the saved file name)
  // The body is known to be all the server sent: its announced length arrived, or its chunked
  // transfer reached its last chunk (HTTP/2 and later frame every answer's end). An answer
  // that only ends when the server closes the connection could have been cut anywhere.
  bool whole = false;
};
using NetworkListener = std::function<void(const NetworkEvent&)>;

// What a request asks beyond a plain GET.
struct RequestOptions {
  // A body longer than this is refused as it arrives: an announced length over it ends the
  // transfer before the body, and the byte that passes it ends it there (an error either way).
  // 0 or more than the settings' limit: the settings' limit.
  std::size_t maxBodyBytes = 0;
  // Work on the finished answer that must not hold up the loop: it runs on the network's worker
  // thread, then the listener gets the event in a later frame (the loop never waits for it).
  // It may change the event and what it owns itself, nothing that the loop touches.
  std::function<void(NetworkEvent&)> offLoop;
};

struct NetworkSettings {
  std::string probeHost = "example.com";  // any well-known host that answers on port 80
  int probePort = 80;
  int probeTimeoutMs = 3000;
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  // A reply's body beyond this ends the transfer as an error: outside servers cannot fill memory.
  std::size_t maxBodyBytes = 16u << 20;
  // Only loopback hosts are reached; any other fails at once as if there were no network.
  // Headless runtimes start with it on, so no test can reach beyond the machine.
  bool loopbackOnly = false;
};

class Network {
 public:
  virtual ~Network() = default;
  NetworkSettings settings;
  // An asynchronous GET; the listener runs on the event loop in a later frame.
  virtual void request(const std::string& url, RequestOptions options, NetworkListener fn) = 0;
  void request(const std::string& url, NetworkListener fn) { request(url, RequestOptions{}, std::move(fn)); }
  // Downloads a URL into a documents file; the listener runs on the event loop. The file
  // is replaced (atomically) only by a whole answer (see `NetworkEvent::whole`) with a 2xx
  // status; a name that is not a plain file name fails as an error without a request.
  virtual void download(const std::string& url, const std::string& documentsName, NetworkListener fn) = 0;
  // Blocks until a TCP connection to host:port opens (true) or fails or times out (false).
  virtual bool tcpConnect(const std::string& host, int port, int timeoutMs) = 0;
  // The connectivity probe: tcpConnect with the probe settings.
  bool probe() { return tcpConnect(settings.probeHost, settings.probePort, settings.probeTimeoutMs); }
  // Requests whose listener has not run yet (those whose work runs off the loop included).
  virtual int pending() const = 0;
  // Moves the transfers on and runs the listeners of those that ended; the runtime's
  // poller calls it once a frame.
  virtual void poll() = 0;
};

std::unique_ptr<Network> makeNetwork(Runtime& rt);

// True for "localhost" and numeric loopback addresses (127.0.0.0/8, ::1, [::1]).
bool isLoopbackHost(std::string_view host);

// A value percent-encoded for a query string: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percentEncode(std::string_view value);

}  // namespace pf
