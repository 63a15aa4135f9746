// Where the scene's left score gauge `scoreBarP1` stands: the answer buttons, the question label
// and the round banner place themselves from it.
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

struct GaugePlace {
  double height = 0;  // drawn height
  double top = 0, bottom = 0;  // in the parent's units
};

// The gauge among `parent`'s parts (or children) named "scoreBarP1"; a missing gauge is a
// ProgrammingError with the caller's tag.
GaugePlace gaugePlace(const eng::Group& parent, const char* tag);

// Registers the module of a widget `W` that places itself from its parent's gauge: made, given
// the id, inserted into the record's parent (the default parent when none) and built against it.
// `onLoad` runs once when the module loads.
template <class W>
void registerGaugePlacedModule(const char* module, const char* id, std::function<void()> onLoad = {}) {
  registerModule(module, [id, onLoad] {
    if (onLoad) onLoad();
    return std::any(UiConstructor([id](UiRecord& record) -> eng::DisplayPtr {
      eng::Group* parent = record.parent ? record.parent : defaultParent();
      if (!parent) throw ProgrammingError(W::kTag, "no parent with the score gauge scoreBarP1");
      auto widget = std::make_shared<W>();
      widget->setId(id);
      insertInto(*parent, widget);
      widget->build(*parent);
      return widget;
    }));
  });
}

}  // namespace morvane
