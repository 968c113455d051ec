// The object type of the JSON the game keeps in files: members in the order they were read
// or added, like nlohmann's ordered_map, but looked up through a hash index once an object
// holds more than a handful of members, so that reading, looking up and adding keys stay
// constant time on average however many keys a file holds.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pf {

// Stores members in a vector in order of arrival and keeps a hash index from key to position
// beside it. Lookups go through locate, which scans small objects and otherwise uses the index,
// building it when it is missing or its size is off. Adding extends a built index; erasing or
// clearing drops it until a lookup needs it again. These methods hide the base's rather than
// override them, so changes must come through this type for the index to follow.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct IndexedMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
  using Container = typename Base::Container;
  using iterator = typename Base::iterator;
  using const_iterator = typename Base::const_iterator;
  using size_type = typename Base::size_type;
  using value_type = typename Base::value_type;
  using Base::Base;

  // Objects smaller than this are searched member by member.
  static constexpr std::size_t kIndexFrom = 12;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  template <class K>
  iterator find(const K& key) {
    const std::size_t i = locate(key);
    return i == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(i);
  }
  template <class K>
  const_iterator find(const K& key) const {
    const std::size_t i = locate(key);
    return i == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(i);
  }
  template <class K>
  size_type count(const K& key) const {
    return locate(key) == npos ? 0 : 1;
  }
  template <class K>
  T& at(const K& key) {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <class K>
  const T& at(const K& key) const {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }

  // Adds the member unless the key is there already; either way gives its place.
  template <class K, class... Args>
  std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
    const std::size_t i = locate(key);
    if (i != npos) return {this->begin() + static_cast<std::ptrdiff_t>(i), false};
    // Nothing is built until the key has proved absent, so on a duplicate the arguments stay
    // unmoved and the stored value is kept.
    Container::emplace_back(std::piecewise_construct, std::forward_as_tuple(Key(std::forward<K>(key))),
                            std::forward_as_tuple(std::forward<Args>(args)...));
    remember(this->size() - 1);
    return {std::prev(this->end()), true};
  }
  template <class K>
  T& operator[](K&& key) {
    // A missing key is added with a default T. The reference holds only until a later add or erase
    // moves the members.
    return emplace(std::forward<K>(key)).first->second;
  }
  template <class K>
  const T& operator[](const K& key) const {
    return at(key);
  }

  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
  template <class InputIt, class = typename std::iterator_traits<InputIt>::iterator_category>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) insert(*first);
  }

  // Iterators are kept out of this overload, so that erase(it) means a position and not a key.
  template <class K, class = std::enable_if_t<!std::is_convertible_v<const K&, const_iterator>>>
  size_type erase(const K& key) {
    auto it = find(key);
    if (it == this->end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(iterator pos) {
    // Erasing position 3 moves the member at 4 down to 3, so the positions stored from there on
    // would be wrong.
    forget();
    return Base::erase(pos);
  }
  iterator erase(iterator first, iterator last) {
    forget();
    return Base::erase(first, last);
  }
  void clear() noexcept {
    Container::clear();
    forget();
  }

 private:
  // Being transparent, together with equal_to<>, lets the index be searched by string_view without
  // making a Key.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  static std::string_view view(const std::string& s) { return s; }
  static std::string_view view(std::string_view s) { return s; }
  static std::string_view view(const char* s) { return s; }

  template <class K>
  std::size_t locate(const K& key) const {
    const std::string_view k = view(key);
    if (this->size() < kIndexFrom) {
      for (std::size_t i = 0; i < this->size(); ++i)
        if (view(Container::operator[](i).first) == k) return i;
      return npos;
    }
    // The size check also notices members added or removed through the container base, which
    // leaves valid_ alone.
    if (!valid_ || index_.size() != this->size()) rebuild();
    auto it = index_.find(k);
    return it == index_.end() ? npos : it->second;
  }
  void rebuild() const {
    index_.clear();
    index_.reserve(this->size());
    // A repeated key keeps its first position, the one the scan in locate would give.
    for (std::size_t i = 0; i < this->size(); ++i) index_.emplace(Container::operator[](i).first, i);
    valid_ = true;
  }
  void remember(std::size_t i) {
    // In an object that only grows, the 12th member finds no index and is not recorded; the next
    // lookup builds all 12, and the 13th is then added here as position 12.
    if (valid_) index_.emplace(Container::operator[](i).first, i);
  }
  void forget() {
    index_.clear();
    valid_ = false;
  }

  // Positions and copied keys survive a reallocation of the vector. Const lookups may write both
  // fields, so even reading one object from two threads needs a lock.
  mutable std::unordered_map<Key, std::size_t, Hash, std::equal_to<>> index_;
  mutable bool valid_ = false;
};

}  // namespace pf
