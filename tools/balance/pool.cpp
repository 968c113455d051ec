/*
 * Spreads games over forked processes that draw setup numbers from one shared counter and send
 * each result back as a text line through their own pipe. The parent polls the pipes, puts split
 * lines together again and calls done itself, so the callback needs no locking. It reads until all
 * pipes have closed and only then collects the workers' exit states. Results come in the order the
 * games finish, which is why each line begins with its setup's index.
 */
#include "tools/balance/pool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>

namespace balance {

// decode reads the fields in exactly this order, so change the two together. The number of steps
// goes ahead of the steps, and no field may hold a line break, since runall splits the stream
// there. Seconds keep ten significant digits.
std::string encode(const GameResult& r) {
  std::ostringstream o;
  o.precision(10);
  o << static_cast<int>(r.end) << ' ' << r.swaps << ' ' << r.seconds << ' ' << r.score << ' ' << r.scorecap << ' '
    << r.movesleft << ' ' << r.expires << ' ' << r.lacking << ' ' << r.steps.size();
  for (const Step& s : r.steps) o << ' ' << s.swaps << ' ' << s.seconds << ' ' << s.score << ' ' << s.objectives;
  return o.str();
}

bool decode(const std::string& line, GameResult& r) {
  std::istringstream in(line);
  int end = 0;
  std::size_t steps = 0;
  if (!(in >> end >> r.swaps >> r.seconds >> r.score >> r.scorecap >> r.movesleft >> r.expires >> r.lacking >> steps))
    return false;
  // Checked before the cast and the resize, so a garbled line can neither produce an unknown end
  // nor ask for a huge allocation. When false is returned, r may be partly filled.
  if (end < 0 || end > static_cast<int>(End::stuck) || steps > 100000) return false;
  r.end = static_cast<End>(end);
  r.steps.resize(steps);
  for (Step& s : r.steps)
    if (!(in >> s.swaps >> s.seconds >> s.score >> s.objectives)) return false;
  return true;
}

namespace {

// A write to a pipe may take just part of a long line, so the loop goes on from the offset
// reached. A call interrupted by a signal is repeated.
void writeall(int fd, const std::string& text) {
  std::size_t off = 0;
  while (off < text.size()) {
    const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

}  // namespace

void runall(const std::vector<GameSetup>& setups, int workers,
            const std::function<void(std::size_t, const GameResult&)>& done) {
  if (setups.empty()) return;
  if (workers <= 1) {
    const std::string docs = makedocs();
    for (std::size_t i = 0; i < setups.size(); ++i) done(i, playgame(setups[i], docs));
    // The overload with an error code doesn't throw, so a leftover directory can't spoil finished
    // results.
    std::error_code ec;
    std::filesystem::remove_all(docs, ec);
    return;
  }
  workers = std::min<int>(workers, static_cast<int>(setups.size()));
  // The next setup to play, shared by the workers.
  void* shared = ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                        -1, 0);
  if (shared == MAP_FAILED) throw std::runtime_error("cannot share the work list");
  // The counter sits in a shared mapping because ordinary memory is copied at fork, and each
  // worker would then play the whole list by itself.
  auto* next = new (shared) std::atomic<std::size_t>(0);

  struct Worker {
    pid_t pid = 0;
    int fd = -1;
    std::string pending;
  };
  std::vector<Worker> pool;
  // Empties the stdio buffers before forking, so that no child inherits text that is still waiting
  // and prints it a second time.
  std::fflush(nullptr);
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot open a pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start a worker");
    if (pid == 0) {
      ::close(fds[0]);
      for (const Worker& other : pool) ::close(other.fd);
      int status = 0;
      try {
        const std::string docs = makedocs();
        // fetch_add hands each index to one worker only. Fast workers simply draw more often, so
        // long games don't hold up the rest.
        for (std::size_t i = next->fetch_add(1); i < setups.size(); i = next->fetch_add(1))
          writeall(fds[1], std::to_string(i) + ' ' + encode(playgame(setups[i], docs)) + '\n');
        std::error_code ec;
        std::filesystem::remove_all(docs, ec);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "balance: worker: %s\n", e.what());
        status = 1;
      }
      ::close(fds[1]);
      ::_exit(status);
    }
    ::close(fds[1]);
    // The parent has closed its write end by now, before the next fork, so no later worker
    // inherits it and the pipe ends when its own worker does.
    pool.push_back({pid, fds[0], {}});
  }

  std::size_t open = pool.size();
  std::vector<pollfd> polls;
  char buf[65536];
  while (open > 0) {
    polls.clear();
    for (const Worker& w : pool)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (Worker& w : pool) {
      if (w.fd < 0) continue;
      auto it = std::find_if(polls.begin(), polls.end(), [&](const pollfd& p) { return p.fd == w.fd; });
      if (it == polls.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(w.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(w.fd);
        w.fd = -1;
        --open;
        continue;
      }
      // A read can end in the middle of a line; the remainder waits in pending for the next one.
      w.pending.append(buf, static_cast<std::size_t>(n));
      for (std::size_t eol; (eol = w.pending.find('\n')) != std::string::npos;) {
        const std::string line = w.pending.substr(0, eol);
        w.pending.erase(0, eol + 1);
        std::istringstream in(line);
        std::size_t index = 0;
        in >> index;
        std::string rest;
        std::getline(in, rest);
        GameResult r;
        if (index < setups.size() && decode(rest, r)) done(index, r);
      }
    }
  }
  int failed = 0;
  for (const Worker& w : pool) {
    int status = 0;
    ::waitpid(w.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  next->~atomic();
  ::munmap(shared, sizeof(std::atomic<std::size_t>));
  if (failed) throw std::runtime_error(std::to_string(failed) + " worker(s) failed");
}

}  // namespace balance
