// The checks behind the fuzz targets, one function per decoder of outside data. Each takes one
// input as bytes and gives what went wrong, or nothing. The fuzz programs (built with clang
// and libFuzzer) abort on a problem; the suite's corpus test runs every committed input through
// the same functions in the ordinary builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The input as "settings.json", read through the store's own open (decode, shape check, set
// aside and rebuild), then saved and read back.
std::string settingsFile(const std::uint8_t* data, std::size_t size);
// The input as "levels.json", read through the store, then one level completed through the
// store; nothing stored before is lost.
std::string levelsFile(const std::uint8_t* data, std::size_t size);
// The input as the level table, decoded and checked as the table's loader does.
std::string levelTable(const std::uint8_t* data, std::size_t size);

// Sends the store's console lines nowhere (a damaged file is reported on every input).
void quietStore();

}  // namespace fuzzing
