/*
 * The JSON form parses options, drops any glow colour and passes them to the typed form, which
 * hands the shared effect-label builder the outline_text effect.
 */
#include "lib/ui/_OUTLINE_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

std::shared_ptr<EffectLabel> OUTLINE_LABEL(EffectLabelOptions options) {
  return makeEffectLabel("outline_text", std::move(options), false);
}


eng::DisplayPtr OUTLINE_LABEL(const Json& d, eng::Group* parent) {
  EffectLabelOptions o = effectLabelOptions(d, parent, "+4");
  o.glowColor.reset();
  return OUTLINE_LABEL(std::move(o));
}

}  // namespace morvane
