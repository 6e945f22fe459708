/*
 * Gathers the recipe lists, renders the chosen ones on several threads and stores the results as
 * WAV files with a JSON index. Generate returns sounds in recipe order, whichever thread made
 * them, and Write takes that list as it is. A failed write stops at once, leaving the clips
 * already written and not touching sounds.json.
 */
#include "Catalogue.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/WavWriter.h"

namespace sfxgen {

std::vector<Recipe> AllRecipes() {
  std::vector<Recipe> all;
  for (auto part : {EngineRecipes, VehicleRecipes, ImpactRecipes, InterfaceRecipes, EventRecipes})
    for (auto& r : part()) all.push_back(std::move(r));
  return all;
}

std::vector<Sound> Catalogue::Generate(const std::string& only, int threads) {
  std::vector<Recipe> recipes;
  // rfind from position 0 can match only at the start, so "pin" picks both pin and pin_clink.
  for (auto& r : AllRecipes())
    if (r.name.rfind(only, 0) == 0) recipes.push_back(std::move(r));
  std::vector<Sound> sounds(recipes.size());
  // Each next++ hands out a different index and the vector is already full size, so threads fill
  // separate elements without a lock.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < recipes.size(); i = next++) {
      sounds[i] = recipes[i].make();
      sounds[i].name = recipes[i].name;
    }
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works too: 2 threads start one helper, and 0 or less
  // still renders everything.
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  return sounds;
}

namespace {
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
}  // namespace

bool Catalogue::Write(const std::vector<Sound>& sounds, const std::string& folder, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = folder + ": cannot create the folder: " + ec.message();
    return false;
  }
  std::string json = "{ \"sounds\": [\n";
  for (size_t i = 0; i < sounds.size(); ++i) {
    const Sound& s = sounds[i];
    const std::string path = folder + "/" + s.name + ".wav";
    // Dividing by the channels turns samples into frames, so channels must not be 0.
    if (!engine::WavWriter::WriteFile(path, s.samples.data(), s.samples.size() / s.channels, s.channels, kRate,
                                      engine::WavWriter::Format::Pcm16, error))
      return false;
    char line[512];
    std::snprintf(line, sizeof line,
                  "  { \"name\": %s, \"seconds\": %.4f, \"loop\": %s, \"channels\": %d, \"baseRpm\": %g, \"description\": %s }%s\n",
                  JsonString(s.name).c_str(), s.seconds(), s.loop ? "true" : "false", s.channels, s.baseRpm,
                  JsonString(s.description).c_str(), i + 1 < sounds.size() ? "," : "");
    json += line;
  }
  json += "] }\n";
  // Written last and through a temporary file: the build takes sounds.json as the sign that every clip
  // is there.
  const std::string tmp = folder + "/sounds.json.tmp";
  {
    // The inner block closes the stream, flushing the file before the rename.
    std::ofstream out(tmp, std::ios::binary);
    out << json;
    if (!out) {
      error = tmp + ": cannot write the catalogue";
      return false;
    }
  }
  std::filesystem::rename(tmp, folder + "/sounds.json", ec);
  if (ec) {
    error = folder + "/sounds.json: cannot write the catalogue: " + ec.message();
    return false;
  }
  return true;
}

}  // namespace sfxgen
