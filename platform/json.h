// JSON through nlohmann-json. `OrderedJson` keeps a file's key order through a rewrite and
// finds its keys through an index; decoding gives a value or nothing and never throws.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "platform/indexed_map.h"

namespace pf {

using Json = nlohmann::json;
using OrderedJson = nlohmann::basic_json<IndexedMap>;

// How deeply arrays and objects may nest in a text we decode. Copying, comparing and writing a
// value go one call deeper per level, so a limit keeps them safe; our own files nest three deep.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Whether no array or object in the text opens more than `limit` levels deep (strings and their
// escapes are skipped). Any text that is not JSON is left for the parser to refuse.
inline bool jsonDepthWithin(std::string_view text, std::size_t limit = kMaxJsonDepth) {
  std::size_t depth = 0;
  bool instring = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (instring) {
      if (c == '\\') ++i;
      else if (c == '"') instring = false;
    } else if (c == '"') {
      instring = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

// The value of a JSON text, or nothing when it does not parse or nests too deeply.
template <class J = OrderedJson>
std::optional<J> decodeJson(std::string_view text, std::size_t maxdepth = kMaxJsonDepth) {
  if (!jsonDepthWithin(text, maxdepth)) return std::nullopt;
  J value = J::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

// Compact text by default; indent > 0 for a file meant to be read.
template <class J>
std::string encodeJson(const J& value, int indent = -1) {
  return value.dump(indent, ' ', /*ensure_ascii=*/false, J::error_handler_t::replace);
}

}  // namespace pf
