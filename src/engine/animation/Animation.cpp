/*
 * Plays one named clip at a time on its object. Play picks the clip through GetClip and applies
 * its first frame; each Update then moves time_ on, raises the events just passed and samples the
 * clip at the wrapped time. playing_ is a plain pointer that owns nothing, so the playing clip has
 * to stay in `clips` or `clip` while it runs.
 */
#include "engine/animation/Animation.h"

#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

// The list is searched before the default clip, so on equal names the list entry wins.
const AnimationClip* Animation::GetClip(std::string_view name) const {
  for (const auto& c : clips)
    if (c && c->name == name) return c.get();
  if (clip && clip->name == name) return clip.get();
  return nullptr;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, std::string name) {
  if (!c) return;
  // The clip may be shared with other holders, so a new name goes on a copy and theirs stays
  // unchanged.
  if (c->name != name) {
    c = std::make_shared<AnimationClip>(*c);
    c->name = std::move(name);
  }
  clips.push_back(std::move(c));
}

bool Animation::Play() {
  if (!clip && clips.empty()) return false;
  return Play((clip ? clip : clips.front())->name);
}

bool Animation::Play(std::string_view name) {
  const AnimationClip* c = GetClip(name);
  if (!c) {
    Log::Warning("[{}] Animation has no clip \"{}\"", objectName(), name);
    return false;
  }
  if (playing_ == c) return true;
  playing_ = c;
  time_ = 0.f;
  c->Sample(gameObject(), 0.f);
  return true;
}

void Animation::Stop() { playing_ = nullptr; time_ = 0.f; }

void Animation::Stop(std::string_view name) {
  if (playing_ && playing_->name == name) Stop();
}

bool Animation::IsPlaying(std::string_view name) const { return playing_ && playing_->name == name; }

void Animation::Sample() {
  if (playing_) playing_->Sample(gameObject(), playing_->WrapTime(time_));
}

void Animation::Start() {
  if (playAutomatically && !playing_) Play();
}

void Animation::Update() {
  if (!playing_) return;
  const AnimationClip* c = playing_;
  float before = time_;
  time_ += Time::deltaTime() * speed;
  // Events passed this frame (on the unwrapped time line, each cycle of a looping clip counts).
  if (!c->events.empty() && c->length > 0.f) {
    // With length 1, before 0.9 and time_ 1.2, the cycles start at 0 and 1; an event at 0.1 is
    // raised at 1.1.
    for (float cycle = std::floor(before / c->length) * c->length; cycle <= time_; cycle += c->length) {
      for (const auto& e : c->events) {
        float at = cycle + e.time;
        if (at > before && at <= time_) onEvent.SafeInvoke(e.name);
      }
      if (c->wrapMode == WrapMode::Once || c->wrapMode == WrapMode::ClampForever) break;
    }
  }
  if (playing_ != c) return;  // a listener switched clips
  // Decided before sampling: at time_ 1.03 and length 1, WrapTime still gives 1.0, so the end pose
  // is applied before Stop.
  bool ends = c->wrapMode == WrapMode::Once && time_ >= c->length;
  c->Sample(gameObject(), c->WrapTime(time_));
  if (ends) Stop();
}

void Animation::Reflect(Fields<Animation>& f) {
  f("clips", &Animation::clips)("clip", &Animation::clip)("playAutomatically", &Animation::playAutomatically)("speed", &Animation::speed);
}

}  // namespace engine
