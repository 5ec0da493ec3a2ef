// Files for the tests of the database, the shell and the browser: whole files read and
// written in the current directory, and catalogues and database files made byte by byte.
// The tests work in a test::ScratchWorkDir (support/scratch_dir.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "database/map_ref_entry.h"
#include "database/sector_record.h"

namespace quarnel::test {

std::vector<std::uint8_t> ReadBytes(const std::string& name);
void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
bool Exists(const std::string& name);
// Names in the current directory, sorted.
std::vector<std::string> DirectoryNames();

MapRefEntry Entry(const std::string& name, const std::string& description,
                  std::array<std::int16_t, 4> counts = {});
// MapRef.Dat with the entries in slots 1.. and free slots after them.
void WriteCatalogue(const std::vector<MapRefEntry>& entries);
std::vector<MapRefEntry> ReadCatalogue();

// NAME.DAT of 4000 records: blank but for the given sectors (numbered from 1).
std::vector<std::uint8_t> DatabaseFileBytes(const std::map<int, SectorRecord>& sectors = {});
void WriteDatabase(const std::string& file, const std::map<int, SectorRecord>& sectors = {});
SectorRecord ReadSector(const std::string& file, int sector);

SectorRecord Seen(std::uint8_t port_class, const std::string& name);
SectorRecord Complete(std::uint8_t port_class, const std::string& name);

}  // namespace quarnel::test
