// "ui.room.bg": the background of the match room: the room's picture (added by `show`), the
// weather `stageEffect`, a colour filter or shadow and a glow, from the bottom up. `show` zooms the
// picture out and fades the filter and glow in; `shake` jolts the scene that holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "src/data/room.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/room/bg/weather.hpp"

namespace morvane {

class RoomBackground : public eng::Group, public match::RoomScreen::Bg {
 public:
  static constexpr double kZoomMs = 3500, kGlowMs = 3500, kFilterMs = 3000, kFilterDelayMs = 500;
  static constexpr double kStartZoom = 1.2, kGlowAlpha = 0.25, kFilterAlpha = 0.85;
  static constexpr const char* kShadow = "img/ui/shadow/shadow_room.png";
  static constexpr const char* kBossShadow = "img/ui/shadow/shadow_room_boss.png";

  eng::DisplayPtr picture;
  std::shared_ptr<RoomWeather> stageEffect;
  std::shared_ptr<eng::Rect> filter;
  eng::DisplayPtr glow;
  std::string filterName;  // the colour the last show filled the filter with; "" for a shadow
  double coverScale = 1;   // the picture's scale when the zoom ends

  // The five weather names that have a widget.
  static bool isWeather(const std::string& name);

  // With no name (or ""), the room's own `effect`. A name replaces the current weather; "normal"
  // and "clear" leave none, and a name that is no weather builds nothing. With no name at all the
  // current weather stays.
  void setEffect(std::optional<std::string> name = std::nullopt);
  void show();
  // Moves the scene that holds the background down by the offset and springs it back.
  void shake(double pixels) override { shake(pixels, 200); }
  void shake(double pixels, double durationMs);

  // The room of the rule's `room`, else "default" (null without the data set).
  static std::shared_ptr<data::RoomRecord> roomOfRule();

 protected:
  void onFinalize() override;

 private:
  void fillFilter(const std::string& name);
  eng::TweenHandle zoom_, glowIn_, filterIn_, shake_;
  std::weak_ptr<eng::DisplayObject> shaken_;
};

// "ui.room.bg" and its five weathers.
void registerRoomBackgroundModules();

}  // namespace morvane
