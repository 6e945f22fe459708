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
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

namespace {
/// An inline mesh: {"vertices": [[x, y, z], ...], "triangles": [i, ...] or [[...], [...]] per sub-mesh}.
std::shared_ptr<Asset> LoadInlineMesh(const Json& spec, Assets& assets, std::string& error) {
  if (RenderAssets::IsMeshReference(spec)) return RenderAssets::LoadMesh(spec, assets, error);  // .glb files, primitives
  if (!spec.is_object() || !spec.contains("vertices")) {
    error = "a mesh is an object with \"vertices\" and \"triangles\"";
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  try {
    std::vector<Vector3> v;
    for (const auto& p : spec["vertices"]) v.emplace_back(p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>());
    mesh->SetVertices(std::move(v));
    if (spec.contains("triangles")) {
      const Json& t = spec["triangles"];
      if (!t.empty() && t[0].is_array()) {
        for (size_t s = 0; s < t.size(); ++s) mesh->SetTriangles(t[s].get<std::vector<uint32_t>>(), static_cast<int>(s));
      } else {
        mesh->SetTriangles(t.get<std::vector<uint32_t>>(), 0);
      }
    }
  } catch (const Json::exception& e) {
    error = std::string("bad inline mesh: ") + e.what();
    return nullptr;
  }
  for (int s = 0; s < mesh->subMeshCount(); ++s)
    for (uint32_t i : mesh->GetTriangles(s))
      if (i >= static_cast<uint32_t>(mesh->vertexCount())) {
        error = "an inline mesh's triangle names vertex " + std::to_string(i) + " of " +
                std::to_string(mesh->vertexCount());
        return nullptr;
      }
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}
}  // namespace

void RegisterEngineTypes() {
  Registry::Get().Component<MeshFilter>("MeshFilter");
  Assets::RegisterLoader<Mesh>(LoadInlineMesh);
  Registry::Get().Component<AudioSource>("AudioSource");
  Registry::Get().Component<AudioListener>("AudioListener");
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
  Assets::RegisterLoader<ui::Font>(ui::Font::LoadAsset);
}

}  // namespace engine
