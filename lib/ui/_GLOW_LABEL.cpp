/*
 * Both forms end in makeEffectLabel with the "glow_text" effect; the data form first reads its
 * options from Json, passing "+4" along.
 */
#include "lib/ui/_GLOW_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

std::shared_ptr<EffectLabel> GLOW_LABEL(EffectLabelOptions options) {
  return makeEffectLabel("glow_text", std::move(options), true);
}

eng::DisplayPtr GLOW_LABEL(const Json& d, eng::Group* parent) { return GLOW_LABEL(effectLabelOptions(d, parent, "+4")); }

}  // namespace morvane
