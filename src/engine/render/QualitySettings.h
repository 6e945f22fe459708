#pragma once
// Graphics quality levels, by index and name. Gameplay lists, reads and sets them (the kit's quality
// switch stores the index under "Quality"). A level sets the shadow map size (0: no shadows), how far
// shadows reach, the share of each particle system's maxParticles that may live, the draw distance
// (the cameras' far plane is cut to it), how many point and spot lights light a frame and the MSAA
// sample count.
// Process-wide, like the screen; the default is "High".

#include <string>
#include <vector>

namespace engine {

struct QualityLevel {
  std::string name;
  int shadowResolution = 2048;  ///< texels per side; 0 disables shadows
  float shadowDistance = 80.f;  ///< metres from the camera
  float particleBudget = 1.f;   ///< 0..1 share of maxParticles
  float drawDistance = 600.f;   ///< metres; 0 = the camera's far plane
  int pixelLightCount = 8;      ///< point and spot lights per frame (at most 16)
  int antiAliasing = 4;         ///< MSAA samples (1: off); the renderer's option caps it
};

class QualitySettings {
 public:
  static const std::vector<QualityLevel>& levels();
  static std::vector<std::string> names();
  static int levelCount() { return static_cast<int>(levels().size()); }
  static int GetQualityLevel();
  /// Index clamped into the list. Shadow maps are resized at the next frame in either case;
  /// `applyExpensiveChanges` is accepted for the gameplay API and changes nothing more here.
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  static const QualityLevel& current();
  /// Particle cap for a system authored with `maxParticles` at the current level (at least 1).
  static int ScaledMaxParticles(int maxParticles);
};

}  // namespace engine
