/*
 * Shows two news popups, one about collections and one about level-up rules, as a run of
 * full-screen pages the user taps through. The sequence builds a page, locks input while its
 * animation plays, then waits for goNext, which the page's tap layer sets. The collection popup
 * books its gifts before it enters, because its pages depend on the pearls and gems counted in the
 * scene. The level-up popup books them between its two pages, since the second lists what was
 * granted. On exit the scene fades out and the home tile is refreshed.
 */
#include "src/dialog/news.hpp"

#include "engine/core/device.hpp"
#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/unlock.hpp"
#include "src/home.hpp"

namespace morvane::dialog {

namespace {

// Each newly counted series gives 10 pearls, and one gem comes with each fifth series on the list.
constexpr double kPearlsPerSeries = 10, kSeriesPerGem = 5;

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

void saveAndUpload() {
  USER().save();
  USER().call("upload", true);
}

// A page: a group with an almost invisible full-screen rectangle on top whose tap moves on.
std::shared_ptr<eng::Group> newPage(NewsScene& s, const char* id) {
  auto page = std::make_shared<eng::Group>();
  page->setId(id);
  s.insert(page);
  // The page sequences hand s.page to shrinkAway, so it must point at the page on screen.
  s.page = page;
  return page;
}

void addTapLayer(NewsScene& s, eng::Group& page) {
  auto tap = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, eng::device().actualContentHeight() + 4);
  tap->setId("tap");
  tap->setFillColor({0, 0, 0, 0.01});
  std::weak_ptr<Scene> weak = s.self();
  tap->addListener("touch", [](eng::Event&) { return true; });
  tap->addListener("tap", [weak](eng::Event&) {
    if (auto live = std::static_pointer_cast<NewsScene>(weak.lock())) live->goNext = true;
    return true;
  });
  page.insert(tap);
}

// Clearing goNext first drops a tap left over from before, so that one tap can't skip two pages.
// The condition is the one for going on waiting: it also ends when the scene starts hiding, so the
// task doesn't hang on a dialog that is closing.
void waitTap(NewsScene& s) {
  s.goNext = false;
  WAIT([&s] { return !s.goNext && s.lifecycle < SceneDef::hiding; });
}

// The wait matches the 300 ms of the transition, so the caller builds its next page about when the
// old one is removed. The weak pointer covers a page that is already gone by then.
void shrinkAway(NewsScene& s, const std::shared_ptr<eng::Group>& page) {
  s.transition(page, TransitionParams{.alpha = 0, .xScale = 0.01, .yScale = 0.01, .time = 300, .easing = eng::easing::inQuad,
                                      .onComplete = [w = eng::DisplayWeak(page)] {
                                        if (auto p = w.lock()) p->removeSelf();
                                      }});
  WAIT(300);
}

void continueHint(eng::Group& page) {
  LABEL({.text = _("點擊畫面繼續"), .fontSize = "-2", .set = {.y = BOTTOM(40), .alpha = 0.5, .id = "lblContinue", .parent = &page}});
}

// The news page: the text, the optional second line, the mascot and its bubble. Input stays
// blocked until 1000 ms after the bubble started.
void newsPage(NewsScene& s, const std::string& text, double size, const std::string& second) {
  ScreenLock lock = holdScreenLock();
  auto page = newPage(s, "pageNews");
  page->setAlpha(0);
  LABEL({.text = text, .width = W() - 30, .fontSize = getFontSize() + size, .color = "#FFFFFF",
         .set = {.y = 20, .id = "lblNews", .parent = page.get()}});
  if (!second.empty())
    LABEL({.text = _(second), .fontSize = "+0", .color = ColorValue{1, 1, 0.6}, .set = {.y = 110, .id = "lblExchange", .parent = page.get()}});
  continueHint(*page);
  auto head = std::make_shared<eng::Group>();
  head->setId("head");
  head->setPosition(-65, -20);
  head->setAlpha(0);
  page->insert(head);
  // The mascot and its bubble at the store's sizes for these pictures.
  image("img/ui/dialog/shop/head_1.png", {.width = 70, .height = 70, .id = "face", .parent = head.get()});
  image("img/ui/dialog/shop/head_1.png", {.width = 70, .height = 70, .blendMode = "add", .alpha = 0.1, .id = "glow", .parent = head.get()});
  auto bubble = std::make_shared<eng::Group>();
  bubble->setId("bubble");
  bubble->setPosition(65, -175);
  bubble->setScale(0.01, 0.01);
  bubble->setRotation(-17);
  page->insert(bubble);
  image("img/ui/dialog/shop/dialog_1.png", {.width = 150, .height = 50, .id = "pic", .parent = bubble.get()});
  LABEL({.text = _("重要更新!!"), .fontSize = "+0", .color = ColorValue{0.6, 0.05, 0.05}, .set = {.id = "lblBubble", .parent = bubble.get()}});
  addTapLayer(s, *page);

  s.transition(page, TransitionParams{.alpha = 1, .time = 300});
  // The head climbs from y -20 past its resting place to -140, then swings in shrinking steps to
  // -130. Its delay and first step add up to 500 ms, which is when the bubble starts to grow.
  TransitionChain rise{.steps = {{.y = -140, .alpha = 1, .rotation = -5, .time = 300, .delay = 200, .easing = eng::easing::outQuad},
                                 {.y = -125, .time = 100, .easing = eng::easing::outQuad},
                                 {.y = -132, .time = 100, .easing = eng::easing::outQuad},
                                 {.y = -129, .time = 100, .easing = eng::easing::outQuad},
                                 {.y = -130, .time = 100, .easing = eng::easing::outQuad}}};
  transition::play(head, std::move(rise));
  s.transition(bubble, TransitionParams{.xScale = 1, .yScale = 1, .time = 300, .delay = 500, .easing = eng::easing::outBack});
  WAIT(500 + 1000);
  // The lock has to go before the wait, or no tap would reach the layer.
  lock.release();
  waitTap(s);
}

// A filled picture selects the single-gift layout, and count and note are used just there;
// otherwise the rows come from the scene's gift list. The page translates heading and note itself
// but shows line as given, so the caller translates that one.
struct GiftPage {
  const char* id = "";
  std::string heading{};
  double headingSize = 0;
  std::string line{};     // the glowing line under the heading
  std::string picture{};  // the single granted picture (none: rows of `gift`)
  double count = 0;
  std::string flare{};
  std::string note{};     // under the picture
  double releaseAfter = 0;  // ms after the confetti started growing on
};

// A gift page: spotlight, glowing heading, the granted things, confetti and a flare.
void giftPage(NewsScene& s, const GiftPage& g) {
  ScreenLock lock = holdScreenLock();
  auto page = newPage(s, g.id);
  page->setScale(0.1, 0.1);
  auto light = makeSpotLight(std::string("dialog.news.") + g.id, *page, -120);
  light->setAlpha(0.4);
  light->start();
  GLOW_LABEL({.text = _(g.heading), .fontSize = getFontSize() + g.headingSize, .glowColor = "yellow",
              .set = {.y = -120, .id = "lblHeading", .parent = page.get()}});
  if (!g.line.empty())
    GLOW_LABEL({.text = g.line, .fontSize = getFontSize() + 5, .glowColor = "blue", .set = {.y = -75, .id = "lblLine", .parent = page.get()}});
  if (!g.picture.empty()) {
    image(g.picture, {.scale = 0.5, .id = "pic", .parent = page.get()});
    image(g.picture, {.scale = 0.5, .blendMode = "add", .alpha = 0.3, .id = "picGlow", .parent = page.get()});
    BITMAP_LABEL({.text = "x" + numberToText(g.count), .font = "number", .fontSize = 24,
                  .set = {.y = 55, .id = "lblCount", .parent = page.get()}});
    if (!g.note.empty())
      LABEL({.text = _(g.note), .fontSize = "+0", .set = {.y = 100, .id = "lblNote", .parent = page.get()}});
  } else {
    // Rows lie 30 apart from y -50, so three gifts sit at -50, -20 and 10. A code that findItem
    // doesn't know still gets a row, with the code as its name and no picture.
    double y = -50;
    for (const Json& e : s.gift) {
      const std::string code = e.value("code", "");
      const auto item = data::findItem(USER().ds(), code);
      auto row = std::make_shared<eng::Group>();
      row->setId("gift_" + code);
      row->setY(y);
      page->insert(row);
      if (item) image(item->pic.path, {.x = -40, .scale = item->pic.scale / 2, .id = "pic", .parent = row.get()});
      LABEL({.text = (item ? _(item->name) : code) + " x" + numberToText(toNumber(e.value("amount", Json(0))).value_or(0)),
             .align = "left", .fontSize = 15, .set = {.anchor = eng::Point{0, 0.5}, .x = -20, .id = "lbl", .parent = row.get()}});
      y += 30;
    }
  }
  continueHint(*page);
  std::vector<eng::DisplayPtr> confetti;
  for (int i = 0; i < 2; ++i)
    if (auto c = image("img/ui/dialog/shop/confetti_1.png",
                       {.xScale = i == 0 ? 0.1 : -0.1, .yScale = 0.1, .alpha = 0, .id = i == 0 ? "confetti1" : "confetti2", .parent = page.get()}))
      confetti.push_back(c);
  addTapLayer(s, *page);

  s.transition(page, TransitionParams{.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
  prepareParticle(g.flare);
  const std::string name = std::string("dialog.news.flare.") + g.id;
  // The page may be gone when the timer fires, so it is held weakly and no emitter is made then.
  // The flare and its name are copied because g belongs to the caller.
  s.delay(200, [weak = std::weak_ptr<eng::Group>(page), flare = g.flare, name](const eng::TimerEvent&) {
    auto p = weak.lock();
    if (!p) return;
    auto fx = EMITTER(EmitterOptions{.name = name, .particle = {{"name", flare}, {"rate", 8}}, .leadTime = 500.0,
                                     .set = {.id = "flare", .parent = p.get()}});
    fx->change(flare, 1, 200);
  });
  for (std::size_t i = 0; i < confetti.size(); ++i) {
    const double sx = i == 0 ? 1 : -1;
    TransitionChain grow{.steps = {{.alpha = 1, .xScale = 0.8 * sx, .yScale = 0.8, .time = 500, .easing = eng::easing::outCubic},
                                   {.alpha = 0, .xScale = 1.5 * sx, .yScale = 1.5, .time = 5000, .delay = 400}}};
    transition::play(confetti[i], std::move(grow));
  }
  // The first confetti step takes 500 ms and the second waits 400, so with releaseAfter 1000 taps
  // count from 1900 ms. The fade runs on to 5900 ms and doesn't hold up the user.
  WAIT(500 + 400 + g.releaseAfter);
  lock.release();
  waitTap(s);
}

void enterBackdrop(NewsScene& s) {
  playSound("click_3");
  s.transition(s.bg, TransitionParams{.alpha = 0.8, .time = 500, .easing = eng::easing::outQuad});
}

void leave(NewsScene& s) {
  s.transition(s.self(), TransitionParams{.alpha = 0, .time = 500});
  WAIT(500);
  if (auto home = std::dynamic_pointer_cast<HomeScene>(storyboard().getScene("home"))) home->updateTile();
}

void build(NewsScene& s) {
  loadUiKit();
  // Emptying the scene first lets it be built again without doubled parts; the backdrop goes in
  // before the pages so that they lie over it.
  removeAllChildren(&s);
  s.bg = backdrop();
  s.bg->setFillColor({0.05, 0.05, 0.05, 1});
  s.bg->setAlpha(0.2);
  s.insert(s.bg);
}

void collectionPages(NewsScene& s) {
  enterBackdrop(s);
  newsPage(s, _("新功能\n完成『收集品系列一組』\n可免費獲得『珍珠十粒』"), 5, s.pearls > 0 ? "已完成之收集品會直接兌換" : "");
  // Gems are counted only along with pearls, so no pearls means no gems. With an empty list
  // before, three completed series give 30 pearls and two pages; five give 50 pearls, one gem and
  // three pages.
  if (s.pearls <= 0) return s.hide();
  playSound("collect");
  shrinkAway(s, s.page);
  giftPage(s, {.id = "pagePearl", .heading = "免費兌換", .headingSize = 45,
               .line = _("珍珠 x") + numberToText(s.pearls) + _(" 完成"), .picture = "img/item/pearl.png", .count = s.pearls,
               .flare = "chestFlare", .releaseAfter = 1000});
  if (s.gems <= 0) return s.hide();
  playSound("levelup");
  shrinkAway(s, s.page);
  giftPage(s, {.id = "pageGem", .heading = "獲得秘密獎勵", .headingSize = 30,
               .line = _("寶石 x") + numberToText(s.gems) + _(" 完成"), .picture = "img/icon/gem.png", .count = s.gems,
               .flare = "gemFlare", .note = "每完成 5 組收集系列\n可獲得寶石x1", .releaseAfter = 500});
  s.hide();
}

void levelUpPages(NewsScene& s) {
  enterBackdrop(s);
  newsPage(s,
           _("1. 新功能：能力提升道具\n在挑戰關卡魔王時，可以使用道具幫助您贏得對戰\n\n"
             "2. 規則改變：升級時改為獲得隨機獎勵，舊玩家將依照目前等級一次獲得所有獎勵"),
           4, "");
  playSound("collect");
  shrinkAway(s, s.page);
  grantLevelUpNews(s);
  giftPage(s, {.id = "pageGift", .heading = "免費領取", .headingSize = 45, .flare = "chestFlare", .releaseAfter = 1000});
  playSound("levelup");
  shrinkAway(s, s.page);
  s.hide();
}

ScenePtr makeNews(bool collection) {
  auto scene = storyboard().newScene<NewsScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [collection](Scene& me) {
    auto& s = static_cast<NewsScene&>(me);
    build(s);
    if (collection) grantCollectionNews(s);
    else saveAndUpload();
  });
  scene->on("afterEnter", [collection](Scene& me) {
    auto& s = static_cast<NewsScene&>(me);
    if (collection) collectionPages(s);
    else levelUpPages(s);
  });
  scene->on("onExit", [](Scene& me) { leave(static_cast<NewsScene&>(me)); });
  return scene;
}

}  // namespace

void grantCollectionNews(NewsScene& s) {
  s.pearls = 0;
  s.gems = 0;
  User& user = USER();
  UserAttrs& attrs = user.data().attrs;
  if (!attrs.get("series").is_array()) attrs.set("series", Json::array());
  user.call("resetCompleteSeriesCount");
  const Json owned = attrs.get("collection");
  if (owned.is_array()) {
    for (const Json& id : owned) {
      if (!id.is_number()) continue;
      const RowPtr piece = user.ds().find("collection", id);
      if (!piece) continue;
      const Json series = user.call("checkCollectionSeriesCompleted", Json::array({Json{{"code", piece->code}}}));
      if (!series.is_object() || !series.contains("id")) continue;
      Json& counted = *attrs.table("series");
      // The list is part of the record, so a series earns once: a second piece of the same series,
      // or a later run, finds it here and is skipped.
      if (indexOf(counted, series["id"])) continue;
      counted.push_back(series["id"]);
      s.pearls += kPearlsPerSeries;
      // The gem goes by the length of the whole list, not by this run: with three series listed
      // and three new ones the sizes are 4, 5 and 6, which gives one gem and 30 pearls.
      if (counted.size() % static_cast<std::size_t>(kSeriesPerGem) == 0) s.gems += 1;
    }
  }
  if (s.pearls > 0) user.call("add", Json::array({"item#pearl=" + numberToText(s.pearls)}));
  if (s.gems > 0) user.call("add", Json::array({"item#gem=" + numberToText(s.gems)}));
  saveAndUpload();
}

void grantLevelUpNews(NewsScene& s) {
  User& user = USER();
  const double level = std::min(user.data().lv(), NewsScene::kMaxGiftLevel);
  s.gift = user.call("getAllLevelUpPrize", Json::array({numberJson(level)}));
  // giftPage walks this list, so an answer that isn't an array becomes an empty one and the page
  // shows no rows.
  if (!s.gift.is_array()) s.gift = Json::array();
  // Set even when there is no gift, and before the save so that it is stored too.
  user.data().flag["tutorNewsLevelup"] = 1;
  // The outer array is the argument list, so the gifts arrive as one argument.
  if (!s.gift.empty()) user.call("add", Json::array({s.gift}));
  saveAndUpload();
}

void registerNewsDialogs() {
  registerSceneModule("src.dialog.newsCollection", [] { return makeNews(true); });
  registerSceneModule("src.dialog.newsLevelUp", [] { return makeNews(false); });
}

}  // namespace morvane::dialog
