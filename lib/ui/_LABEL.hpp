// The kit's text widgets: the plain label `_LABEL` (one text object) and its variants
// `_SHADOW_LABEL` (text over a drop shadow), the effect labels `_GLOW_LABEL` and `_OUTLINE_LABEL`
// (the text rendered into a snapshot drawn through the text effects `glow_text` and
// `outline_text`), `_SPACING_LABEL` (one text per character on a fixed advance), `_BITMAP_LABEL`
// (a bitmap-font text) and `_MONEY_LABEL` (a currency prefix beside an amount).
//
// Font sizes given as Json are a number (used as it is) or a text relative to the base size ("+4").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bmfont/bmfont.hpp"
#include "engine/display/group.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

// "left", "right"; anything else is centred.
eng::TextAlign textAlign(const std::string& name);

// ---------------------------------------------------------------- _LABEL

struct LabelOptions {
  std::string text = "";
  std::optional<double> width = {}, w = {};  // wrap width; without it one line
  std::string align = "center";
  std::optional<std::string> font = {};  // the normal family
  Json fontSize = "+1";
  ColorValue color = {};  // the engine's default text colour
  SetOptions set = {};    // x, y, anchor, id, parent and the rest; sizes have no effect
};

class Label : public eng::Text, public HasColor, public HasText {
 public:
  explicit Label(eng::TextStyle style) : eng::Text(std::move(style)) {}
  void setText(const std::string& text) override { eng::Text::setText(text); }
  void setFontSize(const Json& size);
  void setColor(const ColorValue& color) override;
  void setTextWidth(double width) { setWrapWidth(width); }
};

std::shared_ptr<Label> LABEL(LabelOptions options = {});

// ---------------------------------------------------------------- _SHADOW_LABEL

struct ShadowLabelOptions {
  std::string text = "";
  std::optional<double> width = {}, w = {};
  std::string align = "center";
  std::optional<std::string> font = {};
  std::optional<double> fontSize = {};  // a number, used as it is; default the base size + 1
  ColorValue color = {255, 255, 255};
  ColorValue shadowColor = {0, 0, 0, 50};
  eng::Point shadowOffset = {0, 1};
  eng::Point anchor = {0.5, 0.5};
  SetOptions set = {};  // x, y place the group
};

class ShadowLabel : public eng::Group, public HasColor, public HasText {
 public:
  std::shared_ptr<eng::Text> shadow, label;  // children 1 and 2
  void setText(const std::string& text) override;
  void setFontSize(double size);
  void setColor(const ColorValue& color) override;  // the label only
  void setShadowColor(const ColorValue& color);
  void setAnchor(double ax, double ay);
  void setTextWidth(double width);
};

std::shared_ptr<ShadowLabel> SHADOW_LABEL(ShadowLabelOptions options = {});

// ---------------------------------------------------------------- effect labels

struct EffectLabelOptions {
  std::string text = "";
  std::optional<double> width = {}, w = {}, wh = {};  // wrap width: width, else w, else wh
  std::string align = "center";
  std::optional<std::string> font = {};
  Json fontSize = "+4";
  ColorValue color = {};                   // default by glow colour; white for outline labels
  std::optional<std::string> glowColor = {};  // "red" 1 .. "yellow" 5; glow labels only
  ScenePtr scene = {};                     // whose resume repaints; default the scene being built
  SetOptions set = {};
};

// The glow index of a colour name: "red" 1, "green" 2, "blue" 3, "purple" 4, "yellow" 5; 1 for
// any other name or none.
int glowColorIndex(const std::optional<std::string>& name);
// The text colour a glow name gives by default (white for no or another name).
eng::Color glowTextColor(const std::optional<std::string>& name);

class EffectLabel : public eng::Group, public SceneListener, public HasColor, public HasText, public HasFinalize {
 public:
  // The text options the snapshot is made from.
  struct Opt {
    std::string text;
    double wrapWidth = 0;
    eng::TextAlign align = eng::TextAlign::Center;
    std::string font;
    double fontSize = 0;
    eng::Color color;
    int glowColor = 0;  // 0: unset (painted as 1)
    std::optional<eng::Point> anchor;
  };
  EffectLabel(std::string effect, Opt opt) : effect_(std::move(effect)), opt_(std::move(opt)) {}

  const Opt& opt() const { return opt_; }
  const std::string& effect() const { return effect_; }
  std::shared_ptr<eng::Snapshot> snapshot() const { return snapshot_.lock(); }

  // A new snapshot exactly the text's size (none for an empty text), replacing the old one.
  void rebuild();
  // Renders the snapshot anew through the effect; nothing without a snapshot.
  void repaint();
  void setText(const std::string& text) override;
  void setColor(const ColorValue& color) override;  // ignored when absent
  void setGlowColor(const std::optional<std::string>& name);  // ignored when absent
  void onResume(Scene&) override { repaint(); }
  void finalize() override;

 private:
  friend std::shared_ptr<EffectLabel> makeEffectLabel(const std::string&, EffectLabelOptions, bool);
  std::string effect_;
  Opt opt_;
  std::weak_ptr<eng::Snapshot> snapshot_;
  Storyboard* board_ = nullptr;  // set when subscribed
};

std::shared_ptr<EffectLabel> GLOW_LABEL(EffectLabelOptions options = {});
std::shared_ptr<EffectLabel> OUTLINE_LABEL(EffectLabelOptions options = {});

// ---------------------------------------------------------------- _SPACING_LABEL

struct SpacingLabelOptions {
  std::string text = "";
  std::optional<std::string> font = {};
  double fontSize = 16;
  ColorValue color = {255, 255, 255};
  double spacing = 0;      // gap between characters
  int col = 0;             // characters per line; 0 is one line
  double lineSpacing = 20;
  bool shadow = false;
  ColorValue shadowColor = {0, 0, 0};
  eng::Point shadowOffset = {0, 1};
  SetOptions set = {};
};

class SpacingLabel : public eng::Group, public HasColor, public HasText {
 public:
  explicit SpacingLabel(SpacingLabelOptions o) : o_(std::move(o)) {}
  void setText(const std::string& text) override;
  void setColor(const ColorValue& color) override;
  void setFontSize(std::optional<double> size, std::optional<double> spacing = {},
                   std::optional<double> lineSpacing = {});
  void layout();  // lays the text out anew

 private:
  SpacingLabelOptions o_;
};

std::shared_ptr<SpacingLabel> SPACING_LABEL(SpacingLabelOptions options = {});

// ---------------------------------------------------------------- _BITMAP_LABEL

struct BitmapLabelOptions {
  std::string text = "";
  std::string font = "droid";
  double fontSize = 16;
  std::string align = "center";
  std::optional<double> spacing = {};
  ColorValue color = {};  // a tint
  SetOptions set = {};    // x, y (each falls back to xy, then 0), anchor, id, parent
};

class BitmapLabel : public eng::BitmapText, public HasColor, public HasText {
 public:
  using eng::BitmapText::BitmapText;
  void setText(const std::string& text) override { eng::BitmapText::setText(text); }
  void setColor(const ColorValue& color) override;
};

std::shared_ptr<BitmapLabel> BITMAP_LABEL(BitmapLabelOptions options = {});

// ---------------------------------------------------------------- _MONEY_LABEL

struct MoneyLabelOptions {
  std::string currency = "NT";
  std::string text = "";  // the amount as the caller formatted it
  Json fontSize = "+5";
  std::optional<std::string> font = {};
  std::optional<double> width = {}, w = {};
  std::string align = "center";
  ColorValue color = {};
  SetOptions set = {};
};

class MoneyLabel : public eng::Group {
 public:
  std::shared_ptr<eng::Text> prefix, amount;
};

std::shared_ptr<MoneyLabel> MONEY_LABEL(MoneyLabelOptions options = {});

// ---------------------------------------------------------------- data forms

eng::DisplayPtr LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr SHADOW_LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr GLOW_LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr OUTLINE_LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr SPACING_LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr BITMAP_LABEL(const Json& options, eng::Group* parent);
eng::DisplayPtr MONEY_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
