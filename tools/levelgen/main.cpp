// levelgen: the game's places and levels, from short descriptions.
//
//   levelgen --source tools/levelgen --out build/release/generated-assets
//
// Reads SOURCE/districts/*.json and SOURCE/levels/mode*/NN-*.json (format: docs/LEVELS-FORMAT.md) and
// writes, below OUT: the parked cars (prefabs/parked/, from the car meshes carmesh made), each
// district's meshes and day and night templates (meshes/districts/, prefabs/districts/), and the
// gameplay scenes with their level templates. Exit status 1 with a message naming the file and the
// field on a bad description.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "District.h"
#include "Level.h"
#include "ParkedCars.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  CLI::App app{"Generates the game's districts and levels from their descriptions"};
  std::string source, out;
  app.add_option("--source", source, "folder of the descriptions (districts/, levels/)")->required();
  app.add_option("--out", out, "generated asset folder")->required();
  CLI11_PARSE(app, argc, argv);

  try {
    auto start = std::chrono::steady_clock::now();
    levelgen::ParkedCars::Write(out);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(source) / "districts"))
      if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, std::unique_ptr<levelgen::District>> districts;
    for (const fs::path& f : files) {
      auto district = levelgen::District::Load(f.string());
      district->Write(out);
      districts[district->id()] = std::move(district);
    }
    levelgen::WriteGameplayScenes((fs::path(source) / "levels").string(), districts, out);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("levelgen: done (%.0f ms)\n", ms);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
