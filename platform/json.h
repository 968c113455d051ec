// JSON through nlohmann-json. `OrderedJson` keeps a file's key order through a rewrite;
// decoding gives a value or nothing and never throws.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace pf {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The value of a JSON text, or nothing when it does not parse.
template <class J = OrderedJson>
std::optional<J> decodeJson(std::string_view text) {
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
