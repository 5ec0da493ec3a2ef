#include "database/map_ref_entry.h"

#include "database/database_name.h"
#include "platform/fixed_string.h"
#include "platform/runtime_error.h"
#include "platform/text.h"

namespace quarnel {

namespace {

constexpr std::size_t kInUseAt = 0;
constexpr std::size_t kFileNameAt = 1;
constexpr std::size_t kDescriptionAt = 10;
constexpr std::size_t kReserved1At = 36;
constexpr std::size_t kClassCountsAt = 40;
constexpr std::size_t kReserved2At = 48;

}  // namespace

MapRefBytes EncodeMapRefEntry(const MapRefEntry& entry) {
  MapRefBytes bytes{};
  std::span<std::uint8_t> out(bytes);
  out[kInUseAt] = entry.InUse;
  WriteFixedString(out.subspan(kFileNameAt, kFileNameCapacity + 1), kFileNameCapacity,
                   entry.FileName);
  WriteFixedString(out.subspan(kDescriptionAt, kDescriptionCapacity + 1), kDescriptionCapacity,
                   entry.Description);
  for (std::size_t k = 0; k < entry.Reserved1.size(); ++k)
    out[kReserved1At + k] = entry.Reserved1[k];
  for (std::size_t c = 0; c < entry.ClassCounts.size(); ++c)
    WriteInt16(out, kClassCountsAt + 2 * c, entry.ClassCounts[c]);
  for (std::size_t k = 0; k < entry.Reserved2.size(); ++k)
    out[kReserved2At + k] = entry.Reserved2[k];
  return bytes;
}

MapRefEntry DecodeMapRefEntry(std::span<const std::uint8_t, kMapRefEntrySize> bytes) {
  std::span<const std::uint8_t> in(bytes);
  MapRefEntry entry;
  entry.InUse = in[kInUseAt];
  entry.FileName =
      ReadFixedString(in.subspan(kFileNameAt, kFileNameCapacity + 1), kFileNameCapacity);
  entry.Description =
      ReadFixedString(in.subspan(kDescriptionAt, kDescriptionCapacity + 1), kDescriptionCapacity);
  for (std::size_t k = 0; k < entry.Reserved1.size(); ++k)
    entry.Reserved1[k] = in[kReserved1At + k];
  for (std::size_t c = 0; c < entry.ClassCounts.size(); ++c)
    entry.ClassCounts[c] = ReadInt16(in, kClassCountsAt + 2 * c);
  for (std::size_t k = 0; k < entry.Reserved2.size(); ++k)
    entry.Reserved2[k] = in[kReserved2At + k];
  return entry;
}

std::string DatabaseFileName(const MapRefEntry& entry) {
  std::string name = TrimTrailing(entry.FileName) + ".DAT";
  // Typed names never leave the directory, but a catalogue is a file anyone can hand over.
  // (A blank name of such a file is taken as it stands: its file is ".DAT".)
  if (CheckDatabaseName(entry.FileName) == NameProblem::LeavesDirectory)
    ThrowRuntimeError(kPathNotFound, name);
  return name;
}

}  // namespace quarnel
