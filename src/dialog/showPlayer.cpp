// "dialog.showPlayer": another player's card. The picture, the name and the lines of stage, win
// rate, wins and collection come from the record it is shown with (a row of the friends' list);
// the level and the hexagon from the player's card on the game server, fetched at entry. The
// request is cancelled when the card closes first, and a late reply changes nothing.
#include <cmath>

#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/showPlayer.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/friendList.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/loading.hpp"
#include "src/ui/picture.hpp"

namespace morvane::dialog {

namespace {

// Builds the card's nodes once in the factory, then fills them in two stages. On beforeEnter the
// picture and name are set from the passed row and a profile request is sent; the reply goes
// through answered to fill, which adds the text lines and grows the chart, or ends as a message in
// the spinner. The row is kept in options because the counts are read from it again when the reply
// comes. The pending flag is the gate between reply and exit: whichever comes first clears it, and
// the other then has nothing to do.
constexpr double kBandH = 200, kDim = 0.6, kDimMs = 300, kGrowMs = 200, kShownMs = 300, kFadeMs = 300;
constexpr double kLineGap = 24;

class ShowPlayerScene : public Scene {
 public:
  using Scene::Scene;
  Json options = Json::object();
  std::shared_ptr<eng::Rect> bg, band;
  std::shared_ptr<eng::Group> card, lines;
  std::shared_ptr<PictureFrame> picture;
  std::shared_ptr<RadarChart> hexagon;
  std::shared_ptr<Spinner> spinner;
  // 0 stands for no request to cancel.
  HttpHandle request = 0;
  bool pending = false;
};

// A missing key gives JSON null, so callers can pass the result straight to toNumber or fieldText
// without testing for the key first.
Json optionOf(const Json& o, const char* key) {
  const auto it = o.find(key);
  return it == o.end() ? Json(nullptr) : *it;
}

double numberOption(const Json& o, const char* key) { return toNumber(optionOf(o, key)).value_or(0); }

// Cuts the fraction off, so 12.9 shows as 12. NaN and the infinities give 0, because converting
// them to int is undefined.
int whole(double v) { return static_cast<int>(std::isfinite(v) ? v : 0); }

// The stage, wins and collection come from the row in options; only the level and the chart use
// the fetched profile.
void fill(ShowPlayerScene& s, const PlayerProfile& profile) {
  const Json& o = s.options;
  const double play = numberOption(o, "play"), win = numberOption(o, "win");
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"lblLv", _F("等級: %d", whole(profile.lv))},
      {"lblStage", _F("進度: 第%d關", whole(numberOption(o, "stage")))},
      {"lblRate", _F("勝率: %.1f%%", playerWinRate(play, win))},
      {"lblWin", _F("勝場: %d", whole(win))},
      {"lblCollection", _F("收集: %d", whole(numberOption(o, "collection")))}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto l = line(texts[i].second, 13);
    l->setId(texts[i].first);
    l->setAnchor(0, 0.5);
    // Centres the five lines on the group's origin: index 0 lands at -48, index 2 at 0 and index 4
    // at 48.
    l->setPosition(0, (static_cast<double>(i) - 2) * kLineGap);
    s.lines->insert(l);
  }
  // The group has had alpha 0 since build, so the lines inserted above stay invisible until this
  // fade.
  s.transition(s.lines, {.alpha = 1, .time = kFadeMs});
  if (s.hexagon) s.hexagon->growToLv(playerAbility(profile), profile.lv);
  s.spinner->hide();
}

void answered(ShowPlayerScene& s, const HttpEvent& e) {
  // Cleared before any branch, so that beforeExit does not cancel a request that has already
  // ended, whether it succeeded or not.
  s.pending = false;
  s.request = 0;
  if (e.isError || e.isFailed) {
    std::string message = e.errorMsg.empty() ? _("伺服器錯誤") : e.errorMsg;
    // This error code has its own wording, which replaces even a message sent by the server.
    if (e.error == "user_not_found") message = _("找不玩家資料");
    s.spinner->setPosition(0, 0);
    s.spinner->hide(message);
    return;
  }
  // A reply without an error flag can still be unreadable as a profile; the lines then stay hidden
  // and the spinner carries the message.
  const std::optional<PlayerProfile> profile = readPlayerProfile(e);
  if (!profile) {
    s.spinner->setPosition(0, 0);
    s.spinner->hide(_("伺服器回應格式錯誤"));
    return;
  }
  fill(s, *profile);
}

void build(ShowPlayerScene& s) {
  // The close handler is stored in the scene's own children, so it holds the scene weakly; a
  // shared pointer would make a cycle that keeps the scene alive.
  std::weak_ptr<Scene> weak = s.self();
  const auto close = [weak] {
    auto live = weak.lock();
    // Presses during the entry or exit animation are dropped, so one showing is not hidden twice.
    if (!live || live->lifecycle != SceneDef::shown) return;
    playSound("click_2");
    live->hide();
  };
  s.bg = backdrop(close);
  s.bg->setId("bg");
  s.bg->setAlpha(0);
  s.insert(s.bg);
  s.card = std::make_shared<eng::Group>();
  s.card->setId("dialog");
  s.insert(s.card);
  s.band = band(kBandH, "blue_3", "tb");
  s.band->setId("band");
  s.card->insert(s.band);
  s.picture = std::dynamic_pointer_cast<PictureFrame>(UI({.options = {{"path", "ui.picture"}, {"id", "picture"}}, .parent = s.card.get()}));
  if (s.picture) s.picture->setPosition(-W() / 2 + 70, -12);
  s.hexagon = std::dynamic_pointer_cast<RadarChart>(UI({.options = {{"path", "ui.hexagon"}, {"id", "hexagon"}}, .parent = s.card.get()}));
  if (s.hexagon) s.hexagon->setPosition(W() / 2 - 70, -12);
  s.lines = std::make_shared<eng::Group>();
  s.lines->setId("lines");
  s.lines->setPosition(-W() / 2 + 136, -14);
  s.lines->setAlpha(0);
  s.card->insert(s.lines);
  s.spinner = std::dynamic_pointer_cast<Spinner>(
      UI({.options = {{"path", "ui.loading"}, {"id", "loading"}, {"msg", ""}, {"color", "#ffffff"}}, .parent = s.card.get()}));
  s.spinner->setPosition(0, -10);
  auto ok = button("btnClose", _("確認"), close);
  ok->setY(kBandH / 2 - 24);
  s.card->insert(ok);
}

}  // namespace

// The test avoids a division by zero for a player without matches; 25 wins in 40 plays give 62.5.
double playerWinRate(double play, double win) { return play > 0 ? win * 100 / play : 0; }

std::array<double, 6> playerAbility(const PlayerProfile& profile) {
  // Starting from ones covers the missing pairs. A pair (10, 3) gives 7, while (2, 5) would give
  // -3 and is raised to 1; pairs beyond the sixth are ignored.
  std::array<double, 6> values{1, 1, 1, 1, 1, 1};
  for (std::size_t i = 0; i < profile.c1.size() && i < 6; ++i)
    values[i] = std::max(1.0, profile.c1[i].first - profile.c1[i].second);
  return values;
}

ScenePtr makeShowPlayer() {
  auto scene = storyboard().newScene<ShowPlayerScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  // Must run before the scene is shown, since beforeEnter uses the spinner without checking that
  // it exists.
  build(*scene);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ShowPlayerScene&>(base);
    // The defaults go in first and the row's own keys overwrite them; data that is not an object
    // leaves these empty strings.
    Json o{{"uid", ""}, {"name", ""}, {"fbid", ""}};
    if (p.data.is_object())
      for (const auto& [key, value] : p.data.items()) o[key] = value;
    s.options = o;
    s.opt.data = o;
    s.spinner->show();
    std::weak_ptr<Scene> weak = s.self();
    // Set before the call, so that a reply delivered while the call is still running would pass
    // the pending test in the handler.
    s.pending = true;
    auto started = SERVER().getPlayerProfile(fieldText(optionOf(o, "uid")), [weak](const HttpEvent& e) {
      auto live = std::static_pointer_cast<ShowPlayerScene>(weak.lock());
      // The comparison relies on the lifecycle values being ordered, with hiding and whatever
      // follows it counting as closed.
      if (!live || !live->pending || live->lifecycle >= SceneDef::hiding) return;  // the card has gone
      try {
        answered(*live, e);
      } catch (...) {
        rethrowIfUnwind();  // a fault in the reply leaves the card as it is
        if (logEnabled()) logText("[dialog.showPlayer] the reply could not be shown");
      }
    });
    s.request = started ? started->handle : 0;
    const std::string nick = fieldText(optionOf(o, "nick"));
    if (s.picture) {
      // A non-empty nick takes precedence over the name.
      s.picture->setName(nick.empty() ? Json(fieldText(optionOf(o, "name"))) : Json(nick));
      s.picture->setImg(Json{{"fbid", optionOf(o, "fbid")}, {"avatar", optionOf(o, "avatar")}});
    }
  });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ShowPlayerScene&>(base);
    s.card->setScale(0.1, 0.1);
    s.card->setAlpha(0);
    s.transition(s.bg, {.alpha = kDim, .time = kDimMs});
    s.transition(s.card, {.alpha = 1, .xScale = 1, .yScale = 1, .time = kGrowMs});
    // Covers the longer of the two transitions: 300 ms for the dimming against 200 ms for the
    // growth.
    WAIT(kShownMs);
  });
  scene->on("beforeExit", [](Scene& base) {
    auto& s = static_cast<ShowPlayerScene&>(base);
    if (s.pending && s.request) httpCancel(s.request);
    // Cleared even when there was no handle to cancel, so a reply that still arrives is dropped by
    // the handler.
    s.pending = false;
    s.request = 0;
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ShowPlayerScene&>(base);
    s.transition(s.card, {.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = kGrowMs});
    s.transition(s.bg, {.alpha = 0, .time = kDimMs});
    WAIT(kDimMs);
    // The cast gives null when the friends' list is not loaded, and waking it is then skipped.
    if (auto f = std::dynamic_pointer_cast<FriendListScene>(s.board().getScene("friendList"))) f->wakeList();
    if (ScenePtr below = s.getParentScene()) below->hideHighlight();
  });
  // Returns true in every state, including when the card is not fully shown and the press does
  // nothing.
  scene->on("onAndroidBack", [](Scene& base) {
    if (base.lifecycle == SceneDef::shown) {
      playSound("click_2");
      base.hide();
    }
    return true;
  });
  return scene;
}

void registerShowPlayerDialog() { registerSceneModule("src.dialog.showPlayer", [] { return makeShowPlayer(); }); }

}  // namespace morvane::dialog
