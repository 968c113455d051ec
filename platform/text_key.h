// The key of a cache of texts: the text, its font and the numbers it is laid out with. `Key`
// owns its strings; `View` looks at a caller's, so a lookup in the cache copies no text.
#pragma once

#include <string>
#include <string_view>
#include <tuple>

namespace pf {

template <class... Numbers>
struct TextCacheKey {
  struct Key {
    std::string font;
    std::tuple<Numbers...> numbers;
    std::string text;
  };
  struct View {
    std::string_view font;
    std::tuple<Numbers...> numbers;
    std::string_view text;
  };
  // Owned and viewed keys compare alike: by their numbers, then as views of font and text.
  struct Less {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return order(a) < order(b);
    }
    template <class K>
    static std::tuple<const std::tuple<Numbers...>&, std::string_view, std::string_view> order(const K& k) {
      return {k.numbers, k.font, k.text};
    }
  };
};

}  // namespace pf
