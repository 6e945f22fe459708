#pragma once
// A car's parametric description, read from tools/carmesh/cars/NAME.json.
//
// Car space: x right, y up, z forward, origin on the ground under the middle of the car's length.
// Lengths are metres, angles degrees. Positions along the car ("bonnet.length", "cabin.roofEnd",
// "cabin.bPillar", ...) are distances measured backwards from the tip of the nose, because that is how
// a car is drawn and measured. Colours are "#rrggbb" (sRGB) in the file and linear RGBA here (glTF
// vertex colours are linear). docs/ARCHITECTURE.md ("Car meshes") lists every field.

#include <filesystem>
#include <string>

#include <glm/vec4.hpp>

namespace carmesh {

enum class BootShape {
  Hatch,     ///< tailgate hinged at the roof, glass and all (hatchback)
  Notch,     ///< separate boot lid on a deck below the rear window (saloon, muscle car)
  Fastback,  ///< long sloping rear window ending in a short lid near the tail (coupé)
  Bed,       ///< open load bed behind the cab with a tailgate hinged at the bottom (pickup)
};

enum class DriverSide { Left, Right };

struct LampBox {
  float width = 0.3f;         ///< across the car
  float height = 0.1f;        ///< vertical extent
  float centerHeight = 0.7f;  ///< above the ground
  float inset = 0.05f;        ///< from the body's side to the lamp's outer edge (negative wraps further)
};

struct CarDescription {
  std::string name;  ///< file stem unless the file says otherwise
  std::filesystem::path file;

  float mass = 1200;          ///< kg, whole car
  float weightFront = 0.55f;  ///< share of the weight on the front axle
  int doors = 4;              ///< 2 or 4
  DriverSide driverSide = DriverSide::Left;

  float length = 4.2f, width = 1.78f, height = 1.45f;  ///< overall; height is the roof above the ground
  float wheelbase = 2.6f;
  float frontOverhang = 0.85f;  ///< nose tip to the front axle
  float groundClearance = 0.15f;

  struct Wheels {
    float radius = 0.31f, width = 0.2f, track = 1.52f;
    float archRadius = 0.37f;  ///< radius of the cut-out in the body around each wheel
    float rimRadius = 0.62f;   ///< rim radius as a share of the wheel radius
    int spokes = 5;
  } wheels;

  struct Bonnet {
    float length = 1.0f;        ///< nose tip to the base of the windscreen
    float height = 0.95f;       ///< bonnet height at the base of the windscreen
    float noseHeight = 0.75f;   ///< top of the nose where the front face starts
    float bulge = 0.f;          ///< raised centre of the bonnet (power dome), m
    float noseLength = 0.12f;   ///< depth of the rounded front face
    float noseRoundness = 3.f;  ///< 2 = round nose, 6 = flat face with tight edges
  } bonnet;

  struct Cabin {
    float windscreenRake = 60;  ///< windscreen angle from the vertical
    float roofEnd = 3.4f;       ///< nose tip to the rear end of the roof
    float roofCurvature = 0.04f;  ///< how far the roof drops at its front and rear ends, m
    float rearRake = 30;        ///< rear window angle from the vertical
    float bPillar = -1;         ///< nose tip to the B-pillar (rear edge of the front door); <0: derived
    float cPillar = -1;         ///< nose tip to the C-pillar (rear edge of the rear door); <0: derived
    float pillarWidth = 0.08f;
    float shoulder = 0.09f;     ///< window sill inset from the body side, each side
    float tumblehome = 0.16f;   ///< roof narrower than the window sill, each side
    float beltHeight = -1;      ///< window sill height at the B-pillar; <0: bonnet height + 0.03
  } cabin;

  struct Boot {
    BootShape shape = BootShape::Notch;
    float height = 1.0f;          ///< deck (or bed rail) height at the rear
    float tailHeight = -1;        ///< top of the tail face; <0: boot height − 0.02
    float tailLength = 0.1f;      ///< depth of the rounded tail face
    float tailRoundness = 3.f;
    float bedStart = -1;          ///< bed only: nose tip to the bed's front wall
    float bedFloor = 0.8f;        ///< bed only: bed floor height above the ground
  } boot;

  struct Body {
    float flankBulge = 0.02f;  ///< sideways bulge of the lower flank, m
    float haunch = 0.f;        ///< extra half-width over the rear wheels (share of the half-width)
    float frontFlare = 0.f;    ///< extra half-width over the front wheels
    float waist = 0.f;         ///< narrowing between the axles (coke-bottle)
    float noseWidth = 0.86f;   ///< half-width at the front face, share of the half-width
    float tailWidth = 0.9f;
    bool sillTrim = false;     ///< black strip along the bottom of the sides
    bool stripes = false;      ///< twin black stripes over bonnet, roof and boot
    std::string windowSurround = "trim";  ///< material of the window seals: trim or chrome
    std::string grille = "trim";          ///< material of the grille: trim or chrome
  } body;

  struct Bumpers {
    float depth = 0.07f;        ///< how far they stand out of the body
    float height = 0.16f;
    float centerHeight = 0.4f;  ///< above the ground
    std::string material = "trim";  ///< trim, paint or chrome
  } bumpers;

  struct Lamps {
    LampBox head{0.3f, 0.11f, 0.72f, 0.04f};
    LampBox tail{0.26f, 0.12f, 0.86f, 0.03f};
  } lamps;

  struct Colors {
    glm::vec4 paint{0.5f, 0.5f, 0.5f, 1}, trim{0.02f, 0.02f, 0.02f, 1}, chrome{0.7f, 0.7f, 0.72f, 1};
    glm::vec4 glass{0.08f, 0.12f, 0.15f, 0.45f}, interior{0.05f, 0.05f, 0.05f, 1}, seat{0.08f, 0.07f, 0.06f, 1};
    glm::vec4 tyre{0.015f, 0.015f, 0.015f, 1}, rim{0.6f, 0.6f, 0.62f, 1};
    glm::vec4 lampHead{0.9f, 0.92f, 0.95f, 1}, lampBrake{0.6f, 0.01f, 0.01f, 1};
    glm::vec4 lampReverse{0.95f, 0.95f, 0.95f, 1}, lampIndicator{1.f, 0.35f, 0.f, 1};
  } colors;

  /// Reads and checks a description. Throws DescriptionError naming the file and the field.
  static CarDescription Load(const std::filesystem::path& file);
  /// Same, from JSON text (`file` is only used in messages and for the default name).
  static CarDescription Parse(const std::string& text, const std::filesystem::path& file);
};

const char* ToString(BootShape shape);

}  // namespace carmesh
