// carrig: turns a vehicle's mesh layout (written by carmesh) into its body template: the object tree
// with its meshes, rigid body, collision hull, wheel colliders and wheels, the steering wheel, the
// first-person anchor and the engine part. The car templates in assets/prefabs/cars/ instance it and
// add the tuning (engine, gearbox, steering, tyres), so geometry and tuning each live in one place.
//
//   carrig --layout hatchback.layout.json --name Hatchback --out prefabs/cars/body/hatchback.json
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

#include "Rig.h"

using namespace carrig;

namespace {
struct Args {
  std::string layout, out, name;
};
}  // namespace


int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string k = argv[i];
    if (k == "--layout") a.layout = argv[i + 1];
    else if (k == "--out") a.out = argv[i + 1];
    else if (k == "--name") a.name = argv[i + 1];
    else Fail("unknown option " + k);
  }
  if (a.layout.empty() || a.out.empty() || a.name.empty()) Fail("usage: carrig --layout FILE --name NAME --out FILE");

  json L;
  try {
    std::ifstream in(a.layout);
    if (!in) Fail(a.layout + ": cannot be read");
    L = json::parse(in);
  } catch (const json::exception& e) {
    Fail(a.layout + ": " + e.what());
  }
  Rig rig;
  rig.layout = L;
  rig.where = a.layout;
  rig.root = a.name;
  rig.mesh = rig.Need(L, "mesh").get<std::string>();
  for (const auto& m : rig.Need(L, "meshes")) rig.meshes[m.at("name").get<std::string>()] = m;
  // The layout's kind picks the tree; damage and effects are shared, with what differs in the options.
  std::string kind = L.value("kind", "car");
  RigOptions options;
  json car;
  if (kind == "bike") car = BuildBike(rig, options);
  else if (kind == "trailer") car = BuildTrailer(rig, options);
  else if (kind == "car") car = BuildBody(rig);
  else Fail(a.layout + ": kind \"" + kind + "\" is not car, bike or trailer");
  AddDamage(rig, car, options);
  AddEffects(rig, car, options);

  json file = {{"objects", json::array({car})}};
  std::ofstream out(a.out);
  if (!out) Fail(a.out + ": cannot be written");
  out << file.dump(1) << "\n";
  return out ? 0 : 2;
}
