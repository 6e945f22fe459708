// carmesh: generates a car's meshes (.glb) and layout file from its parametric description.
//
//   carmesh cars/hatchback.json --out build/release/generated-assets [--preview hatchback.png]
//
// Writes OUT/meshes/cars/NAME.glb and OUT/meshes/cars/NAME.layout.json (NAME: the description's name,
// by default its file stem); a description with "kind": "bike" or "trailer" goes to meshes/bikes or
// meshes/trailers instead. Exit status 1 with a message naming the file and field on bad input.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include <CLI/CLI.hpp>

#include "carmesh/BikeDescription.h"
#include "carmesh/BikeGenerator.h"
#include "carmesh/CarDescription.h"
#include "carmesh/CarGenerator.h"
#include "carmesh/GlbFile.h"
#include "carmesh/LayoutFile.h"
#include "carmesh/PreviewRenderer.h"
#include "carmesh/TrailerDescription.h"
#include "carmesh/TrailerGenerator.h"
#include "carmesh/DescriptionError.h"

#include <fstream>
#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  CLI::App app{"Generates car meshes (.glb) and layout files from parametric descriptions"};
  std::string input, outDir, preview;
  carmesh::PreviewOptions previewOptions;
  app.add_option("description", input, "car description (JSON)")->required();
  app.add_option("--out", outDir, "generated asset folder (files go to meshes/cars/ below it)")->required();
  app.add_option("--preview", preview, "also write a PNG with side, front, top and three-quarter views");
  app.add_flag("--wireframe", previewOptions.wireframe, "draw triangle edges in the preview");
  app.add_flag("--no-parts", previewOptions.hideParts, "leave doors, lids and bumpers out of the preview");
  CLI11_PARSE(app, argc, argv);

  try {
    auto start = std::chrono::steady_clock::now();
    // The description's "kind" picks the generator and the folder: meshes/cars, meshes/bikes, meshes/trailers.
    std::string kind = "car";
    {
      std::ifstream in(input, std::ios::binary);
      if (!in) throw carmesh::DescriptionError(input, "", "cannot open the file");
      nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (j.is_object() && j.contains("kind") && j["kind"].is_string()) kind = j["kind"].get<std::string>();
    }
    carmesh::CarModel car;
    std::string name;
    if (kind == "bike") {
      carmesh::BikeDescription desc = carmesh::BikeDescription::Load(input);
      car = carmesh::BikeGenerator::Generate(desc);
      name = desc.name;
    } else if (kind == "trailer") {
      carmesh::TrailerDescription desc = carmesh::TrailerDescription::Load(input);
      car = carmesh::TrailerGenerator::Generate(desc);
      name = desc.name;
    } else if (kind == "car") {
      carmesh::CarDescription desc = carmesh::CarDescription::Load(input);
      car = carmesh::CarGenerator::Generate(desc);
      name = desc.name;
    } else {
      throw carmesh::DescriptionError(input, "kind", "must be one of car, bike, trailer (got \"" + kind + "\")");
    }
    const std::string folder = car.kind + "s";
    const std::string asset = "meshes/" + folder + "/" + name + ".glb";
    const std::filesystem::path dir = std::filesystem::path(outDir) / "meshes" / folder;
    carmesh::GlbFile::Write(car, dir / (name + ".glb"));
    carmesh::LayoutFile::Write(car, asset, dir / (name + ".layout.json"));
    if (!preview.empty()) carmesh::PreviewRenderer::Render(car, preview, previewOptions);
    size_t total = 0;
    for (const auto& m : car.meshes) total += m.mesh.vertexCount();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("carmesh: %s: %zu meshes, body %zu vertices, %zu in all (%.0f ms)\n", name.c_str(), car.meshes.size(),
                car.Find("Body")->mesh.vertexCount(), total, ms);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "carmesh: error: %s\n", e.what());
    return 1;
  }
  return 0;
}
