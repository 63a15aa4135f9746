// `_OUTLINE_LABEL`: an effect label drawn through `outline_text`, a dark outline and shadow.
#pragma once

#include <memory>

#include "lib/ui/effect_label.hpp"

namespace morvane {

std::shared_ptr<EffectLabel> OUTLINE_LABEL(EffectLabelOptions options = {});

eng::DisplayPtr OUTLINE_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
