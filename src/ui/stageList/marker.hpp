// A boss's marker on a city map: the boss's silhouette in a coloured disc, a frame by the quest's
// status, and for the boss to beat now the wins so far against the wins needed.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "src/data/avatar.hpp"
#include "src/stageList.hpp"

namespace morvane {

struct MarkerOptions {
  QuestPtr quest;
  std::optional<std::string> bg = {};  // disc colour; the avatar's ring colour when absent
  TouchHandler onPress = {}, onCancel = {}, onRelease = {};
  double x = 0, y = 0;
};

class Marker : public eng::Group {
 public:
  static constexpr double kDiscY = -5, kRadius = 35;

  explicit Marker(MarkerOptions options) : opt(std::move(options)), quest(opt.quest) {}
  // Builds the parts; once the marker is owned (makeMarker does both).
  void build();
  MarkerOptions opt;
  QuestPtr quest;
  std::shared_ptr<const data::AvatarRecord> avatar;
  std::shared_ptr<eng::DisplayObject> bg;
  eng::DisplayPtr pic, lblInfo, imgBorder;
  std::optional<int> borderStatus;

  void updateStatus();

 private:
  void setBorder(const std::string& path);
};

std::shared_ptr<Marker> makeMarker(MarkerOptions options);

}  // namespace morvane
