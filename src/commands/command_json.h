// The commands' JSON documents: `CommandJson`, nlohmann's json with two choices of its own,
// and the text of a document.
//
// Its objects keep their members in the order they were added, which is the order the
// fields are documented in. And its memory comes from the command's JsonArena while one is
// open. A listing of the map is 4000 objects of small objects, strings and arrays, made,
// written once and dropped; from the heap, making them, taking them apart and freeing
// them costs many times the writing. From the arena, each allocation is a pointer bumped
// in a large block, nothing is given back one by one, and a written document is left in
// the arena untouched until the arena lets all its blocks go at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quarnel {

// Open for the run of a command: every CommandJson made while an arena is open takes its
// memory from the innermost one, and must be gone before that arena closes. Without an
// open arena, documents live on the heap like any other value. One thread only.
class JsonArena {
 public:
  JsonArena();
  ~JsonArena();
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;

  // The innermost open arena's memory, or the heap's.
  static std::pmr::memory_resource& Memory();
  // Whether an arena is open.
  static bool IsOpen();

 private:
  std::pmr::monotonic_buffer_resource memory_;
  std::pmr::memory_resource* outer_;
};

// What the documents' objects, arrays and strings are allocated with. nlohmann's json makes
// its allocators where it needs them, so this one holds nothing and asks JsonArena.
template <class T>
struct JsonAllocator {
  using value_type = T;

  JsonAllocator() = default;
  template <class U>
  JsonAllocator(const JsonAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) {
    return static_cast<T*>(JsonArena::Memory().allocate(count * sizeof(T), alignof(T)));
  }
  void deallocate(T* p, std::size_t count) noexcept {
    JsonArena::Memory().deallocate(p, count * sizeof(T), alignof(T));
  }
  friend bool operator==(JsonAllocator /*a*/, JsonAllocator /*b*/) { return true; }
};

// The documents' strings, keys and the text of a document.
using JsonString = std::basic_string<char, std::char_traits<char>, JsonAllocator<char>>;

using CommandJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, JsonString, bool,
                                         std::int64_t, std::uint64_t, double, JsonAllocator>;

// An empty object with room for `members` members, and an empty array with room for
// `elements` elements. Filled one by one they never grow, so no outgrown copy of what they
// hold is left behind in the arena. An object that outgrows its room copies its members
// whole (the library's members cannot be moved), so one that will hold a large member
// is made with room for all of them.
CommandJson JsonObject(std::size_t members);
CommandJson JsonArray(std::size_t elements);

// The document as one compact line ending with a line feed, bytes that are not UTF-8 (a
// log's name, say) written as U+FFFD. The document is used up: with an arena open it is
// left in the arena's memory instead of being taken apart value by value.
JsonString JsonText(CommandJson&& document);

}  // namespace quarnel
