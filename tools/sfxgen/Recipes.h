#pragma once
// Every sound the game needs, as recipes that synthesise one clip each. Recipes are independent and
// deterministic (each seeds its own random source from its name), so they can run on any thread in
// any order and give the same bytes.

#include <functional>
#include <string>
#include <vector>

#include "Sound.h"

namespace sfxgen {

struct Recipe {
  std::string name;
  std::function<Sound()> make;
};

std::vector<Recipe> EngineRecipes();     // EngineSounds.cpp
std::vector<Recipe> VehicleRecipes();    // VehicleSounds.cpp: turbo, boost, backfire, tyres, wind
std::vector<Recipe> ImpactRecipes();     // ImpactSounds.cpp: impacts, crashes, scrape, glass
std::vector<Recipe> InterfaceRecipes();  // InterfaceSounds.cpp: click, jingles, reward, fanfare, ticks, music
std::vector<Recipe> EventRecipes();      // EventSounds.cpp: bomb, pin, clink, beam, rock, gems

/// All of the above, in catalogue order.
std::vector<Recipe> AllRecipes();

}  // namespace sfxgen
