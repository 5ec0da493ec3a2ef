// The commands' JSON documents: members in the order they were added, the text of a
// document the same from an arena as from the heap, and the arenas opening and closing.
#include "commands/command_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quarnel {
namespace {

std::string Text(CommandJson&& document) {
  const JsonString text = JsonText(std::move(document));
  return {text.begin(), text.end()};
}

struct TextCase {
  const char* name;
  std::function<CommandJson()> make;
  const char* text;
};

// Long enough to be kept outside the string itself, so that it needs memory of its own.
const std::string kLongName = "The Outer Rim Trading Post of the Far Reaches";

const TextCase kTextCases[] = {
    {"members in the order added",
     [] {
       CommandJson object = JsonObject(3);
       object["sector"] = 12;
       object["state"] = "seen";
       object["port"] = nullptr;
       return object;
     },
     R"({"sector":12,"state":"seen","port":null})"},
    {"initializer lists keep their order",
     [] {
       return CommandJson{{"to", 2}, {"from", 1}, {"hops", 1}};
     },
     R"({"to":2,"from":1,"hops":1})"},
    {"nested objects, arrays and a long string",
     [] {
       CommandJson array = JsonArray(2);
       CommandJson port = JsonObject(2);
       port["name"] = kLongName;
       port["class"] = 3;
       array.push_back(std::move(port));
       array.push_back(CommandJson{{"warps", {4000, 1, 7}}});
       return array;
     },
     R"([{"name":"The Outer Rim Trading Post of the Far Reaches","class":3},)"
     R"({"warps":[4000,1,7]}])"},
    {"bytes that are not UTF-8 as U+FFFD",
     [] {
       return CommandJson{{"log", "a\xFF.log"}};
     },
     "{\"log\":\"a\xEF\xBF\xBD.log\"}"},
    {"empty object and array with room",
     [] {
       return CommandJson{JsonObject(4), JsonArray(7)};
     },
     "[{},[]]"},
};

TEST(CommandJsonTest, TheSameTextFromTheHeapAndFromAnArena) {
  for (const TextCase& c : kTextCases) {
    EXPECT_EQ(Text(c.make()), std::string(c.text) + "\n") << c.name << ", from the heap";
    const JsonArena arena;
    EXPECT_EQ(Text(c.make()), std::string(c.text) + "\n") << c.name << ", from an arena";
  }
}

TEST(CommandJsonTest, ArenasOpenAndCloseInnermostFirst) {
  std::pmr::memory_resource* const heap = std::pmr::new_delete_resource();
  EXPECT_FALSE(JsonArena::IsOpen());
  EXPECT_EQ(&JsonArena::Memory(), heap);
  {
    const JsonArena outer;
    std::pmr::memory_resource* const outer_memory = &JsonArena::Memory();
    EXPECT_TRUE(JsonArena::IsOpen());
    EXPECT_NE(outer_memory, heap);
    {
      const JsonArena inner;
      EXPECT_NE(&JsonArena::Memory(), outer_memory);
      EXPECT_NE(&JsonArena::Memory(), heap);
    }
    EXPECT_EQ(&JsonArena::Memory(), outer_memory);
  }
  EXPECT_FALSE(JsonArena::IsOpen());
  EXPECT_EQ(&JsonArena::Memory(), heap);
}

}  // namespace
}  // namespace quarnel
