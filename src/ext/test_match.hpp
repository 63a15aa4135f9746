// The developer test scenes of the match modes: the menu "src.ext.test_match" and one scene per mode
// ("src.ext.pve.test", "src.ext.pvf.test", "src.ext.live.test"). No user path leads here: a scene is
// entered only as the configured start scene. Each role button makes the device one of the test
// accounts and opens the matchmaking of a new match record; the duel and live host roles also
// register a scripted bot that plays the other seats.
//
// The scenes overwrite the player record's identity and purse, so they exist only in test builds
// (`test` with env "local" or "dev"), refuse to open against the production API base, and a role
// button refuses to act over a player record of an account that is not a test account.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace morvane {

// What a role button makes of the device.
struct TestRole {
  std::string uid{}, name{};
  std::optional<std::string> fbid{}, avatar{};  // the avatar as the code of an "avatar" row
  GameOptions game{};
  bool quiet = false;                  // music off, sounds on
  std::optional<double> coins{};
  // In a task: the test invite's room reset to 0 first, then this bot module registered under
  // "host" with the scenario "test_1" before the matchmaking opens.
  std::optional<std::string> bot{};
};

struct TestButton {
  std::string id, label;
  std::function<void()> press;
};

// The opener of a duel or live room under the test code: test account 1 as "參賽者" with `avatar` in
// a match of `mode` in the "tutor" room with the music "live_1", level 3, 2 rounds of 5 seconds and no
// bet, not in the audience; `bot` (a bot module) plays the other seats.
TestRole testRoomOpener(const std::string& mode, const std::string& avatar, const std::string& bot);

// Whether this build carries the test scenes: a test build of env "local" or "dev".
bool testScenesBuilt();
// Whether a test scene may open now: built, and the API base is not the production one.
bool testScenesAllowed();
// Whether the player record is empty or holds one of the four test accounts.
bool holdsTestAccount();

// A test scene (removed when left): the title at the top over a plain dark background, the room
// layer loaded, the buttons one below the other ("<id>" for the driver). It raises when opened
// while testScenesAllowed does not hold.
ScenePtr makeTestScene(const std::optional<std::string>& title, std::vector<TestButton> buttons);

// Makes the device the role's user and shows "dialog.match" for the role's new match record
// (see TestRole); nothing but a log line when the record holds an account that is not a test account.
void playRole(TestRole role);

// Registers the four scenes in a test build; a release build registers none.
void registerModeTestScenes();

// The mode scenes, registered by registerModeTestScenes.
void registerPveTestScene();
void registerPvfTestScene();
void registerLiveTestScene();

}  // namespace morvane
