// The effects of the rig: the car's sounds (engine, turbo, boost, exhaust one-shots, tyres, scrapes),
// its particles and skid marks (exhaust, back-fire, boost flames, sparks, debris, engine smoke), and its
// lamps (breakable lenses that light up, headlight beams, brake and reversing glows). The values here are
// the defaults of every car; each car template tunes its own (engine loop, pitch range, volumes, which
// exhausts it has) as overrides.
#include "Rig.h"

#include <algorithm>

namespace carrig {

namespace {

json Sound(const std::string& name, const json& position, json fields) {
  json source = {{"type", "AudioSource"}, {"spatialBlend", 1}, {"minDistance", 5}, {"maxDistance", 300}, {"dopplerLevel", 0.6}};
  for (auto it = fields.begin(); it != fields.end(); ++it) source[it.key()] = it.value();
  return {{"name", name}, {"position", position}, {"components", json::array({source})}};
}

json Particles(const std::string& name, const json& position, const json& rotation, json fields, bool active = true) {
  json ps = {{"type", "ParticleSystem"}, {"simulationSpace", "World"}, {"playOnAwake", false}, {"looping", false},
             {"emissionRate", 0}};
  for (auto it = fields.begin(); it != fields.end(); ++it) ps[it.key()] = it.value();
  json node = {{"name", name}, {"position", position}, {"rotation", rotation}, {"components", json::array({ps})}};
  if (!active) node["active"] = false;
  return node;
}

const json kBack = json::array({0, 180, 0});  // a cone along −z: out of the tail pipe
const json kUp = json::array({-90, 0, 0});    // a cone along +y

// Impact rules, first match wins: metal on metal for other vehicles, heavy crashes, light knocks.
// A rule's finite upper bound is also its volume divider, so each band ramps up to full volume.
json ImpactRules() {
  auto rule = [](const char* clip, json mask, double lo, json hi) {
    return json{{"AudioClip", std::string("sounds/") + clip + ".wav"}, {"CollisionMask", mask},
                {"MinMagnitudeCollision", lo}, {"MaxMagnitudeCollision", hi}};
  };
  json metal = json::array({"Vehicle", "Trailer", "Debris"});
  return json::array({rule("crash_metal_1", metal, 12, "Infinity"), rule("crash_metal_2", metal, 6, 12),
                      rule("impact_heavy_1", "Everything", 14, "Infinity"), rule("impact_heavy_2", "Everything", 8, 14),
                      rule("impact_light_2", "Everything", 4, 8), rule("impact_light_1", "Everything", 0, 4)});
}

}  // namespace

void AddEffects(const Rig& r, json& car, const RigOptions& options) {
  const json& L = r.layout;
  const std::string& root = r.root;
  const json& bounds = r.Need(L, "bounds");
  const double minZ = bounds.at("min").at(2).get<double>(), maxZ = bounds.at("max").at(2).get<double>();
  const double halfWidth = bounds.at("max").at(0).get<double>();
  const json& wheels = r.Need(L, "wheels");
  const double radius = wheels.at("radius").get<double>(), tyreWidth = wheels.at("width").get<double>();
  const double engineZ = maxZ * 0.55;
  const json enginePos = json::array({0, radius + 0.25, engineZ});

  // Where the bonnet is: its rear edge (the hood's pivot) and half-way to the nose.
  double hoodY = radius + 0.6, hoodZ = engineZ;
  if (r.meshes.count("Hood")) {
    const json& pivot = r.MeshOf("Hood").at("pivot");
    hoodY = pivot.at(1).get<double>();
    hoodZ = (pivot.at(2).get<double>() + maxZ) * 0.5;
  }
  const json smokePos = options.smokeAt.is_array() ? options.smokeAt : json::array({0, hoodY - 0.08, hoodZ});
  const double pipeY = radius * 0.75, pipeZ = minZ + 0.05, pipeX = std::min(0.45, halfWidth - 0.35);
  json pipeR = json::array({pipeX, pipeY, pipeZ}), pipeL = json::array({-pipeX, pipeY, pipeZ});
  json rear = json::array({0, pipeY, pipeZ});
  if (!options.exhausts.empty()) {
    // An exhaust on one side only (a bike's): the other side's effects mirror it, and its template
    // switches them off.
    pipeR = options.exhausts[0];
    pipeL = options.exhausts.size() > 1 ? options.exhausts[1]
                                        : json::array({-pipeR[0].get<double>(), pipeR[1], pipeR[2]});
    rear = pipeR;
  }

  json fx = json::array();
  auto fxRef = [&](const std::string& name) { return Ref(root + "/Effects/" + name); };
  // ---- sounds ----
  if (options.engine) {
  fx.push_back(Sound("EngineSound", enginePos,
                     {{"clip", "sounds/engine_hatchback.wav"}, {"loop", true}, {"playOnAwake", true}, {"volume", 0.8},
                      {"minDistance", 7}}));
  fx.push_back(Sound("TurboSound", enginePos, {{"clip", "sounds/turbo_whistle.wav"}, {"loop", true}, {"playOnAwake", true}, {"volume", 0}}));
  fx.push_back(Sound("BoostSound", rear, {{"clip", "sounds/boost_loop.wav"}, {"loop", true}, {"playOnAwake", false}, {"volume", 0.8}}));
  fx.push_back(Sound("ExhaustSound", rear, {{"playOnAwake", false}, {"volume", 1}, {"minDistance", 7}}));
  }
  fx.push_back(Sound("TyreSound", json::array({0, 0.2, 0}), {{"loop", true}, {"playOnAwake", false}, {"volume", 0}}));
  fx.push_back(Sound("ScrapeSound", json::array({0, 0.5, 0}),
                     {{"clip", "sounds/scrape_loop.wav"}, {"loop", true}, {"playOnAwake", false}, {"volume", 0}}));

  // ---- skid mark: a ribbon lying flat on the road (its z points up) ----
  fx.push_back({{"name", "SkidMark"},
                {"rotation", kUp},
                {"components", json::array({{{"type", "TrailRenderer"},
                                             {"materials", json::array({"materials/SkidMark.json"})},
                                             {"castShadows", false},
                                             {"receiveShadows", false},
                                             {"alignment", "Local"},
                                             {"time", 20},
                                             {"startWidth", tyreWidth * 0.9},
                                             {"endWidth", tyreWidth * 0.9},
                                             {"startColor", json::array({0.05, 0.05, 0.05, 0.6})},
                                             {"endColor", json::array({0.05, 0.05, 0.05, 0})},
                                             {"minVertexDistance", 0.2}}})}});

  // ---- exhaust, back-fire and boost at both tail pipes (a car with one pipe lists only the right) ----
  const json puff = {{"startLifetime", 1.4}, {"startSpeed", 1.2}, {"startSize", 0.12}, {"endSizeMultiplier", 7},
                     {"sizeRandomness", 0.3}, {"startColor", json::array({0.55, 0.55, 0.55, 0.18})}, {"shapeAngle", 12},
                     {"shapeRadius", 0.03}, {"gravityModifier", -0.03}, {"drag", 1.5}, {"maxParticles", 200},
                     {"material", "materials/Particle.json"}};
  const json flash = {{"startLifetime", 0.14}, {"startSpeed", 3}, {"startSize", 0.55}, {"endSizeMultiplier", 0.4},
                      {"startColor", json::array({1.0, 0.55, 0.15, 1})}, {"shapeAngle", 8}, {"shapeRadius", 0.02},
                      {"maxParticles", 20}, {"material", "materials/Flame.json"}};
  const json flame = {{"startLifetime", 0.16}, {"startSpeed", 7}, {"startSize", 0.28}, {"endSizeMultiplier", 0.3},
                      {"sizeRandomness", 0.3}, {"startColor", json::array({0.5, 0.65, 1.0, 0.9})}, {"shapeAngle", 5},
                      {"shapeRadius", 0.02}, {"maxParticles", 60}, {"material", "materials/Flame.json"}};
  const json embers = {{"startLifetime", 0.35}, {"startSpeed", 5}, {"startSize", 0.05}, {"sizeRandomness", 0.5}, {"velocityStretch", 0.03},
                       {"startColor", json::array({1.0, 0.6, 0.2, 1})}, {"shapeAngle", 25}, {"gravityModifier", 0.6},
                       {"maxParticles", 60}, {"material", "materials/Spark.json"}};
  for (const auto& [side, pos] : {std::pair{"R", pipeR}, std::pair{"L", pipeL}}) {
    if (!options.engine) break;
    fx.push_back(Particles(std::string("Exhaust_") + side, pos, kBack, puff));
    fx.push_back(Particles(std::string("BackFireEmbers_") + side, pos, kBack, embers));
    json bang = flash;
    bang["subEmitters"] = json::array({{{"system", fxRef(std::string("BackFireEmbers_") + side)}, {"count", 7}}});
    fx.push_back(Particles(std::string("BackFire_") + side, pos, kBack, bang));
    fx.push_back(Particles(std::string("Boost_") + side, pos, kBack, flame));
  }

  // ---- collision particles: a flash that throws a shower of sparks off hard things, a puff of dirt
  // with a few chunks off soft ones (the car emits one particle per contact point; the sub-emitters
  // make each of those a burst) ----
  fx.push_back(Particles("SparkShower", json::array({0, 0.5, 0}), kUp,
                         {{"startLifetime", 0.7}, {"startSpeed", 6.5}, {"startSize", 0.045}, {"sizeRandomness", 0.5},
                          {"velocityStretch", 0.05}, {"endSizeMultiplier", 0.5}, {"startColor", json::array({1.0, 0.72, 0.28, 1})},
                          {"shape", "Cone"},
                          {"shapeAngle", 42}, {"shapeRadius", 0.05}, {"gravityModifier", 1.2}, {"drag", 0.5},
                          {"maxParticles", 600}, {"material", "materials/Spark.json"}}));
  fx.push_back(Particles("Sparks", json::array({0, 0.5, 0}), kUp,
                         {{"startLifetime", 0.09}, {"startSpeed", 0}, {"startSize", 0.6}, {"endSizeMultiplier", 0.3},
                          {"startColor", json::array({1.0, 0.88, 0.6, 1})}, {"shape", "Point"}, {"maxParticles", 40},
                          {"material", "materials/Spark.json"},
                          {"subEmitters", json::array({{{"system", fxRef("SparkShower")}, {"count", 30}}})}}));
  fx.push_back(Particles("ScrapeSparks", json::array({0, 0.5, 0}), kUp,
                         {{"startLifetime", 0.02}, {"startSpeed", 0}, {"startSize", 0.01}, {"shape", "Point"},
                          {"startColor", json::array({1, 1, 1, 0})}, {"maxParticles", 40}, {"material", "materials/Spark.json"},
                          {"subEmitters", json::array({{{"system", fxRef("SparkShower")}, {"count", 8}}})}}));
  fx.push_back(Particles("DebrisChunks", json::array({0, 0.5, 0}), kUp,
                         {{"startLifetime", 0.9}, {"startSpeed", 3}, {"startSize", 0.06}, {"sizeRandomness", 0.5},
                          {"startColor", json::array({0.25, 0.22, 0.18, 1})}, {"shape", "Cone"}, {"shapeAngle", 60},
                          {"gravityModifier", 1}, {"fadeOut", false}, {"maxParticles", 200}, {"material", "materials/Particle.json"}}));
  fx.push_back(Particles("Debris", json::array({0, 0.5, 0}), kUp,
                         {{"startLifetime", 1.6}, {"startSpeed", 1.5}, {"startSize", 0.4}, {"endSizeMultiplier", 3},
                          {"sizeRandomness", 0.4}, {"startColor", json::array({0.5, 0.45, 0.38, 0.45})}, {"shape", "Sphere"},
                          {"shapeRadius", 0.2}, {"gravityModifier", 0.05}, {"drag", 1.2}, {"maxParticles", 100},
                          {"material", "materials/Particle.json"},
                          {"subEmitters", json::array({{{"system", fxRef("DebrisChunks")}, {"count", 5}}})}}));

  // ---- engine smoke at three damage levels, out of the bonnet ----
  auto smoke = [&](const char* name, double rate, double life, double size, json colour) {
    return Particles(name, smokePos, kUp,
                     {{"playOnAwake", true}, {"looping", true}, {"emissionRate", rate}, {"startLifetime", life},
                      {"startSpeed", 1.1}, {"startSize", size}, {"endSizeMultiplier", 5}, {"sizeRandomness", 0.3},
                      {"startColor", colour}, {"shape", "Box"}, {"shapeBoxSize", json::array({0.6, 0.4, 0.05})},
                      {"gravityModifier", -0.04}, {"drag", 0.6}, {"maxParticles", 200}, {"material", "materials/Particle.json"}});
  };
  if (options.engine) {
    fx.push_back(smoke("EngineSmoke75", 6, 2.0, 0.25, json::array({0.9, 0.9, 0.9, 0.22})));
    fx.push_back(smoke("EngineSmoke50", 14, 3.0, 0.4, json::array({0.55, 0.55, 0.55, 0.4})));
    fx.push_back(smoke("EngineSmoke25", 12, 3.5, 0.5, json::array({0.08, 0.08, 0.08, 0.42})));
  }

  json sfx = {{"type", "CarSFX"},
              {"WheelsEffectSourceRef", fxRef("TyreSound")},
              {"MinTimeBetweenCollisions", 0.1},
              {"DefaultMagnitudeDivider", 20},
              {"DefaultCollisionClip", "sounds/impact_light_3.wav"},
              {"CollisionEvents", ImpactRules()},
              {"FrictionEffectSourceRef", fxRef("ScrapeSound")},
              {"PlayFrictionTime", 0.5},
              {"DefaultFrictionClip", "sounds/scrape_loop.wav"},
              {"EngineSource", fxRef("EngineSound")},
              // The hatchback's loop (base 3000 rpm) over its 800..6800 rpm; each car template sets its own.
              {"MinEnginePitch", 0.2667},
              {"MaxEnginePitch", 2.2667},
              {"TurboSource", fxRef("TurboSound")},
              {"TurboBlowOffClip", "sounds/turbo_blowoff.wav"},
              {"MaxBlowOffVolume", 0.6},
              {"MinTimeBetweenBlowOffSounds", 1},
              {"MaxTurboVolume", 0.35},
              {"MinTurboPith", 0.6},
              {"MaxTurboPith", 1.4},
              {"BoostSource", fxRef("BoostSound")},
              {"BackFireClips", json::array({"sounds/backfire_1.wav", "sounds/backfire_2.wav", "sounds/backfire_3.wav"})},
              {"OtherEffectsSource", fxRef("ExhaustSound")}};
  json hard = json::array({"Default", "Vehicle", "Building", "Obstacle", "Trailer", "Debris"});
  json vfx = {{"type", "CarVFX"},
              {"MinTimeBetweenCollisions", 0.04},
              {"DefaultCollisionParticles", fxRef("Debris")},
              // Hard hits flash and throw a shower; scraping along (little speed into the surface) sprays a few.
              {"CollisionParticlesList",
               json::array({{{"Particles", fxRef("Sparks")}, {"CollisionLayer", hard}, {"MinMagnitudeCollision", 2.5},
                             {"MaxMagnitudeCollision", "Infinity"}},
                            {{"Particles", fxRef("ScrapeSparks")}, {"CollisionLayer", hard}, {"MinMagnitudeCollision", 0},
                             {"MaxMagnitudeCollision", 2.5}}})},
              {"TrailRef", fxRef("SkidMark")},
              {"ExhaustParticles", json::array({fxRef("Exhaust_R"), fxRef("Exhaust_L")})},
              {"BackFireParticles", json::array({fxRef("BackFire_R"), fxRef("BackFire_L")})},
              {"BoostParticles", json::array({fxRef("Boost_R"), fxRef("Boost_L")})},
              {"EngineHealth75Particles", fxRef("EngineSmoke75")},
              {"EngineHealth50Particles", fxRef("EngineSmoke50")},
              {"EngineHealth25Particles", fxRef("EngineSmoke25")}};
  if (!options.engine) {
    // The plain vehicle kinds: tyres, impacts and scrapes, and the collision particles and skid marks.
    json plainSfx = {{"type", "VehicleSFX"}}, plainVfx = {{"type", "VehicleVFX"}};
    for (const char* k : {"WheelsEffectSourceRef", "MinTimeBetweenCollisions", "DefaultMagnitudeDivider", "DefaultCollisionClip",
                          "CollisionEvents", "FrictionEffectSourceRef", "PlayFrictionTime", "DefaultFrictionClip"})
      plainSfx[k] = sfx[k];
    for (const char* k : {"MinTimeBetweenCollisions", "DefaultCollisionParticles", "CollisionParticlesList", "TrailRef"})
      plainVfx[k] = vfx[k];
    sfx = plainSfx;
    vfx = plainVfx;
  }
  car["children"].push_back({{"name", "Effects"}, {"components", json::array({sfx, vfx})}, {"children", fx}});

  // ---- lamps ----
  json* body = FindChild(car, "Body");
  if (!body) Fail(r.where + ": the rig has no Body to put the lamps on");
  for (const auto& lamp : r.Need(L, "lamps")) {
    std::string mesh = lamp.at("mesh").get<std::string>();
    std::string type = lamp.at("type").get<std::string>();
    json* node = FindPath(car, r.NodePath(mesh));
    if (!node) Fail(r.where + ": lamp \"" + mesh + "\" has no object at " + r.NodePath(mesh));
    bool rearLamp = lamp.at("position").at(2).get<double>() < 0;
    json light = {{"type", "LightObject"},
                  {"CarLightType", type},
                  // A hit of v m/s deals a lamp at the nose about 0.6·v × the distance weight: 6 breaks the
                  // front lamps in a 50 km/h wall hit and any lamp a 100 km/h hit reaches.
                  {"Health", 6},
                  {"GlassMaterialIndex", 0},
                  {"BrokenGlassMaterial", "materials/car/lamp_broken.json"},
                  {"DestroyClip", "sounds/glass_break.wav"},
                  {"ShardsParticles", Ref(r.Path(r.NodePath(mesh) + "/Shards"))}};
    json children = json::array();
    children.push_back(Particles("Shards", json::array({0, 0, 0}), json::array({0, 0, 0}),
                                 {{"playOnAwake", true}, {"duration", 1}, {"bursts", json::array({{{"time", 0}, {"count", 14}}})},
                                  {"startLifetime", 1.2}, {"startSpeed", 2.5}, {"startSize", 0.035}, {"sizeRandomness", 0.6},
                                  {"shape", "Sphere"}, {"shapeRadius", 0.06}, {"gravityModifier", 1}, {"maxParticles", 30},
                                  {"startColor", json::array({0.85, 0.88, 0.95, 0.9})}, {"material", "materials/Shard.json"}},
                                 false));
    auto lightChild = [&](json position, json rotation, json fields) {
      json l = {{"type", "Light"}};
      for (auto it = fields.begin(); it != fields.end(); ++it) l[it.key()] = it.value();
      children.push_back({{"name", "Light"}, {"active", false}, {"position", position}, {"rotation", rotation},
                          {"components", json::array({l})}});
      light["LightGO"] = Ref(r.Path(r.NodePath(mesh) + "/Light"));
    };
    if (type == "Main" && !options.engine) {
      // A trailer's "main" lamps are its tail and position lamps: they glow with the car's headlights
      // and light nothing.
      light["OnLightMaterial"] = rearLamp ? "materials/car/lamp_brake_on.json" : "materials/car/lamp_head.json";
    } else if (type == "Main") {
      // Soft switch: the lens keeps its material and glows through the emission colour.
      light["IsSoftSwitch"] = true;
      light["OnLightMaterial"] = "materials/car/lamp_head.json";
      light["Intensity"] = 1.6;
      // The beam meets the road at a grazing angle, so it needs the intensity of a strong lamp.
      lightChild(json::array({0, 0, 0.05}), json::array({3, 0, 0}),
                 {{"lightType", "Spot"}, {"color", json::array({1.0, 0.95, 0.85})}, {"intensity", 8}, {"range", 50},
                  {"spotAngle", 70}, {"innerSpotAngle", 40}});
    } else if (type == "Brake" || type == "Reverse") {
      // A wide spot just outside the lens, aimed back and down: it lights the road behind and leaves the
      // car's own tail alone (a point light behind the car left a hot spot on the bumper).
      const json away = json::array({35, rearLamp ? 180 : 0, 0});
      const json out = json::array({0, 0, rearLamp ? -0.05 : 0.05});
      if (type == "Brake") {
        light["OnLightMaterial"] = "materials/car/lamp_brake_on.json";
        lightChild(out, away, {{"lightType", "Spot"}, {"color", json::array({1.0, 0.08, 0.04})}, {"intensity", 1.6}, {"range", 4.5},
                               {"spotAngle", 120}, {"innerSpotAngle", 60}});
      } else {
        light["OnLightMaterial"] = "materials/car/lamp_reverse_on.json";
        lightChild(out, away, {{"lightType", "Spot"}, {"color", json::array({1.0, 0.97, 0.9})}, {"intensity", 2.2}, {"range", 7},
                               {"spotAngle", 110}, {"innerSpotAngle", 50}});
      }
    } else {
      light["OnLightMaterial"] = "materials/car/lamp_indicator_on.json";
    }
    ComponentOf(*node, "LightObject") = light;
    if (!node->contains("children")) (*node)["children"] = json::array();
    for (auto& c : children) (*node)["children"].push_back(c);
  }
  car["components"].push_back({{"type", "CarLighting"}, {"TurnsSwitchHalfRepeatTime", 0.5}});
}

}  // namespace carrig
