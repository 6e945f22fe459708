#pragma once
// Names of material and property-block values ("_Color", "_EmissionColor", "_MainTex",
// "_Metallic", "_Glossiness") turned into small integer identifiers, so hot code compares integers.
// Identifiers are stable for the life of the process; any name gets one, known or not.

#include <string>
#include <string_view>

namespace engine {

class Shader {
 public:
  static int PropertyToID(std::string_view name);
  /// The name an identifier was made from (empty for an unknown identifier).
  static std::string PropertyName(int id);

  // The properties the built-in shaders read.
  static int ColorID();
  static int EmissionColorID();
  static int MainTexID();
  static int MetallicID();
  static int GlossinessID();
};

}  // namespace engine
