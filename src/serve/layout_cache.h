// The layout kept between runs of the server, so that a sector stands where it stood
// before a restart: one file per database under $XDG_CACHE_HOME/quarnel/ (else
// ~/.cache/quarnel/), named by a hash of the database's real path. The text:
//
//   quarnel layout 1
//   database /home/player/maps/GAME.DAT
//   1 0.0 -144.5
//   2 36.25 -80
//
// a first line naming the format and its version, the database's real path (to tell two
// paths of one hash apart), then a line per sector: its number and its position in points.
#pragma once

#include <optional>
#include <string>

#include "serve/map_layout.h"

namespace quarnel {

// The cache's folder from the environment's values (XDG_CACHE_HOME, HOME); a relative or
// empty XDG_CACHE_HOME counts as unset. Empty when neither gives one.
std::string LayoutCacheFolder(const char* xdg_cache_home, const char* home);
// The cache file of the database at `real_path` in `folder`.
std::string LayoutCachePath(const std::string& folder, const std::string& real_path);

// The positions the file keeps for the database; nullopt when there is no such file. A
// file of another database, of another format or with bad lines keeps nothing (an empty
// layout, laid out afresh and written over it).
std::optional<Positions> ReadLayoutCache(const std::string& cache_path,
                                         const std::string& real_path);
// Writes the file whole (a temporary renamed over it), making its folder first; a
// RuntimeError when it cannot.
void WriteLayoutCache(const std::string& cache_path, const std::string& real_path,
                      const Positions& positions);

}  // namespace quarnel
