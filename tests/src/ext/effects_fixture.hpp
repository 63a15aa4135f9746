// A runtime for the shared effects: the widget kit on the shipped art, the manifest's sheets, the
// bitmap font "number", the sounds and the particle types the effects use, the null audio back end,
// the particle library's updates, and on demand the player record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/particles/particles.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/_R.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "tests/harness/played_sounds.hpp"
#include "tests/lib/ui_support.hpp"

namespace morvane::testing {

struct EffectsWorld {
  UiRuntime ui{TempRoots::Resources::Shipped};
  eng::audio::NullBackend* audio = nullptr;
  DS ds;

  // `startUpWalk`: the whole manifest walked as start-up walks it, instead of the few sections above.
  explicit EffectsWorld(bool startUpWalk = false) {
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    if (startUpWalk) {
      ui.r.preloadAll(resourceManifest());
    } else {
      const Json full = makeResourceManifest();
      Json particles = Json::object();
      for (const char* t : {"fly_coin_gold_flare", "fly_token_flare", "bank_coin", "bank_flare"})
        particles[t] = full["particle"][t];
      Json manifest = {{"sheet", full["sheet"]}, {"bitmapFont", {"number"}}, {"particle", particles}};
      ui.r.preloadAll(manifest);
    }
    // Sounds load when first played, so the back end's record names each sound played.
    for (const char* s : {"coin", "rival_wrong"}) AUDIO().setPath("sound", s, std::string("audio/") + s + ".mp3");
    eng::Fx::startUpdates();
  }

  User& withUser() {
    data::addGameDataSets(ds);
    User& user = loadUser(ds);
    user.reset();
    return user;
  }

  void advance(double ms) { ui.sb.driver.advance(ms); }

  // The sounds played so far, by name.
  std::vector<std::string> sounds() const { return playedSounds(*audio); }

  // The bitmap texts shown directly on the root stage or inside its groups (not in the layers).
  static std::vector<std::shared_ptr<BitmapLabel>> stageBitmapLabels() {
    std::vector<std::shared_ptr<BitmapLabel>> out;
    for (const eng::DisplayPtr& child : eng::stage().children()) {
      if (auto label = std::dynamic_pointer_cast<BitmapLabel>(child)) out.push_back(label);
      if (auto group = std::dynamic_pointer_cast<eng::Group>(child); group && group->id() != "storyboard")
        for (const eng::DisplayPtr& inner : group->children())
          if (auto label = std::dynamic_pointer_cast<BitmapLabel>(inner)) out.push_back(label);
    }
    return out;
  }
};

}  // namespace morvane::testing
