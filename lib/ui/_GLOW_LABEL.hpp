// `_GLOW_LABEL`: an effect label drawn through `glow_text`, a halo in one of five colours.
#pragma once

#include <memory>

#include "lib/ui/effect_label.hpp"

namespace morvane {

std::shared_ptr<EffectLabel> GLOW_LABEL(EffectLabelOptions options = {});

eng::DisplayPtr GLOW_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
