// The orbit time array and orbit means.
#pragma once

#include <vector>

namespace tnet::modelgen {

// The abscissa of every orbit table: 29 points, 0 and the orbit period set
// directly, the points between them at equal steps.
std::vector<double> orbit_time();

// Mean over the period of the piecewise-linear profile y(t).
double orbit_mean(const std::vector<double>& t, const std::vector<double>& y);

}  // namespace tnet::modelgen
