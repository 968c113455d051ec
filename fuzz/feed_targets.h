// The checks behind the fuzz targets of the promotions feed, which comes over plain HTTP and so
// from anyone on the way: the feed's answer and the promotion's image. Each takes one input as
// bytes and gives what went wrong, or nothing, like the store's (store_targets.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The input as the feed's answer (a whole 200): checked and decoded as a fetch does it, then
// this app's entry read as the game reads it (the show tests, the tile, the update prompt, the
// view log, the link and the image name).
std::string promotionFeed(const std::uint8_t* data, std::size_t size);
// The input as the promotion image's answer (a whole 200): its header, its end and its decode.
std::string promotionImage(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzing
