#include "src/dialog/panel.hpp"

#include "engine/core/device.hpp"
#include "engine/io/files.hpp"
#include "lib/audioEx.hpp"
#include "lib/display.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::dialog {

namespace {

bool swallow(eng::Event&) { return true; }

}  // namespace

std::shared_ptr<eng::Rect> backdrop(std::function<void()> onTap) {
  auto bg = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, eng::device().actualContentHeight() + 4);
  bg->setId("bg");
  bg->setFillColor({0, 0, 0, 1});
  bg->addListener("touch", swallow);
  bg->addListener("tap", [onTap = std::move(onTap)](eng::Event&) {
    if (onTap) onTap();
    return true;
  });
  return bg;
}

std::shared_ptr<eng::Rect> band(double height, const std::string& bg, const std::string& dir) {
  auto r = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, height);
  r->setId("panel");
  fillGradient(*r, bg, dir);
  r->addListener("touch", swallow);
  r->addListener("tap", swallow);
  return r;
}

std::shared_ptr<eng::Text> line(const std::string& text, double size, eng::Color color) {
  auto t = std::make_shared<eng::Text>(eng::TextStyle{.text = text, .font = getFont(), .size = size,
                                                       .align = eng::TextAlign::Center});
  t->setColor(color);
  return t;
}

std::shared_ptr<eng::Image> picture(const std::string& texture, double w, double h) {
  auto img = std::make_shared<eng::Image>(texture, eng::io::root(eng::io::Dir::Resources), eng::Size{w, h});
  img->setSize(w, h);
  return img;
}

std::shared_ptr<eng::Group> button(const std::string& id, const std::string& text, std::function<void()> onTap) {
  auto g = std::make_shared<eng::Group>();
  g->setId(id);
  auto plate = std::make_shared<eng::RoundedRect>(90, 30, 5);
  plate->setFillColor({1, 1, 1, 0.95});
  plate->setStroke({0.2, 0.3, 0.5, 1}, 1);
  g->insert(plate);
  auto label = line(text, 15, {0.15, 0.2, 0.35, 1});
  label->setId("label");
  g->insert(label);
  g->addListener("touch", swallow);
  g->addListener("tap", [onTap = std::move(onTap)](eng::Event&) {
    if (onTap) onTap();
    return true;
  });
  return g;
}

void fitWidth(eng::DisplayObject& object, double maxWidth) {
  const double w = object.width();
  if (w > maxWidth && w > 0) object.setScale(maxWidth / w, maxWidth / w);
}

void playSound(const std::string& name) {
  if (!globals().peek("_AUDIO")) return;
  AUDIO().play("sound", name);
}

}  // namespace morvane::dialog
