#include "commands/command_json.h"

#include <new>
#include <utility>

namespace quarnel {

namespace {

// A listing of the whole map takes about 3 MB with its text; the blocks grow from here.
constexpr std::size_t kFirstBlock = 256 * 1024;

std::pmr::memory_resource* open_arena = nullptr;

}  // namespace

JsonArena::JsonArena() : memory_(kFirstBlock), outer_(open_arena) {
  open_arena = &memory_;
}

JsonArena::~JsonArena() {
  open_arena = outer_;
}

std::pmr::memory_resource& JsonArena::Memory() {
  return open_arena != nullptr ? *open_arena : *std::pmr::new_delete_resource();
}

bool JsonArena::IsOpen() {
  return open_arena != nullptr;
}

CommandJson JsonObject(std::size_t members) {
  CommandJson object = CommandJson::object();
  object.get_ref<CommandJson::object_t&>().reserve(members);
  return object;
}

CommandJson JsonArray(std::size_t elements) {
  CommandJson array = CommandJson::array();
  array.get_ref<CommandJson::array_t&>().reserve(elements);
  return array;
}

JsonString JsonText(CommandJson&& document) {
  JsonString text = document.dump(-1, ' ', false, CommandJson::error_handler_t::replace);
  text += '\n';
  if (JsonArena::IsOpen()) {
    // Everything the document holds is in the arena's memory, which goes as a whole: its
    // root moved there and never destroyed takes the rest along, without a walk over every
    // value to take it apart.
    void* place = JsonArena::Memory().allocate(sizeof(CommandJson), alignof(CommandJson));
    new (place) CommandJson(std::move(document));
  }
  return text;
}

}  // namespace quarnel
