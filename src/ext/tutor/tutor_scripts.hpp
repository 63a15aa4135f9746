// The one-time guided tutorials of the boss screen, the duel box and live lobby, the collection
// album, the tutorial match and its results, and the stage list. Each checks its trigger and returns
// at once when it is not due; otherwise it drives "dialog.tutor" step by step inside the caller's
// task and returns when the player tapped through. Each sets its flag of `flag` of `_USER` and saves
// before the last tap, so an interrupted tutorial is not shown again.
#pragma once

#include <memory>
#include <string>

#include "engine/display/display_object.hpp"
#include "lib/storyboardEx.hpp"
#include "src/dialog/tutor.hpp"

namespace morvane::tutor {

// The introduction of one booster ("ans", "score" or "time") on the boss screen: true when it showed.
bool showTutorBooster(Scene& boss, const std::string& booster);
bool showTutorBoosterAns(Scene& boss);
bool showTutorBoosterScore(Scene& boss);
bool showTutorBoosterTime(Scene& boss);
// The match code and the room prize, for the host of a duel box or a live lobby.
void playBox(Scene& box);
void playLobby(Scene& lobby);
// Both: `organiser` names the room's opener in the second narration.
void playInvite(Scene& room, const std::string& organiser);
void playCollectionList(Scene& album);
// The portraits and the clock of the tutorial match, on the main scene.
void playPve();
void playFin(Scene& fin);
void playStageList(Scene& stageList);

// ---- shared by the scripts
// The flag is done (1); any other value counts as not done.
bool flagDone(const std::string& name);
// Sets the flag to 1 and saves the player record.
void markDone(const std::string& name);
// The object with this id in the subtree of `root` (depth first), or null.
eng::DisplayPtr findPart(const eng::DisplayObject& root, const std::string& id);
// Where an object's origin stands in the presenter's (unzoomed) units.
eng::Point placeOf(const dialog::TutorPresenter& t, const eng::DisplayObject& o);
// Fades the arrow and the title out.
void fadeArrowAndText(dialog::TutorPresenter& t, double ms);
// `reset` in `ms`, then hides the presenter and waits until it is gone.
void closeTutor(dialog::TutorPresenter& t, double ms);

// Registers the modules "src.ext.tutor.tutor_booster", "tutor_box", "tutor_lobby",
// "tutor_collectionList", "tutor_pve", "tutor_fin" and "tutor_stageList".
void registerTutorScripts();

}  // namespace morvane::tutor
