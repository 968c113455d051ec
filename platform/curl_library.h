// libcurl, loaded when the first transfer starts: a game that is offline, or has not gone
// online yet, neither maps it nor the TLS and directory libraries it brings in (several MB).
#pragma once

// The functions are called through pointers, so curl's checking macros (which name the
// functions themselves) stay out.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

namespace pf {

#define PF_CURL_FUNCTIONS(X)                                                                          \
  X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_cleanup) \
  X(curl_multi_init) X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform)       \
  X(curl_multi_info_read) X(curl_multi_timeout) X(curl_multi_fdset) X(curl_multi_cleanup) X(curl_url)  \
  X(curl_url_set) X(curl_url_get) X(curl_url_cleanup) X(curl_free)

struct CurlLibrary {
#define PF_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  PF_CURL_FUNCTIONS(PF_CURL_MEMBER)
#undef PF_CURL_MEMBER
};

// The library, loaded and set up on the first call; nullptr when it cannot be (said once on
// stderr), and every transfer then fails as one that got no answer.
const CurlLibrary* curlLibrary();
// Whether it has been loaded (for tests: only a transfer loads it).
bool curlLibraryLoaded();

}  // namespace pf
