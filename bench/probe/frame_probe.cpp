// Counts what a windowed run of the game does each frame, from outside the game's code: the
// library is preloaded into the game's process (LD_PRELOAD), so the same figures come from
// any build of the game.
//
// It wraps SDL_RenderGeometry (draw calls, and the area their triangles cover inside the
// clip), SDL_RenderCopy (the kept frame copied to the window), SDL_RenderPresent
// (drawn frames), SDL_UpdateWindowSurfaceRects (frames the game's own rasterizer drew on the
// window's surface: their area is that of the boxes drawn again, and their draw calls are
// what the program's `bench_draw_calls`, when it exports one, says), SDL_Delay and
// SDL_WaitEventTimeout (the loop's wait, which closes each frame's work) and the C allocator
// (allocations made on the loop's thread). While the program's `bench_moving`, when it exports
// one, says that pieces move, it also times the gaps between drawn frames. After PROBE_WARMUP seconds from the
// first frame it counts for PROBE_SECONDS seconds, writes one line of JSON to PROBE_OUT (or
// standard error) and ends the process. With PROBE_MODE=first it ends at the first frame
// that drew anything, and writes how long that took from PROBE_T0 (the launch).
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

struct FPoint {
  float x, y;
};
struct Vertex {
  FPoint position;
  unsigned char color[4];
  FPoint tex;
};

double monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double cpuSeconds() {
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Only the thread that draws is counted: the loop's own allocations, not the sound driver's.
thread_local bool tlsLoop = false;
std::atomic<long> allocs{0};

enum class Phase { Waiting, Warming, Counting, Done };
Phase phase = Phase::Waiting;
double firstFrame = 0, countStart = 0, cpuStart = 0;
double warmup = 6, seconds = 10;
long calls = 0, presents = 0, loops = 0, allocStart = 0;
double area = 0;
// Drawn frames while pieces move: pairs of consecutive ones, those more than 20 ms apart, and
// the longest gap.
constexpr double kLateGap = 0.020;
long motionPairs = 0, latePairs = 0;
double longestGap = 0, lastPresent = -1;
bool lastMoving = false;
double lateGaps[32];  // the first of the late gaps, in seconds
double frameBegin = -1;
bool everDrawn = false;
std::vector<double>* frameMs = nullptr;  // made before counting starts, reserved once
int outW = 480, outH = 720;

double envNumber(const char* name, double dflt) {
  const char* v = std::getenv(name);
  return v ? std::atof(v) : dflt;
}

void finish() {
  double wall = monotonic() - countStart;
  double cpu = cpuSeconds() - cpuStart;
  long allocated = allocs.load() - allocStart;
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  // Of the resident memory now: what the process made itself, apart from mapped files (the
  // libraries' code, the GL driver's among them).
  double anonMb = 0;
  if (FILE* st = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, st))
      if (std::strncmp(line, "RssAnon:", 8) == 0) anonMb = std::atof(line + 8) / 1024.0;
    std::fclose(st);
  }
  // The allocator's bytes in use now (the GL driver's textures live there too).
  const double heapMb = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
  std::vector<double>& f = *frameMs;
  std::sort(f.begin(), f.end());
  auto pct = [&](double p) { return f.empty() ? 0.0 : f[std::min(f.size() - 1, static_cast<size_t>(p * (f.size() - 1) + 0.5))]; };
  const char* path = std::getenv("PROBE_OUT");
  FILE* out = path ? std::fopen(path, "w") : stderr;
  if (!out) out = stderr;
  double drawn = static_cast<double>(std::max(1L, presents));
  // Passes whose work took longer than a frame at 60 a second.
  const long longPasses = static_cast<long>(f.end() - std::upper_bound(f.begin(), f.end(), 1000.0 / 60));
  char gaps[32 * 12] = "";
  for (long i = 0, at = 0; i < std::min(latePairs, static_cast<long>(std::size(lateGaps))); ++i)
    at += std::snprintf(gaps + at, sizeof gaps - static_cast<size_t>(at), "%s%.1f", i ? ", " : "", lateGaps[i] * 1000.0);
  std::fprintf(out,
               "{\"seconds\": %.3f, \"cpu_per_s\": %.4f, \"loops\": %ld, \"presents\": %ld, "
               "\"draw_calls_per_frame\": %.2f, \"area_per_frame\": %.3f, \"frame_ms_median\": %.3f, "
               "\"frame_ms_p95\": %.3f, \"allocs_per_frame\": %.2f, \"peak_mb\": %.1f, \"anon_mb\": %.1f, \"heap_mb\": %.1f, "
               "\"long_passes\": %ld, \"motion_pairs\": %ld, \"late_pairs\": %ld, \"longest_gap_ms\": %.1f, "
               "\"late_gaps_ms\": [%s]}\n",
               wall, cpu / wall, loops, presents, static_cast<double>(calls) / drawn,
               area / drawn / (static_cast<double>(outW) * outH), pct(0.5), pct(0.95),
               static_cast<double>(allocated) / static_cast<double>(std::max(1L, loops)),
               static_cast<double>(ru.ru_maxrss) / 1024.0, anonMb, heapMb, longPasses, motionPairs, latePairs,
               longestGap * 1000.0, gaps);
  if (out != stderr) std::fclose(out);
  std::fflush(nullptr);
  _exit(0);
}

// The loop's passes: each starts with its first event poll after the queue ran dry, and its
// work ends where it starts to wait (or where the next pass starts, when it had no time to wait).
bool waited = false;

void record(double now) {
  if (phase == Phase::Counting && frameBegin >= 0 && frameMs->size() < frameMs->capacity())
    frameMs->push_back((now - frameBegin) * 1000.0);
}

void passStart() {
  double now = monotonic();
  if (!waited) record(now);
  waited = false;
  frameBegin = now;
  if (phase == Phase::Waiting) {
    phase = Phase::Warming;
    firstFrame = now;
    warmup = envNumber("PROBE_WARMUP", 6);
    seconds = envNumber("PROBE_SECONDS", 10);
    frameMs = new std::vector<double>();
    frameMs->reserve(100000);
  }
  if (phase == Phase::Warming && now - firstFrame >= warmup) {
    phase = Phase::Counting;
    countStart = now;
    cpuStart = cpuSeconds();
    allocStart = allocs.load();
    calls = presents = loops = 0;
    area = 0;
    motionPairs = latePairs = 0;
    longestGap = 0;
  } else if (phase == Phase::Counting) {
    ++loops;
    if (now - countStart >= seconds) finish();
  }
}

struct Rect {
  int x, y, w, h;
};

// The area of a triangle that lies inside the box (what the renderer has to fill).
double clippedArea(FPoint a, FPoint b, FPoint c, const Rect& box) {
  FPoint buf[2][9];
  int n = 3;
  buf[0][0] = a, buf[0][1] = b, buf[0][2] = c;
  int cur = 0;
  const float X0 = static_cast<float>(box.x), Y0 = static_cast<float>(box.y);
  const float W = static_cast<float>(box.x + box.w), H = static_cast<float>(box.y + box.h);
  for (int edge = 0; edge < 4 && n > 0; ++edge) {
    auto inside = [&](FPoint p) {
      switch (edge) {
        case 0: return p.x >= X0;
        case 1: return p.x <= W;
        case 2: return p.y >= Y0;
        default: return p.y <= H;
      }
    };
    auto cross = [&](FPoint p, FPoint q) {
      float t = 0;
      switch (edge) {
        case 0: t = (X0 - p.x) / (q.x - p.x); break;
        case 1: t = (W - p.x) / (q.x - p.x); break;
        case 2: t = (Y0 - p.y) / (q.y - p.y); break;
        default: t = (H - p.y) / (q.y - p.y); break;
      }
      return FPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      FPoint p = buf[cur][i], q = buf[cur][(i + 1) % n];
      bool pi = inside(p), qi = inside(q);
      if (pi) buf[1 - cur][m++] = p;
      if (pi != qi) buf[1 - cur][m++] = cross(p, q);
    }
    n = m;
    cur = 1 - cur;
  }
  double twice = 0;
  for (int i = 0; i < n; ++i) {
    FPoint p = buf[cur][i], q = buf[cur][(i + 1) % n];
    twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::fabs(twice) / 2;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Where a draw can change pixels: the renderer's clip when one is set, else its output.
Rect clipOf(void* renderer) {
  static auto enabled = next<int (*)(void*)>("SDL_RenderIsClipEnabled");
  static auto clip = next<void (*)(void*, Rect*)>("SDL_RenderGetClipRect");
  static auto size = next<int (*)(void*, int*, int*)>("SDL_GetRendererOutputSize");
  Rect r{0, 0, outW, outH};
  int w = 0, h = 0;
  if (size && size(renderer, &w, &h) == 0) r = {0, 0, w, h};
  if (enabled && clip && enabled(renderer)) clip(renderer, &r);
  return r;
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
  if (tlsLoop) allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  if (tlsLoop) allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  if (tlsLoop) allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  if (tlsLoop) allocs.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_memalign(align, n);
  if (!p) return 12;
  *out = p;
  return 0;
}
void* aligned_alloc(size_t align, size_t n) {
  if (tlsLoop) allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(align, n);
}

int SDL_RenderGeometry(void* renderer, void* texture, const Vertex* v, int nv, const int* idx, int ni) {
  static auto real = next<int (*)(void*, void*, const Vertex*, int, const int*, int)>("SDL_RenderGeometry");
  everDrawn = true;
  if (phase == Phase::Counting) {
    ++calls;
    const Rect box = clipOf(renderer);
    int n = idx ? ni : nv;
    for (int i = 0; i + 2 < n; i += 3)
      area += clippedArea(v[idx ? idx[i] : i].position, v[idx ? idx[i + 1] : i + 1].position,
                          v[idx ? idx[i + 2] : i + 2].position, box);
  }
  return real(renderer, texture, v, nv, idx, ni);
}

int SDL_RenderCopy(void* renderer, void* texture, const Rect* src, const Rect* dst) {
  static auto real = next<int (*)(void*, void*, const Rect*, const Rect*)>("SDL_RenderCopy");
  if (phase == Phase::Counting) {
    ++calls;
    const Rect box = clipOf(renderer);
    const Rect d = dst ? *dst : box;
    const int w = std::min(d.x + d.w, box.x + box.w) - std::max(d.x, box.x);
    const int h = std::min(d.y + d.h, box.y + box.h) - std::max(d.y, box.y);
    if (w > 0 && h > 0) area += static_cast<double>(w) * h;
  }
  return real(renderer, texture, src, dst);
}

// A frame reached the window: counted, and while pieces move, its distance from the last one.
void presented() {
  static auto moving = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "bench_moving"));
  if (phase != Phase::Counting) return;
  ++presents;
  const double now = monotonic();
  const bool inMotion = moving && moving() != 0;
  if (inMotion && lastMoving && lastPresent >= 0) {
    ++motionPairs;
    const double gap = now - lastPresent;
    if (gap > kLateGap) {
      if (latePairs < static_cast<long>(std::size(lateGaps))) lateGaps[latePairs] = gap;
      ++latePairs;
    }
    longestGap = std::max(longestGap, gap);
  }
  lastPresent = now;
  lastMoving = inMotion;
}

// Start-up: the time from launch (PROBE_T0, seconds of the real clock) to the first frame
// that drew something.
void firstFrameShown() {
  static const char* mode = std::getenv("PROBE_MODE");
  if (mode && std::string_view(mode) == "first" && everDrawn) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    double now = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    const char* path = std::getenv("PROBE_OUT");
    FILE* out = path ? std::fopen(path, "w") : stderr;
    if (!out) out = stderr;
    std::fprintf(out, "{\"first_frame_s\": %.4f}\n", now - envNumber("PROBE_T0", now));
    if (out != stderr) std::fclose(out);
    _exit(0);
  }
}

void SDL_RenderPresent(void* renderer) {
  static auto real = next<void (*)(void*)>("SDL_RenderPresent");
  static auto size = next<int (*)(void*, int*, int*)>("SDL_GetRendererOutputSize");
  presented();
  if (size) size(renderer, &outW, &outH);
  real(renderer);
  firstFrameShown();
}

int SDL_UpdateWindowSurfaceRects(void* window, const Rect* rects, int n) {
  static auto real = next<int (*)(void*, const Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  static auto size = next<void (*)(void*, int*, int*)>("SDL_GetWindowSizeInPixels");
  static auto drawCalls = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "bench_draw_calls"));
  if (size) size(window, &outW, &outH);
  if (n > 0) everDrawn = true;
  if (n > 0) presented();
  if (phase == Phase::Counting && n > 0) {
    for (int i = 0; i < n; ++i) area += static_cast<double>(rects[i].w) * rects[i].h;
    if (drawCalls) calls += drawCalls();
  }
  int r = real(window, rects, n);
  firstFrameShown();
  return r;
}

// The loop starts to wait: the pass's work is over.
void waiting() {
  if (tlsLoop && !waited) {
    record(monotonic());
    waited = true;
  }
}

void SDL_Delay(unsigned ms) {
  static auto real = next<void (*)(unsigned)>("SDL_Delay");
  waiting();
  real(ms);
}

int SDL_WaitEventTimeout(void* event, int ms) {
  static auto real = next<int (*)(void*, int)>("SDL_WaitEventTimeout");
  waiting();
  return real(event, ms);
}

int SDL_WaitEvent(void* event) {
  static auto real = next<int (*)(void*)>("SDL_WaitEvent");
  waiting();
  return real(event);
}

int SDL_PollEvent(void* event) {
  static auto real = next<int (*)(void*)>("SDL_PollEvent");
  static bool dry = true;
  tlsLoop = true;
  if (dry) passStart();
  int got = real(event);
  dry = got == 0;
  return got;
}
}
