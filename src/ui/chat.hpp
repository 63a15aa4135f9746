// "ui.chat": the bullet bubble, the one flying text of the barrage layer: the text with its left
// edge at the bubble's origin, over the art of one of four styles ("talk", "radio", "burst",
// "think"; any other draws the text alone), with an optional icon at its right end. The art covers
// the text's width (`w`, plus 10 with an icon) with its middle, a right cap after it and a left cap
// ending at the origin.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/display.hpp"
#include "lib/ui/_LABEL.hpp"

namespace morvane {

struct BulletBubbleOptions {
  std::string text = "";
  std::string bubble = "talk";
  ColorValue bg = {};                   // tints the art, never the text
  std::optional<std::string> icon = {};  // an image path, 16 x 16 at the right end
  Json fontSize = nullptr;              // default the base size + 2
  ColorValue color = {};                // default "#666"
  std::optional<std::string> font = {};
  SetOptions set = {};
};

class BulletBubble : public eng::Group {
 public:
  static constexpr double kRightCap = 20, kLeftCap = 22, kTile = 24, kIcon = 16;

  std::string style;
  double w = 0;                             // what the middle covers
  std::shared_ptr<Label> label;
  std::vector<eng::DisplayPtr> art;         // left cap, right cap, then the middle (tiles in order)
  eng::DisplayPtr icon;                     // null without one
  std::string uid, name, fbid, avatar;      // the sender's

  // The whole width the bubble covers: caps and middle (the text alone without art).
  double artWidth() const;
  // Tints the first three pieces of art (both caps and the first middle piece).
  void tintArt(eng::Color color);
};

// `_UI`-free constructor (the barrage layer's); the rest of the options through `set`.
std::shared_ptr<BulletBubble> CHAT(BulletBubbleOptions options);

// The heights of the styles' art (50, 55, 36, 35); nothing for another style.
std::optional<double> bubbleArtHeight(const std::string& style);

// Makes "src.ui.chat" loadable by `_UI`; options `text`, `bubble`, `bg`, `icon`, `fontSize`, `color`, `font`.
void registerChatModule();

}  // namespace morvane
