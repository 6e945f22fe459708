#include "game/levels/Arrow.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"

namespace game {

engine::Ref<Arrow> Arrow::Instance;

void Arrow::Reflect(engine::Fields<Arrow>& f) { f("Target", &Arrow::Target)("Visual", &Arrow::Visual); }

void Arrow::Awake() { Instance = this; }
void Arrow::Start() { Instance = this; }

void Arrow::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void Arrow::Aim() {
  engine::Transform* target = Target.get();
  if (!target) return;
  engine::Vector3 d = target->position() - transform().position();
  if (glm::dot(d, d) < 1e-10f) return;
  engine::Quaternion q = engine::Quat::LookRotation(d, engine::Vec3::up);
  q.x = 0.f;
  q.z = 0.f;
  transform().setRotation(glm::normalize(q));
}

void Arrow::FixedUpdate() { Aim(); }

void Arrow::LateUpdate() {
  // The arrow rides with the car (FollowPlayerCar moves it every frame), so it is aimed again after it
  // moved; the Visual shows only while there is somewhere to point.
  const bool has = Target && Target->gameObject().isLive();
  if (engine::GameObject* v = Visual.get(); v && v->activeSelf() != has) v->SetActive(has);
  Aim();
}

}  // namespace game
