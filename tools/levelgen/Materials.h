#pragma once
// The geometry's material keys and the material files they stand for, by day and by night. A key
// is a sub-mesh (one draw): keys that look the same by day stay apart when the night look differs
// (lit windows, lamp heads), so a night template changes only the material list of its renderers.

#include <string>

namespace levelgen {

/// "materials/district/NAME.json" for the key at that time of day; throws for an unknown key.
std::string MaterialAsset(const std::string& key, bool night);

}  // namespace levelgen
