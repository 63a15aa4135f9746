// The effect labels' common part: the text rendered into a snapshot drawn through a text effect,
// rebuilt when the text changes and repainted when the scene resumes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/snapshot.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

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

// The effect label drawn through `effect`; `glow` takes the glow colour and its default text colour.
std::shared_ptr<EffectLabel> makeEffectLabel(const std::string& effect, EffectLabelOptions options, bool glow);
// The data form's options; `fallback` is the font size without one.
EffectLabelOptions effectLabelOptions(const Json& options, eng::Group* parent, const char* fallback);

}  // namespace morvane
