// What a route meets in a map of the later game: the hazards of the sectors it enters, as
// their last displays showed them, and the steps known only from a course plot.
#pragma once

#include <span>
#include <vector>

#include "database/sector_view.h"
#include "map/routes.h"

namespace quarnel {

// The sector's last display showed fighters that are not the player's, mines, or NavHaz
// above 0. A classic sector shows none.
bool IsHazard(const SectorView& sector);

// Adds every hazardous sector of the views (sector n at n - 1) to `set`, but `keep`: the
// ends of a route are entered whatever they hold.
void AddHazards(SectorSet& set, std::span<const SectorView> sectors, std::span<const int> keep);

// For each step of the route, whether the known warps hold it only as a course plot's.
std::vector<bool> PlotOnlySteps(const KnownWarps& known, const Route& route);

}  // namespace quarnel
