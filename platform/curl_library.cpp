#include "platform/curl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace pf {

namespace {

std::atomic<bool> loaded{false};

const CurlLibrary* load() {
  // The library's own name and major version, as the headers built against it have it.
  void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "network: libcurl could not be loaded (%s); the game stays offline\n", dlerror());
    return nullptr;
  }
  static CurlLibrary lib;
  bool all = true;
#define PF_CURL_LOAD(name)                                                   \
  lib.name = reinterpret_cast<decltype(lib.name)>(dlsym(handle, #name)); \
  all = all && lib.name != nullptr;
  PF_CURL_FUNCTIONS(PF_CURL_LOAD)
#undef PF_CURL_LOAD
  if (!all || lib.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    std::fprintf(stderr, "network: libcurl could not be set up; the game stays offline\n");
    return nullptr;
  }
  loaded = true;
  return &lib;
}

}  // namespace

const CurlLibrary* curlLibrary() {
  static const CurlLibrary* lib = load();  // once, whichever thread asks first
  return lib;
}

bool curlLibraryLoaded() { return loaded; }

}  // namespace pf
