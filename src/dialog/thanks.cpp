// "dialog.thanks": what a verified purchase gave. The heading "購買成功", the product's name and
// picture (built by the kit from the catalogue's own description and styles), its goods one per
// line and one of eight thank-you lines; the gift sound plays. A tap on the backdrop or the back key closes it.
#include <cmath>

#include "engine/display/tween.hpp"
#include "engine/io/files.hpp"
#include "lib/vantleEx.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/_R.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_IAP.hpp"
#include "src/_R.hpp"
#include "src/_USER.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

// One element of a catalogue picture built by the kit; a style reference ("s") is laid under the
// element's own keys. A kind the kit does not build is left out.
eng::DisplayPtr pictureElement(Json element, const Json& styles, eng::Group& parent) {
  if (element.contains("s") && element["s"].is_string() && styles.is_object()) {
    Json base = styles.value(element["s"].get<std::string>(), Json::object());
    for (auto it = element.begin(); it != element.end(); ++it)
      if (it.key() != "s") base[it.key()] = *it;
    element = base;
  }
  const std::string type = element.value("t", "");
  if (!findWidget(type)) return nullptr;
  element.erase("t");
  return makeWidget(type, element, &parent);
}

std::shared_ptr<EffectLabel> glowLine(const std::string& id, const std::string& text, const char* glow, Json size) {
  auto label = GLOW_LABEL({.text = text, .fontSize = std::move(size), .glowColor = glow, .set = {.id = id}});
  return label;
}

struct ThanksParts {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> panel;
  std::shared_ptr<EmitterWidget> light;  // the spot light behind the heading
  bool closing = false;
};

constexpr const char* kSpotLight = "spot_light";
constexpr double kHeadingY = -120, kSpotLightRate = 3;

// The spot light behind the heading; its type is taken from the manifest when not yet prepared.
std::shared_ptr<EmitterWidget> spotLight(Scene& scene) {
  if (ResourceCache* r = globals().peek("_R") ? &R() : nullptr; r && !r->particle.count(kSpotLight)) {
    const Json& manifest = resourceManifest();
    if (manifest.contains("particle") && manifest["particle"].contains(kSpotLight))
      r->preloadParticle(kSpotLight, manifest["particle"][kSpotLight]);
  }
  return EMITTER(EmitterOptions{.name = "dialog.thanks.spot_light",
                                .particle = {{"name", kSpotLight}, {"rate", kSpotLightRate}},
                                .autoStart = false,
                                .set = {.y = kHeadingY, .id = "spotLight", .parent = &scene}});
}

void close(Scene& scene, ThanksParts& parts, bool sound) {
  if (parts.closing || scene.lifecycle != storyboard().def.shown) return;
  parts.closing = true;
  if (sound) playSound("click_2");
  scene.hide();
}

}  // namespace

const std::vector<std::string>& thanksLines() {
  static const std::vector<std::string> lines = {
      "感謝您的支持，祝您有愉快的一天", "感謝您的支持，祝您好運連連", "感謝您的支持，祝您心想事成",
      "感謝您的支持，祝您滿載而歸",     "感謝您的支持，祝您氣勢如虹", "感謝您的支持，祝您步步高升",
      "感謝您的支持，祝您百戰百勝",     "感謝您的支持，祝您大吉大利"};
  return lines;
}

ScenePtr makeThanks() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<ThanksParts>();

  scene->on("beforeEnter", [parts](Scene& s, const SceneParams& p) {
    loadUiKit();
    parts->closing = false;
    const Json catalogue = findIAP() ? findIAP()->getSpec() : Json();
    const Json styles = catalogue.is_object() ? catalogue.value("style", Json::object()) : Json::object();
    Json product = p.data.is_object() ? p.data.value("product", Json()) : Json();
    if (!product.is_object() && catalogue.is_object() && catalogue.contains("product"))
      product = catalogue["product"].value("pack_chest_1", Json::object());
    if (!product.is_object()) product = Json::object();
    const std::string msg = p.data.is_object() && p.data.contains("msg") && p.data["msg"].is_string()
                                ? p.data["msg"].get<std::string>()
                                : thanksLines()[static_cast<std::size_t>(dice(1, 8) - 1)];

    parts->bg = backdrop([&s, parts] { close(s, *parts, true); });
    parts->bg->setAlpha(0);
    s.insert(parts->bg);
    parts->light = spotLight(s);

    auto panel = std::make_shared<eng::Group>();
    panel->setId("dialog");
    auto heading = glowLine("title", _("購買成功"), "yellow", 26);
    heading->setY(kHeadingY);
    panel->insert(heading);
    auto name = glowLine("name", _(product.value("name", "")), "blue", 17);
    name->setY(-86);
    panel->insert(name);

    // The product's picture at 1.2 times its size over a soft light, centred.
    auto pic = std::make_shared<eng::Group>();
    pic->setId("product");
    auto light = picture("img/ui/_glow.png", 150, 150);
    light->setAlpha(0.35);
    light->setBlendMode(eng::BlendMode::Add);
    pic->insert(light);
    Json icon = product.value("icon", Json::array());
    if (icon.is_array() && !icon.empty() && icon[0].is_object() && icon[0].contains("y")) icon[0]["y"] = 0;
    if (icon.is_array())
      for (const Json& element : icon) pictureElement(element, styles, *pic);
    pic->setScale(1.2, 1.2);
    pic->setY(-20);
    panel->insert(pic);

    std::string gains;
    if (product.contains("rs") && globals().peek("_USER") && USER().hasRecord()) {
      const Json info = USER().call("getRsInfo", product["rs"]);
      if (info.is_array())
        for (const Json& r : info)
          gains += (r.value("name", Json("")).is_string() ? r.value("name", "") : std::string()) + " x" +
                   numberToText(toNumber(r.value("amount", Json(0))).value_or(0)) + "\n";
    }
    auto list = glowLine("gains", gains, "yellow", 15);
    list->setY(45 + list->height() / 2);
    panel->insert(list);
    auto thanks = line(_(msg), 13);
    thanks->setId("msg");
    thanks->setY(60 + list->height());
    fitWidth(*thanks, W() - 20);
    panel->insert(thanks);
    panel->setScale(0.01, 0.01);
    s.insert(panel);
    parts->panel = panel;
    s.opt.data = Json{{"product", product}, {"msg", msg}, {"gains", gains}};
    playSound("gift");
  });

  scene->on("onEnter", [parts](Scene& s) {
    WAIT(100);
    s.transition(parts->bg, {.alpha = 0.75, .time = 300});
    if (parts->light) parts->light->start();
    WAIT(300);
    s.transition(parts->panel, {.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
    WAIT(500);
  });

  scene->on("onExit", [](Scene& s) {
    s.transition(s.self(), {.alpha = 0, .time = 800});
    WAIT(800);
  });

  scene->on("afterExit", [](Scene&) {
    // The home screen shows what was bought on its tiles.
    if (ScenePtr home = storyboard().getScene("home"); home && home->hasHandler("updateTile")) home->trigger("updateTile");
  });

  scene->on("onAndroidBack", [parts](Scene& s) {
    close(s, *parts, false);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
