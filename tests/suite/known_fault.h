// Tests of faults that are known and not yet mended stay in the suite, skipped with one line
// that names the fault. PIRROWEN_KNOWN_FAULTS=1 runs them anyway, to see them fail now and
// pass once the fault is mended (then the mark goes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define PIRROWEN_KNOWN_FAULT(reason)                      \
  if (!std::getenv("PIRROWEN_KNOWN_FAULTS")) {            \
    GTEST_SKIP() << "known fault, not yet mended: " << reason; \
  }
