/*
 * Tells the engine which component names and asset loaders exist. RegisterEngineTypes ties each
 * component class to a name in the Registry and each asset type to the function that builds it
 * from JSON. Two of those functions are defined here, for meshes and terrain data written directly
 * into a description; the rest belong to other classes. Both report failure in the same way, by
 * filling the error text and returning null, so a half-built asset is not handed out.
 */
#include "engine/EngineTypes.h"

#include "engine/assets/Assets.h"
#include "engine/assets/Registry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Terrain.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/TerrainGenerator.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/TerrainRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedClick.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace {
/// An inline mesh: {"vertices": [[x, y, z], ...], "triangles": [i, ...] or [[...], [...]] per sub-mesh}.
std::shared_ptr<Asset> LoadInlineMesh(const Json& desc, Assets& assets, std::string& error) {
  // Asked first, because a reference need not have the "vertices" demanded below. This way one
  // registered loader serves both references and inline meshes.
  if (RenderAssets::IsMeshReference(desc)) return RenderAssets::LoadMesh(desc, assets, error);  // .glb files, primitives
  if (!desc.is_object() || !desc.contains("vertices")) {
    error = "a mesh is an object with \"vertices\" and \"triangles\"";
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  try {
    std::vector<Vector3> v;
    // at() throws when a point has fewer than three numbers, and the catch below turns that into
    // an error text; numbers after the third are ignored.
    for (const auto& p : desc["vertices"]) v.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
    mesh->SetVertices(std::move(v));
    // Triangles are optional: without them the mesh keeps just its vertices.
    if (desc.contains("triangles")) {
      const Json& t = desc["triangles"];
      // The first element decides the form: [0, 1, 2] fills sub-mesh 0, while [[0, 1, 2], [0, 2,
      // 3]] fills sub-meshes 0 and 1. An empty list is taken as the flat form, and testing for it
      // first keeps t[0] from being read when there is none.
      if (!t.empty() && t[0].is_array()) {
        for (size_t s = 0; s < t.size(); ++s) mesh->SetTriangles(t[s].get<std::vector<uint32_t>>(), static_cast<int>(s));
      } else {
        mesh->SetTriangles(t.get<std::vector<uint32_t>>(), 0);
      }
    }
  } catch (const Json::exception& e) {
    // Wrong types and short arrays end here, so malformed JSON gives the caller a message rather
    // than an exception.
    error = std::string("bad inline mesh: ") + e.what();
    return nullptr;
  }
  // Runs before the normals are worked out, since that step looks up vertices by these indices.
  // Indices count from 0: with 3 vertices, index 2 is the last one allowed and index 3 is refused.
  for (int s = 0; s < mesh->subMeshCount(); ++s)
    for (uint32_t i : mesh->GetTriangles(s))
      if (i >= static_cast<uint32_t>(mesh->vertexCount())) {
        error = "an inline mesh's triangle names vertex " + std::to_string(i) + " of " +
                std::to_string(mesh->vertexCount());
        return nullptr;
      }
  // Normals and bounds always come from the geometry; the description has no key for them.
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

/// An inline terrain: {"heightmapResolution": n, "size": [x, height, z], "heights": [n·n values 0..1, rows
/// by z], "alphamapResolution": k, "alphamapLayers": l, "alphamaps": [k·k·l weights, [x][z][layer]]}.
std::shared_ptr<Asset> LoadInlineTerrainData(const Json& desc, Assets&, std::string& error) {
  if (!desc.is_object()) {
    error = "terrain data is an object with \"heightmapResolution\", \"size\" and optional \"heights\"";
    return nullptr;
  }
  auto data = std::make_shared<TerrainData>();
  try {
    // The resolution has to be set before the heights, whose number is checked against it.
    if (desc.contains("heightmapResolution")) data->setHeightmapResolution(desc["heightmapResolution"].get<int>());
    if (desc.contains("size")) {
      const Json& s = desc["size"];
      data->setSize({s.at(0).get<float>(), s.at(1).get<float>(), s.at(2).get<float>()});
    }
    // A resolution of 33 needs 33 × 33 = 1089 values. On a mismatch the message takes the expected
    // number from the data's own height array.
    if (desc.contains("heights") && !data->SetHeights(desc["heights"].get<std::vector<float>>())) {
      error = "terrain heights: expected " + std::to_string(data->heights().size()) + " values (resolution squared)";
      return nullptr;
    }
    // A missing key falls back to the value the new data already has, so a description may change
    // the resolution, the layers, both or neither.
    int res = desc.value("alphamapResolution", data->alphamapResolution());
    int layers = desc.value("alphamapLayers", data->alphamapLayers());
    // The layout must be in place before weights arrive: resolution 16 with 2 layers expects 16 ×
    // 16 × 2 = 512 of them.
    data->SetAlphamapLayout(res, layers);
    // Runs after any given heights and before any given alphamaps, so the generator finds the
    // size, heights and layout already set, and explicit weights are applied last. On failure the
    // error text is left to the generator.
    if (desc.contains("generate") && !TerrainGenerator::Generate(*data, desc["generate"], error)) return nullptr;
    if (desc.contains("alphamaps") && !data->SetAlphamaps(desc["alphamaps"].get<std::vector<float>>())) {
      error = "terrain alphamaps: expected " + std::to_string(data->alphamaps().size()) +
              " weights (resolution squared times layers)";
      return nullptr;
    }
  } catch (const Json::exception& e) {
    error = std::string("bad inline terrain data: ") + e.what();
    return nullptr;
  }
  return data;
}
}  // namespace

// Must run before anything is looked up by these names or loaded as these types. The component
// names equal the class names, so a new component needs its line here to be known by name, and a
// new asset type needs a loader.
void RegisterEngineTypes() {
  ui::ScriptedClick::Register();  // the drive timeline's "click"
  Registry::Get().Component<MeshFilter>("MeshFilter");
  Registry::Get().Component<Rigidbody>("Rigidbody");
  Registry::Get().Component<BoxCollider>("BoxCollider");
  Registry::Get().Component<SphereCollider>("SphereCollider");
  Registry::Get().Component<CapsuleCollider>("CapsuleCollider");
  Registry::Get().Component<MeshCollider>("MeshCollider");
  Registry::Get().Component<TerrainCollider>("TerrainCollider");
  Registry::Get().Component<WheelCollider>("WheelCollider");
  Registry::Get().Component<HingeJoint>("HingeJoint");
  Registry::Get().Component<ConfigurableJoint>("ConfigurableJoint");
  Registry::Get().Component<Terrain>("Terrain");
  Registry::Get().Component<TerrainRenderer>("TerrainRenderer");
  // Loaders are keyed by the asset type in the template argument, not by a name, and each returns
  // the result as a shared Asset pointer or null.
  Assets::RegisterLoader<TerrainData>(LoadInlineTerrainData);
  Assets::RegisterLoader<Mesh>(LoadInlineMesh);
  Registry::Get().Component<AudioSource>("AudioSource");
  Registry::Get().Component<AudioListener>("AudioListener");
  // Audio clips are read by WavFile, not by a function of the clip class.
  Assets::RegisterLoader<AudioClip>(WavFile::LoadAsset);
  Registry::Get().Component<MeshRenderer>("MeshRenderer");
  Registry::Get().Component<TrailRenderer>("TrailRenderer");
  Registry::Get().Component<ParticleSystem>("ParticleSystem");
  Registry::Get().Component<Camera>("Camera");
  Registry::Get().Component<Light>("Light");
  Registry::Get().Component<RenderSettings>("RenderSettings");
  Registry::Get().Component<Animation>("Animation");
  Registry::Get().Component<Animator>("Animator");
  Assets::RegisterLoader<Material>(RenderAssets::LoadMaterial);
  Assets::RegisterLoader<Texture>(RenderAssets::LoadTexture);
  Assets::RegisterLoader<AnimationClip>(AnimationClip::Load);
  Assets::RegisterLoader<AnimatorController>(AnimatorController::Load);
  // The UI components follow. Their names drop the ui:: prefix, so they share one set of names
  // with the components above.
  Registry::Get().Component<ui::RectTransform>("RectTransform");
  Registry::Get().Component<ui::Canvas>("Canvas");
  Registry::Get().Component<ui::CanvasScaler>("CanvasScaler");
  Registry::Get().Component<ui::CanvasGroup>("CanvasGroup");
  Registry::Get().Component<ui::Image>("Image");
  Registry::Get().Component<ui::Text>("Text");
  Registry::Get().Component<ui::Button>("Button");
  Registry::Get().Component<ui::Shadow>("Shadow");
  Registry::Get().Component<ui::Outline>("Outline");
  Registry::Get().Component<ui::HorizontalLayoutGroup>("HorizontalLayoutGroup");
  Registry::Get().Component<ui::VerticalLayoutGroup>("VerticalLayoutGroup");
  Registry::Get().Component<ui::GridLayoutGroup>("GridLayoutGroup");
  Registry::Get().Component<ui::RectMask>("RectMask");
  Registry::Get().Component<ui::ScrollView>("ScrollView");
  Assets::RegisterLoader<ui::Font>(ui::Font::LoadAsset);
}

}  // namespace engine
