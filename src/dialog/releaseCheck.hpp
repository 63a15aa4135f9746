// "dialog.releaseCheck": before a build is published, checks that the configuration is a release
// configuration and that the data tables, the product catalogue and every file they name agree.
// One line per result (white a pass, red a failure), then the verdict.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/audioEx.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
struct AppConfig;
class DS;
class User;
namespace data {
class RuleTable;
}
}  // namespace morvane

namespace morvane::dialog {

// What a run reads. currentReleaseSources() fills it from the running game; tests swap parts.
struct ReleaseSources {
  const AppConfig* app = nullptr;
  AudioService::Paths audio;
  Json catalogue = Json::object();  // {style: {...}, product: {id: {...}}}
  DS* ds = nullptr;                 // the data sets "stage", "avatar", "article", "room", "series", "collection"
  const data::RuleTable* rules = nullptr;
  User* user = nullptr;             // for getRsInfo; none skips nothing but answers no names
  std::function<bool(const std::string&)> exists;  // a file among the app's resources
};
ReleaseSources currentReleaseSources();

struct CheckLine {
  std::string text;
  bool pass = true;
};

// The checks of one run, in order. `write` receives every line as it is written (the dialog waits
// a frame there); `pass` turns false at the first failure line and is never set back.
class ReleaseChecker {
 public:
  ReleaseChecker(ReleaseSources sources, std::function<void(const CheckLine&)> write);

  bool pass = true;

  // The whole run: build flags, an empty line, audio, ads, catalogue, avatars, collection, stages,
  // an empty line, the verdict.
  void run();

  void checkDebug();
  void checkAudio();
  void checkAds();
  void checkIap();
  void checkAvatar();
  void checkCollection();
  void checkStage();

 private:
  void ok(const std::string& text);
  void fail(const std::string& text);
  bool file(const std::string& path) const;
  ReleaseSources s_;
  int failures_ = 0;
  std::function<void(const CheckLine&)> write_;
};

// Whether the update key is one a release may ship: set, and not the development key.
bool releaseUpdateKey(const std::optional<std::string>& key);

ScenePtr makeReleaseCheck();
// Registers "src.dialog.releaseCheck".
void registerReleaseCheck();

}  // namespace morvane::dialog
