/*
 * Builds the question band shared by the fun question and the stars, and posts ratings to the
 * server. On beforeEnter the options are merged, the band and its two buttons are built from them,
 * and the caller's `decorate` adds its own objects. The enter and exit handlers then animate the
 * same shared state. Both buttons go through one guard, so an opening yields one answer at most.
 */
#include "src/dialog/rating/rating.hpp"

#include "lib/_APP.hpp"
#include "lib/httpEx.hpp"
#include "lib/i18n.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kButtonGap = 60;

// Three layers, the later winning: the dialog's defaults, the typed record, then the `data` keys.
RatingOptions mergeRatingOptions(RatingOptions o, const SceneParams& params) {
  // The pointer form of any_cast gives null for empty options or another type, and the defaults
  // then stand.
  if (const RatingOptions* given = std::any_cast<RatingOptions>(&params.options)) {
    // A typed record replaces the defaults where it sets something.
    if (!given->title.empty()) o.title = given->title;
    if (given->msg) o.msg = given->msg;
    if (!given->desc.empty()) o.desc = given->desc;
    // Texture and path are replaced as a pair, so a default texture does not linger beside a path
    // that was given.
    if (given->icon.texture || given->icon.path) o.icon.texture = given->icon.texture, o.icon.path = given->icon.path;
    if (given->icon.wh) o.icon.wh = given->icon.wh;
    if (!given->btnTextYes.empty()) o.btnTextYes = given->btnTextYes;
    if (!given->btnTextNo.empty()) o.btnTextNo = given->btnTextNo;
    if (given->onComplete) o.onComplete = given->onComplete;
    // Copied without a test: a typed record that leaves the background alone still brings its own
    // "skies" and "tb_lr" over those of the defaults.
    o.bg = given->bg;
    o.bgDir = given->bgDir;
  }
  mergeBandData(o, params.data);
  takeText(params.data, "btnTextNo", o.btnTextNo);
  return o;
}

}  // namespace

void sendRating(double star, const std::string& recommand) {
  httpRequest({.url = APP().url.api + "rating/index.php",
               .method = "POST",
               .data = Json{{"star", star}, {"recommand", recommand}}});
}

ScenePtr makeRatingBand(RatingOptions defaults, std::function<void(Scene&, RatingBand&)> decorate,
                        std::function<void(Scene&, RatingBand&)> yes, std::function<void(Scene&, RatingBand&)> no) {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  // The scene's handlers own the state, while the button actions hold it weakly: the state owns
  // the buttons, so a strong reference would form a cycle.
  auto state = std::make_shared<RatingBand>();
  declareSound("click_2");

  scene->on("beforeEnter", [state, defaults, decorate, yes, no](Scene& s, const SceneParams& p) {
    state->opt = mergeRatingOptions(defaults, p);
    std::weak_ptr<Scene> weak = s.self();
    std::weak_ptr<RatingBand> held = state;
    // One answer per opening: a second tap before the hide has taken effect does nothing.
    const auto once = [weak, held](const std::function<void(Scene&, RatingBand&)>& action) {
      return [weak, held, action] {
        auto live = weak.lock();
        auto st = held.lock();
        // `answered` is shared by both buttons, so pressing one also disables the other. Taps
        // during the enter or the exit are dropped by the lifecycle test.
        if (!live || !st || st->answered || live->lifecycle != SceneDef::shown) return;
        // Set before the action runs, so nothing the action triggers can answer a second time.
        st->answered = true;
        action(*live, *st);
      };
    };
    BandLook look = messageLook(state->opt);
    look.backdropFrom = 0;
    look.bandFrom = 0.2;
    state->parts = buildBand(s, look, nullptr);  // the backdrop takes touches and does nothing
    state->parts.btnNo = bandButton(state->parts, "btnNo", _(state->opt.btnTextNo), -kButtonGap, once(no));
    state->parts.btnYes = bandButton(state->parts, "btnYes", _(state->opt.btnTextYes), kButtonGap, once(yes));
    // Comes last because it may insert into the finished band through `state->parts`.
    if (decorate) decorate(s, *state);
  });
  scene->on("onEnter", [state](Scene& s) { enterBand(s, state->parts, 0.7); });
  scene->on("onExit", [state](Scene& s) { exitBand(s, state->parts, state->opt.onComplete); });
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

}  // namespace morvane::dialog
