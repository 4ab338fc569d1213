#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vl {

/// Entries with a size each, in the order of their last use, under a capacity in bytes. Everything takes constant
/// time. It never evicts: its owner does, from the least recently used end. Its owner also guards it.
template <class Value>
class LRUIndex {
 public:
  struct Entry {
    std::string key;
    Value value;
    std::uint64_t size = 0;
  };

  explicit LRUIndex(std::uint64_t capacity) : mCapacity(capacity) {}
  LRUIndex(const LRUIndex&) = delete;
  LRUIndex& operator=(const LRUIndex&) = delete;

  /// Null when the key is absent. Does not count as a use.
  const Entry* Find(std::string_view key) const {
    const auto found = mPositions.find(key);
    return found == mPositions.end() ? nullptr : &*found->second;
  }

  /// False when the key is absent.
  bool MoveToFront(std::string_view key) {
    const auto found = mPositions.find(key);
    if (found == mPositions.end()) return false;
    mEntries.splice(mEntries.begin(), mEntries, found->second);
    return true;
  }

  /// Counts as a use. An empty value when the key is absent.
  Value Get(std::string_view key) { return MoveToFront(key) ? mEntries.front().value : Value(); }

  /// A key that is there already only moves to the front. False when a new entry does not fit.
  bool Add(const std::string& key, Value value, std::uint64_t size) {
    if (MoveToFront(key)) return true;
    if (!HasRoomFor(size)) return false;
    mEntries.push_front({key, std::move(value), size});
    mPositions.emplace(mEntries.front().key, mEntries.begin());
    mUsed += size;
    return true;
  }

  void Remove(std::string_view key) {
    const auto found = mPositions.find(key);
    if (found == mPositions.end()) return;
    const auto entry = found->second;
    mPositions.erase(found);
    mUsed -= entry->size;
    mEntries.erase(entry);
  }

  /// The index must not be empty.
  const Entry& LeastRecentlyUsed() const { return mEntries.back(); }
  bool IsEmpty() const { return mEntries.empty(); }
  std::size_t Count() const { return mEntries.size(); }

  std::uint64_t Capacity() const { return mCapacity; }
  bool HasRoomFor(std::uint64_t size) const { return size <= mCapacity && mUsed <= mCapacity - size; }

  /// Stops at 0, and evicts nothing.
  void AdaptCapacity(std::int64_t delta) {
    const auto change = static_cast<std::uint64_t>(delta);
    mCapacity = delta < 0 && -change > mCapacity ? 0 : mCapacity + change;
  }

 private:
  std::list<Entry> mEntries;  ///< The most recently used first.
  std::unordered_map<std::string_view, typename std::list<Entry>::iterator> mPositions;
  std::uint64_t mCapacity;
  std::uint64_t mUsed = 0;
};

}  // namespace vl
