#pragma once
// The closed-loop level driver of drive timelines: { "time": 0.6, "autopilot": "level" } hands the
// pedals and the steering to a driver that plays the current level's goals as a player would, through
// the same scripted axes and buttons as any drive (Vertical, Horizontal, HandBrake), so it works with
// every car. "autopilot": "off" gives the controls back (released). Option "speed": cruising speed in
// km/h (default 50; a level's LevelRoute.CruiseKmh wins).
//
// Where it drives, in order: the level's route hints (LevelRoute waypoints not yet reached), the guide
// arrow's target (the next checkpoint, then the destination), else a parking bay that counts down,
// else the object tagged "Target", else a finish trigger. At a parking bay it slows to stop on the bay's
// centre and holds still on the hand brake until the countdown completes the level. Corners are taken
// slower (the sharper the angle, the slower), a goal behind the car is turned to by backing up, and a
// car stuck against something backs off and tries again.
//
// It waits while the instructions are up (press the start button with "click" first; after 10 s of
// waiting the run fails and says so) and while the game is paused. Once the level has ended and its end
// panel shows, it releases the controls; when nothing else is left in the timeline it ends the run.
// Otherwise it stays on: a later "click" on NextButton or RetryButton loads a level, which it drives
// in turn once its start button is pressed. Outside a level (no game manager) it fails at once.

namespace game {

class LevelDriver {
 public:
  /// Adds "autopilot" (with its option "speed") to the keys of drive timelines.
  static void Register();
};

}  // namespace game
