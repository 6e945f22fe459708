// Car descriptions: a broken file is refused with a message naming the file and the field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "carmesh/CarDescription.h"
#include "carmesh/DescriptionError.h"

namespace {

// Parses the file afresh on each call, so one case's edit cannot leak into the next. The file must
// itself be valid, or the cases would report its fault instead of their own.
nlohmann::json Hatchback() {
  std::ifstream in(std::string(CARMESH_CARS_DIR) + "/hatchback.json");
  return nlohmann::json::parse(in);
}

struct BadCase {
  const char* what;
  std::function<void(nlohmann::json&)> edit;
  // Full dotted path, compared for equality: "wheels.radius", not just "radius".
  const char* field;
  const char* message;  // part of the message
};

TEST(CarDescription, MalformedFieldsNameFileAndField) {
  const std::vector<BadCase> cases = {
      {"missing", [](auto& j) { j["wheels"].erase("radius"); }, "wheels.radius", "missing"},
      {"wrong type", [](auto& j) { j["length"] = "long"; }, "length", "expected a number"},
      {"out of range", [](auto& j) { j["wheels"]["radius"] = 5; }, "wheels.radius", "between"},
      {"misspelt", [](auto& j) { j["wheelz"] = j["wheels"]; }, "wheelz", "did you mean \"wheels\""},
      {"bad choice", [](auto& j) { j["boot"]["shape"] = "van"; }, "boot.shape", "one of"},
      {"bad colour", [](auto& j) { j["colors"]["paint"] = "#12345"; }, "colors.paint", "#rrggbb"},
      {"doors", [](auto& j) { j["doors"] = 3; }, "doors", "2 or 4"},
      {"inconsistent", [](auto& j) { j["wheelbase"] = 3.3; }, "wheelbase", "behind the rear axle"},
      {"roof", [](auto& j) { j["cabin"]["roofEnd"] = 1.9; }, "cabin.roofEnd", "at least 0.3 m long"},
      {"not an object", [](auto& j) { j["lamps"]["head"] = 3; }, "lamps.head", "expected an object"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json j = Hatchback();
    c.edit(j);
    try {
      carmesh::CarDescription::Parse(j.dump(), "cars/broken.json");
      // Non-fatal, so the remaining cases still run when one is wrongly accepted.
      ADD_FAILURE() << "accepted";
    } catch (const carmesh::DescriptionError& e) {
      EXPECT_EQ(e.field(), c.field);
      EXPECT_EQ(e.file(), "cars/broken.json");
      std::string msg = e.what();
      // rfind from position 0 can only match at the very start, so 0 means the message begins
      // with, for example, "cars/broken.json: wheels.radius: ".
      EXPECT_EQ(msg.rfind(std::string("cars/broken.json: ") + c.field + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
    }
  }
}

TEST(CarDescription, BrokenOrMissingFileIsNamed) {
  try {
    // The text stops after a comma, so it fails as JSON and there is no field to name.
    carmesh::CarDescription::Parse("{ \"mass\": 1000, ", "cars/cut.json");
    FAIL();
  } catch (const carmesh::DescriptionError& e) {
    EXPECT_NE(std::string(e.what()).find("cars/cut.json: not valid JSON"), std::string::npos) << e.what();
  }
  try {
    carmesh::CarDescription::Load("/nonexistent/car.json");
    FAIL();
  } catch (const carmesh::DescriptionError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/car.json"), std::string::npos) << e.what();
  }
}

TEST(CarDescription, ReadsColoursAsLinearAndDerivesDefaults) {
  carmesh::CarDescription d = carmesh::CarDescription::Parse(Hatchback().dump(), "cars/hatchback.json");
  EXPECT_EQ(d.name, "hatchback");
  // #2f7fd6: sRGB 0x7f = 0.498 → linear 0.212.
  EXPECT_NEAR(d.colors.paint.y, 0.212f, 0.002f);
  // The paint is written with six digits and no alpha, which must come out as fully opaque.
  EXPECT_FLOAT_EQ(d.colors.paint.w, 1.f);
  // 0x58 is 88, so alpha is 88 / 255 = 0.345. Converting it from sRGB like the colour channels
  // would give about 0.098.
  EXPECT_NEAR(d.colors.glass.w, 0x58 / 255.f, 1e-6f);  // alpha written in the file stays as it is
  // The tail height derived for this car lies 2 cm below the boot height.
  EXPECT_FLOAT_EQ(d.boot.tailHeight, d.boot.height - 0.02f);
}

}  // namespace
