/*
 * Supplies the helpers that the single tutorials share and registers their modules. A script tests
 * its flag with flagDone, finds its targets with findPart, converts their places with placeOf and
 * ends in closeTutor. The flags live in the player record, which markDone changes and saves in one
 * go.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include <any>
#include <functional>

#include "engine/display/group.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/collectionList.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/stageList.hpp"

namespace morvane::tutor {

bool flagDone(const std::string& name) { return userFlag(name) == 1; }

// Without a player record nothing is marked, and the tutorial counts as not done.
void markDone(const std::string& name) {
  User* user = findUserRecord();
  if (!user) return;
  user->data().flag[name] = 1;
  user->save();
}

// The root's own id is not compared. A child's whole subtree is searched before the next sibling,
// so with duplicate ids the first in that order wins; a root that is not a group gives null.
eng::DisplayPtr findPart(const eng::DisplayObject& root, const std::string& id) {
  const auto* group = dynamic_cast<const eng::Group*>(&root);
  if (!group) return nullptr;
  for (const eng::DisplayPtr& child : group->children()) {
    if (child->id() == id) return child;
    if (eng::DisplayPtr found = findPart(*child, id)) return found;
  }
  return nullptr;
}

// Goes through stage coordinates, since the object and the presenter have different parents.
eng::Point placeOf(const dialog::TutorPresenter& t, const eng::DisplayObject& o) {
  return t.stageToLocal(o.localToStage({0, 0}));
}

// Starts both fades together; the scripts do their own waiting afterwards.
void fadeArrowAndText(dialog::TutorPresenter& t, double ms) {
  for (const eng::DisplayPtr& o : {t.arrow, t.text})
    t.transition(o, TransitionParams{.alpha = 0, .time = ms, .easing = eng::easing::outQuad});
}

void closeTutor(dialog::TutorPresenter& t, double ms) {
  t.reset(ms);
  t.hide();
  // The next tutorial opens a fresh presenter: this one must be gone first.
  const std::weak_ptr<Scene> weak = t.self();
  // Waits for `dead` and not merely for hidden. The weak pointer lets the presenter go in the
  // meantime, and a vanished one ends the wait too.
  WAIT(std::function<bool()>([weak] {
    auto live = weak.lock();
    return live && live->lifecycle < SceneDef::dead;
  }));
}

void registerTutorScripts() {
  // Each entry is wrapped in its exact function type before it goes into the `any`: a bare lambda
  // has a type of its own, and the reader's cast would not match it.
  registerModule("src.ext.tutor.tutor_booster",
                 [] { return std::any(dialog::BoosterTutorial([](Scene& s, const std::string& b) { return showTutorBooster(s, b); })); });
  registerModule("src.ext.tutor.tutor_box", [] { return std::any(std::function<void(Scene&)>(playBox)); });
  registerModule("src.ext.tutor.tutor_lobby", [] { return std::any(std::function<void(Scene&)>(playLobby)); });
  registerModule("src.ext.tutor.tutor_collectionList",
                 [] { return std::any(dialog::CollectionListTutorial(playCollectionList)); });
  registerModule("src.ext.tutor.tutor_pve", [] { return std::any(std::function<void()>(playPve)); });
  registerModule("src.ext.tutor.tutor_fin", [] { return std::any(ResultsTutorialPlay(playFin)); });
  registerModule("src.ext.tutor.tutor_stageList", [] { return std::any(StageListTutorial(playStageList)); });
}

}  // namespace morvane::tutor
