#include "platform/network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/eventfd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/curl_library.h"
#include "platform/files.h"
#include "platform/runtime.h"

namespace pf {

namespace {

using Clock = std::chrono::steady_clock;

int msUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

struct AddrList {
  addrinfo* head = nullptr;
  ~AddrList() {
    if (head) freeaddrinfo(head);
  }
};

// Resolves host:port, giving up at the deadline. A name lookup can hang well past any
// time-out, so it runs on a thread of its own that is left to finish by itself.
bool resolve(const std::string& host, int port, Clock::time_point deadline, AddrList& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  const std::string service = std::to_string(port);
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &out.head) == 0) return true;

  struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, abandoned = false;
    addrinfo* result = nullptr;
  };
  auto lookup = std::make_shared<Lookup>();
  hints.ai_flags = AI_NUMERICSERV;
  std::thread([lookup, host, service, hints] {
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0) result = nullptr;
    std::lock_guard lock(lookup->m);
    if (lookup->abandoned) {
      if (result) freeaddrinfo(result);
      return;
    }
    lookup->result = result;
    lookup->done = true;
    lookup->cv.notify_one();
  }).detach();
  std::unique_lock lock(lookup->m);
  if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->done; })) {
    lookup->abandoned = true;
    return false;
  }
  out.head = lookup->result;
  return out.head != nullptr;
}

bool connectOne(const addrinfo& a, Clock::time_point deadline) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0) return false;
  bool open = ::connect(fd, a.ai_addr, a.ai_addrlen) == 0;
  if (!open && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int n;
    do n = ::poll(&p, 1, msUntil(deadline));
    while (n < 0 && errno == EINTR);
    int err = 0;
    socklen_t len = sizeof err;
    open = n == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
  }
  ::close(fd);
  return open;
}

bool tcpProbe(const std::string& host, int port, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  AddrList addrs;
  if (!resolve(host, port, deadline, addrs)) return false;
  for (const addrinfo* a = addrs.head; a && msUntil(deadline) > 0; a = a->ai_next)
    if (connectOne(*a, deadline)) return true;
  return false;
}

// The host part of a URL ("" when it has none).
std::string urlHost(const CurlLibrary& curl, const std::string& url) {
  std::string host;
  CURLU* u = curl.curl_url();
  char* part = nullptr;
  if (u && curl.curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl.curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl.curl_free(part);
  }
  curl.curl_url_cleanup(u);
  return host;
}

struct Body {
  std::string text;
  std::size_t limit = 0;
  bool chunked = false;  // the last answer's header announced a chunked transfer
};

// Keeps what arrives; a body over its limit stops the transfer (the short count is an error).
size_t collectBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (body->text.size() + n > body->limit) return 0;
  body->text.append(data, n);
  return n;
}

bool startsWithNoCase(std::string_view s, std::string_view head) {
  return s.size() >= head.size() && strncasecmp(s.data(), head.data(), head.size()) == 0;
}

// Notes whether the answer comes in chunks (a redirect's header lines are forgotten at the next
// status line). Only a chunked answer's last chunk, like an announced length, tells that the
// body is all there.
size_t readHeader(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::string_view line(data, size * count);
  if (startsWithNoCase(line, "http/")) {
    body->chunked = false;
  } else if (startsWithNoCase(line, "transfer-encoding:")) {
    std::string value(line.substr(18));
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    body->chunked = value.find("chunked") != std::string::npos;
  }
  return size * count;
}

// One thread that runs the answers' work meant to stay off the loop, one answer at a time, and
// hands each event back for the loop to collect. Started at its first job; ending it waits for
// the job under way (bounded, as every body is) and drops the rest.
class OffLoopWorker {
 public:
  using Job = std::function<void(NetworkEvent&)>;
  // `done` runs on the worker's thread after each job, to wake the loop that collects it.
  explicit OffLoopWorker(std::function<void()> done) : done_(std::move(done)) {}
  ~OffLoopWorker() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void add(std::uint64_t id, NetworkEvent event, Job job) {
    {
      std::lock_guard lock(m_);
      queue_.push_back({id, std::move(event), std::move(job)});
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    cv_.notify_one();
  }
  // The events whose work has ended, in the order they ended.
  std::vector<std::pair<std::uint64_t, NetworkEvent>> take() {
    std::lock_guard lock(m_);
    auto out = std::move(finished_);
    finished_.clear();
    return out;
  }

 private:
  struct Item {
    std::uint64_t id;
    NetworkEvent event;
    Job job;
  };
  void run() {
    std::unique_lock lock(m_);
    while (true) {
      cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      Item item = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        item.job(item.event);
      } catch (...) {
        // Work that could not finish leaves no answer to act on.
        item.event = NetworkEvent{true, -1, {}, false};
      }
      item.job = nullptr;  // what the job holds goes here, off the loop
      lock.lock();
      finished_.emplace_back(item.id, std::move(item.event));
      lock.unlock();
      if (done_) done_();
      lock.lock();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<Item> queue_;
  std::vector<std::pair<std::uint64_t, NetworkEvent>> finished_;
  std::function<void()> done_;
  bool stop_ = false;
  std::thread thread_;
};

// Waits on the transfers' sockets on a thread of its own and wakes the loop when one is
// ready, so that a loop that sleeps between frames hears of an answer as soon as it comes.
// After a wake it waits on nothing until it is given the sockets again (by the poll that read
// them), so a socket that stays ready wakes the loop at most once a frame.
class SocketWatch {
 public:
  explicit SocketWatch(Runtime& rt) : rt_(rt), signal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (signal_ >= 0) thread_ = std::thread([this] { run(); });
  }
  ~SocketWatch() {
    {
      std::lock_guard lock(m_);
      quit_ = true;
    }
    poke();
    if (thread_.joinable()) thread_.join();
    if (signal_ >= 0) ::close(signal_);
  }
  SocketWatch(const SocketWatch&) = delete;
  SocketWatch& operator=(const SocketWatch&) = delete;

  // The sockets to wait on from now on (none: wait on nothing).
  void watch(std::vector<pollfd> fds) {
    {
      std::lock_guard lock(m_);
      auto same = [](const pollfd& a, const pollfd& b) { return a.fd == b.fd && a.events == b.events; };
      if (armed_ && std::equal(fds.begin(), fds.end(), fds_.begin(), fds_.end(), same)) return;
      fds_ = std::move(fds);
      armed_ = true;
    }
    poke();
  }

 private:
  void poke() {
    const std::uint64_t one = 1;
    if (signal_ >= 0) (void)!::write(signal_, &one, sizeof one);
  }
  void run() {
    std::vector<pollfd> fds;
    for (;;) {
      {
        std::lock_guard lock(m_);
        if (quit_) return;
        fds = armed_ ? fds_ : std::vector<pollfd>{};
      }
      fds.push_back({signal_, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) <= 0) continue;
      if (fds.back().revents != 0) {  // new sockets, or the end
        std::uint64_t n;
        (void)!::read(signal_, &n, sizeof n);
        continue;
      }
      {
        std::lock_guard lock(m_);
        armed_ = false;
      }
      rt_.wake();
    }
  }

  Runtime& rt_;
  int signal_;
  std::mutex m_;
  std::vector<pollfd> fds_;
  bool armed_ = false;  // fds_ is waited on
  bool quit_ = false;
  std::thread thread_;
};

class CurlNetwork : public Network {
 public:
  explicit CurlNetwork(Runtime& rt) : rt_(rt) { poller_ = rt_.addPoller([this] { poll(); }); }
  ~CurlNetwork() override {
    rt_.removePoller(poller_);
    worker_.reset();
    if (!multi_) return;
    for (auto& [easy, t] : live_) {
      curl_->curl_multi_remove_handle(multi_, easy);
      curl_->curl_easy_cleanup(easy);
    }
    curl_->curl_multi_cleanup(multi_);
  }

  using Network::request;
  void request(const std::string& url, RequestOptions options, NetworkListener fn) override {
    start(url, {}, std::move(options), std::move(fn));
  }

  void download(const std::string& url, const std::string& documentsName, NetworkListener fn) override {
    if (!isPlainName(documentsName)) return fail(std::move(fn), documentsName);
    start(url, documentsName, {}, std::move(fn));
  }

  bool tcpConnect(const std::string& host, int port, int timeoutMs) override {
    if (settings.loopbackOnly && !isLoopbackHost(host)) return false;
    return tcpProbe(host, port, timeoutMs);
  }

  int pending() const override { return static_cast<int>(live_.size() + due_.size() + offLoop_.size()); }

  void poll() override {
    auto ready = std::move(due_);
    due_.clear();
    if (!offLoop_.empty()) {
      for (auto& [id, event] : worker_->take()) {
        auto node = offLoop_.extract(id);
        ready.emplace_back(std::move(node.mapped()), std::move(event));
      }
    }
    if (!live_.empty()) {
      int running = 0;
      curl_->curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_->curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode result = msg->data.result;
        Transfer& t = *live_.at(easy);
        if (!t.offLoop) {
          ready.push_back(finish(easy, result));
          continue;
        }
        auto job = std::move(t.offLoop);
        auto [fn, event] = finish(easy, result);
        const std::uint64_t id = nextJob_++;
        offLoop_.emplace(id, std::move(fn));
        if (!worker_) worker_ = std::make_unique<OffLoopWorker>([this] { rt_.wake(); });
        worker_->add(id, std::move(event), std::move(job));
      }
      awaitTransfers();
    } else if (watch_) {
      watch_->watch({});
    }
    // A listener may start new requests; they are picked up by a later poll.
    for (auto& [fn, event] : ready)
      if (fn) fn(event);
  }

 private:
  struct Transfer {
    NetworkListener fn;
    Body body;
    std::string saveAs;  // download: the documents file
    std::function<void(NetworkEvent&)> offLoop;
  };
  using Done = std::pair<NetworkListener, NetworkEvent>;

  // The transfers move on when one of their sockets is ready or when curl's own timeout is due
  // (a connection's time-out, a resolver that has no socket to wait on).
  void awaitTransfers() {
    long timeout = -1;
    curl_->curl_multi_timeout(multi_, &timeout);
    fd_set reads, writes, errors;
    FD_ZERO(&reads);
    FD_ZERO(&writes);
    FD_ZERO(&errors);
    int most = -1;
    curl_->curl_multi_fdset(multi_, &reads, &writes, &errors, &most);
    // No socket to wait on yet: curl asks to be called again in a little while.
    if (most < 0 && (timeout < 0 || timeout > kNoSocketMs)) timeout = kNoSocketMs;
    if (timeout >= 0) rt_.wakeAt(rt_.now() + static_cast<double>(timeout));
    if (rt_.headless()) return;  // every frame polls: there is no sleep to wake from
    std::vector<pollfd> fds;
    for (int fd = 0; fd <= most; ++fd) {
      short events = 0;
      if (FD_ISSET(fd, &reads)) events |= POLLIN;
      if (FD_ISSET(fd, &writes)) events |= POLLOUT;
      if (FD_ISSET(fd, &errors)) events |= POLLPRI;
      if (events != 0) fds.push_back({fd, events, 0});
    }
    if (!watch_) watch_ = std::make_unique<SocketWatch>(rt_);
    watch_->watch(std::move(fds));
  }
  static constexpr long kNoSocketMs = 100;

  void start(const std::string& url, std::string saveAs, RequestOptions options, NetworkListener fn) {
    // The library comes with the first transfer.
    if (!multi_) {
      curl_ = curlLibrary();
      if (curl_) multi_ = curl_->curl_multi_init();
      if (!multi_) return fail(std::move(fn), saveAs);
    }
    if (settings.loopbackOnly && !isLoopbackHost(urlHost(*curl_, url))) return fail(std::move(fn), saveAs);
    CURL* easy = curl_->curl_easy_init();
    const std::size_t limit = options.maxBodyBytes > 0 ? std::min(options.maxBodyBytes, settings.maxBodyBytes)
                                                       : settings.maxBodyBytes;
    auto t = std::make_unique<Transfer>(
        Transfer{std::move(fn), {{}, limit, false}, std::move(saveAs), std::move(options.offLoop)});
    if (!easy) return fail(std::move(t->fn), t->saveAs);
    curl_->curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_->curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
    curl_->curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, settings.totalTimeoutMs);
    curl_->curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A redirect could lead off the machine, so loopback-only transfers do not follow one.
    curl_->curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.loopbackOnly ? 0L : 1L);
    curl_->curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_->curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_->curl_easy_setopt(easy, CURLOPT_USERAGENT, "pirrowen2");
    curl_->curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
    curl_->curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t->body);
    curl_->curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, readHeader);
    curl_->curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t->body);
    // An announced length over the limit ends the transfer before its body.
    curl_->curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    if (curl_->curl_multi_add_handle(multi_, easy) != CURLM_OK) {
      curl_->curl_easy_cleanup(easy);
      return fail(std::move(t->fn), t->saveAs);
    }
    live_.emplace(easy, std::move(t));
    rt_.wantFrame();  // the next poll starts it
  }

  // A request that could not even start fails like one that got no answer.
  void fail(NetworkListener fn, std::string response) {
    due_.emplace_back(std::move(fn), NetworkEvent{true, -1, std::move(response)});
    rt_.wantFrame();
  }

  Done finish(CURL* easy, CURLcode result) {
    auto node = live_.extract(easy);
    Transfer& t = *node.mapped();
    long status = -1, version = 0;
    curl_off_t length = -1;
    if (result == CURLE_OK) {
      curl_->curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      curl_->curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      curl_->curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    }
    curl_->curl_multi_remove_handle(multi_, easy);
    curl_->curl_easy_cleanup(easy);

    NetworkEvent event;
    event.isError = result != CURLE_OK;
    event.status = event.isError ? -1 : status;
    // libcurl ends a transfer as an error when fewer bytes came than announced, or when the
    // connection closed before a chunked answer's last chunk.
    event.whole = !event.isError && (length >= 0 || t.body.chunked || version >= CURL_HTTP_VERSION_2_0);
    if (t.saveAs.empty()) {
      // What arrived of a failed transfer is no answer to act on.
      if (!event.isError) event.response = std::move(t.body.text);
    } else {
      event.response = t.saveAs;
      // A 2xx answer that could not be saved whole failed as a download.
      if (!event.isError && status / 100 == 2 && (!event.whole || !rt_.files().write(t.saveAs, t.body.text)))
        event.isError = true;
    }
    return {std::move(t.fn), std::move(event)};
  }

  Runtime& rt_;
  const CurlLibrary* curl_ = nullptr;  // loaded with the first transfer, and with it
  CURLM* multi_ = nullptr;
  int poller_ = 0;
  std::map<CURL*, std::unique_ptr<Transfer>> live_;
  std::vector<Done> due_;  // failed before a transfer could start
  // The listeners of the answers whose work runs off the loop, by job.
  std::map<std::uint64_t, NetworkListener> offLoop_;
  std::uint64_t nextJob_ = 1;
  std::unique_ptr<OffLoopWorker> worker_;
  std::unique_ptr<SocketWatch> watch_;  // made with the first transfer of a window's loop
};

}  // namespace

std::unique_ptr<Network> makeNetwork(Runtime& rt) {
  auto net = std::make_unique<CurlNetwork>(rt);
  net->settings.loopbackOnly = rt.headless();
  return net;
}

bool isLoopbackHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host == "localhost") return true;
  const std::string h(host);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, h.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string percentEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace pf
