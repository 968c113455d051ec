// libFuzzer entry of one fuzz program: PIRROWEN_FUZZ_TARGET names its check in store_targets.h
// or feed_targets.h and PIRROWEN_FUZZ_NAME the program.
#include <cstdio>
#include <cstdlib>

#include "fuzz/feed_targets.h"
#include "fuzz/store_targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem = fuzzing::PIRROWEN_FUZZ_TARGET(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", PIRROWEN_FUZZ_NAME, problem.c_str());
    std::abort();
  }
  return 0;
}
