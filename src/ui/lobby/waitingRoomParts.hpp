// Small building blocks shared by the waiting-room widgets.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/display.hpp"

namespace morvane::waitingParts {

inline std::shared_ptr<eng::Group> group(eng::Group& parent, const std::string& id, double x = 0, double y = 0) {
  auto g = std::make_shared<eng::Group>();
  g->setId(id);
  g->setPosition(x, y);
  parent.insert(g);
  return g;
}

// A plain filled box, where an image of the art is missing.
inline std::shared_ptr<eng::Rect> rect(eng::Group& parent, double w, double h, eng::Color c) {
  auto r = std::make_shared<eng::Rect>(w, h);
  r->setFillColor(c);
  parent.insert(r);
  return r;
}

// The kit's touch protocol on a widget with `press`, `cancel` (a move-off) and `release`.
template <class W>
void touchRules(const std::shared_ptr<W>& widget) {
  std::weak_ptr<W> weak = widget;
  set(widget, SetOptions{.onPress = [weak](eng::TouchEvent&) {
                           if (auto w = weak.lock()) w->press();
                         },
                         .onRelease = [weak](eng::TouchEvent&) {
                           if (auto w = weak.lock()) w->release();
                         },
                         .onCancel = [weak](eng::TouchEvent&) {
                           if (auto w = weak.lock()) w->cancel();
                         }});
}

// Characters of a UTF-8 text.
inline std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace morvane::waitingParts
