/*
 * Runs the screen on which the player accepts or declines a boss fight. The registered factory
 * calls build() for the parts that need no stage data; prepare() then resolves stage, quest, boss
 * and rule and fills those parts in, so it depends on build() having run. enter() slides
 * everything into place and starts the music timer, and afterEnter() runs booster tutorials and
 * may suggest a booster. Yes compares the player's coins with the fee and opens the match, ticket
 * or shortage dialog, while No marks the city map for waking, which exit() does last.
 */
#include "src/dialog/showBoss.hpp"

#include <algorithm>

#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/_USER.hpp"
#include "src/data/article.hpp"
#include "src/data/item.hpp"
#include "src/data/room.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/stageList.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "src/ui/stageList/stageMap.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPanelTop = -20;  // the panel's top: 20 above the centre
constexpr double kTextX = 60;    // the panel's texts stand right of the centre

Color c255(double r, double g, double b) { return *COLOR(r, g, b); }
Color hex(const char* text) { return *COLOR(text); }

// The city map of the stage list when it is the main scene and has one open.
std::shared_ptr<StageMap> openMap() {
  // Null covers three cases alike: no main scene, a main scene of another type, and a stage list
  // without an open map. Callers test the result before using it.
  auto list = std::dynamic_pointer_cast<StageListScene>(storyboard().getScene("#main"));
  return list ? list->stageMap : nullptr;
}

// An answer that does not convert to a number counts as holding none.
double heldOf(const std::string& code) { return toNumber(USER().call("get", Json::array({"item", code}))).value_or(0); }

// Only a JSON boolean true passes. Null, a number such as 1 or a string reads as false, so an
// unexpected answer leaves a function locked.
bool userSays(const char* op, const std::string& code) {
  const Json r = USER().call(op, Json::array({code}));
  return r.is_boolean() && r.get<bool>();
}

// Serves plain and bitmap labels alike through HasText. A null object or one without text is
// skipped silently, because the cast then gives null.
void setText(const eng::DisplayPtr& o, const std::string& text) {
  if (auto* t = dynamic_cast<HasText*>(o.get())) t->setText(text);
}

}  // namespace

// Fields left unset carry meaning for applyTint(): without a duotone the room picture keeps its
// own colours, and without an overlay a fallback gradient is used. An empty or unknown colour name
// ends in the last branch, which sets the standard duotone and leaves the rest at the defaults of
// BossTint.
BossTint bossTint(const std::string& color) {
  BossTint t;
  const std::pair<Color, Color> standard{{0.7, 0.3, 0.3, 1}, {1, 0.6, 0.4, 1}};
  const auto duo = [](Color a, Color b) { return std::optional<std::pair<Color, Color>>({a, b}); };
  if (color == "orange") {
    t.duotone = standard;
    t.overlay = BossTint::Overlay{hex("#fec76c"), hex("#ed3ea4"), 0.1};
    t.plateAlpha = 0.4;
  } else if (color == "blue") {
    t.duotone = duo(c255(0, 80, 150), c255(40, 152, 198));
    t.overlay = BossTint::Overlay{hex("#9eefe1"), hex("#4222f1"), 0.2};
    t.plateAlpha = 0.3;
  } else if (color == "green") {
    t.duotone = duo(c255(100, 110, 150), c255(21, 178, 79));
    t.overlay = BossTint::Overlay{hex("#9eefe1"), hex("#4222f1"), 0.2};
    t.plateAlpha = 0.3;
  } else if (color == "red") {
    t.duotone = duo(c255(87, 67, 60), c255(224, 88, 87));
    // An alpha of 0 hides the overlay. Leaving the overlay unset instead would bring in the
    // fallback of applyTint(), which is visible at 0.2.
    t.overlay = BossTint::Overlay{hex("#9eefe1"), hex("#4222f1"), 0};
    t.plateAlpha = 0.3;
  } else if (color == "yellow") {
    t.duotone = duo(c255(87, 67, 60), c255(221, 157, 21));
    t.overlay = BossTint::Overlay{hex("#9eefe1"), hex("#4222f1"), 0};
    t.plateAlpha = 0.4;
  } else if (color == "purple") {
    t.duotone = duo(c255(116, 64, 102), c255(205, 98, 104));
    t.overlay = BossTint::Overlay{hex("#fecdd3"), hex("#4222f1"), 0.1};
    t.plateAlpha = 0.3;
  } else if (color == "purple_2") {
    t.duotone = duo(hex("#76316A"), hex("#6E93AE"));
    t.overlay = BossTint::Overlay{hex("#a1c3d1"), hex("#ed3ea4"), 0.1};
    t.plateAlpha = 0.4;
  } else if (color == "white") {
    t.whitePlate = true;
    t.plateAlpha = 0.4;
  } else {
    t.duotone = standard;
  }
  return t;
}

// Longer names get smaller letters, with underscores counted: "san_francisco" has 13 characters
// and gets 66, 7 to 11 characters get 80, and 6 or fewer get 90. prepare() still scales the label
// down if the result is too wide.
double cityNameSize(const std::string& code) {
  if (code.size() > 11) return 66;
  if (code.size() < 7) return 90;
  return 80;
}

std::string cityNameText(const std::string& code) {
  std::string s = code;
  // The cast to unsigned char is required, as std::toupper is undefined for negative char values.
  // "san_francisco" becomes "SAN FRANCISCO".
  for (char& c : s) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Null is a normal answer: the list stays empty while boosters are locked, since buildPanel() then
// makes no toggles.
std::shared_ptr<BoosterToggle> BossScreen::toggle(const std::string& key) const {
  for (const auto& t : toggles)
    if (t->opt.booster == key) return t;
  return nullptr;
}

// Rows count from 1, so callers add 1 to a list index. Row 1 lies kTagTop below the upper screen
// edge and row 3 two steps of kTagStep further down.
double BossScreen::tagY(int n) { return -H() / 2 + kTagTop + kTagStep * (n - 1); }

// With a key only that toggle is updated, and an unknown key changes nothing; without one all
// toggles get the same flag. An unset flag is handed on as it is. The sound plays once per call
// and just for an explicit true, however many toggles follow.
void BossScreen::updateBooster(std::optional<std::string> key, std::optional<bool> flag) {
  if (flag && *flag) playSound("blip");
  if (key) {
    if (auto t = toggle(*key)) t->update(flag);
    return;
  }
  for (const auto& t : toggles) t->update(flag);
}

// One strip per key: a second call for a key already listed returns early. The id built from the
// key is what hideBoosterTag() searches for, so both must form it the same way.
void BossScreen::showBoosterTag(const std::string& key, bool instant) {
  for (const auto& s : boosterTag)
    if (s->id() == "boosterTag_" + key) return;
  static const std::map<std::string, std::string> kTexts{
      {"ans", "隱藏錯誤答案 1 個"}, {"score", "答對分數加成 30%"}, {"time", "回合時間增加 2 秒"}};
  auto strip = std::make_shared<eng::Group>();
  strip->setId("boosterTag_" + key);
  // The strip's origin is its right end, so it slides in from the screen's right edge.
  auto band = std::make_shared<eng::Rect>(190, 25);
  band->setId("band");
  band->setPosition(-95, 0);
  band->setFill(eng::Paint::linear({.color1 = {0, 0, 0, 0.7}, .color2 = {0, 0, 0, 0}, .p1 = {1, 0}, .p2 = {0, 0}}));
  strip->insert(band);
  const auto it = kTexts.find(key);
  // A key without an entry in the table is shown as its own text.
  auto text = LABEL({.text = _(it == kTexts.end() ? key : it->second), .align = "right", .fontSize = "-3",
                     .color = "#fff", .set = {.anchor = eng::Point{1, 0.5}, .x = -8, .y = 0, .id = "text"}});
  strip->insert(text);
  auto rule = std::make_shared<eng::Rect>(180, 1);
  rule->setId("line");
  rule->setPosition(-90, 13);
  rule->setFillColor({1, 1, 1, 0.2});
  strip->insert(rule);
  insert(strip);
  boosterTag.push_back(strip);
  // The strip is already in the list here, so the new size is its row number: the first strip gets
  // row 1.
  const double y = tagY(static_cast<int>(boosterTag.size()));
  const double to = W() / 2 - kTagRight;
  // With its origin at the right end and a width of 190, a strip at W() / 2 + 190 has its left
  // edge exactly on the screen edge and is out of sight.
  strip->setPosition(instant ? to : W() / 2 + 190, y);
  if (!instant) transition(strip, {.x = to, .time = 300, .easing = eng::easing::outBack});
}

void BossScreen::hideBoosterTag(const std::string& key, bool instant) {
  const auto it = std::find_if(boosterTag.begin(), boosterTag.end(),
                               [&](const auto& s) { return s->id() == "boosterTag_" + key; });
  if (it == boosterTag.end()) return;
  // This copy keeps the strip alive after the erase below, which drops the list's own reference.
  std::shared_ptr<eng::Group> strip = *it;
  // Erased before the slide starts, not after it. The remaining strips can close the gap at once,
  // and the same key can be shown again while the old strip is still leaving.
  boosterTag.erase(it);
  if (instant) {
    strip->removeSelf();
  } else {
    // The callback holds the strip weakly, so it neither prolongs the strip's life nor touches one
    // that has gone before the slide ends.
    std::weak_ptr<eng::Group> weak = strip;
    transition(strip, {.x = W() / 2 + 190, .time = 300, .easing = eng::easing::outQuad, .onComplete = [weak] {
                         if (auto s = weak.lock()) s->removeSelf();
                       }});
  }
  // Closes the gap: when the first of three strips goes, the second moves from row 2 to row 1 and
  // the third from row 3 to row 2.
  for (std::size_t i = 0; i < boosterTag.size(); ++i) {
    const double y = tagY(static_cast<int>(i) + 1);
    if (instant) boosterTag[i]->setY(y);
    else transition(boosterTag[i], {.y = y, .time = 300, .easing = eng::easing::outQuad});
  }
}

void BossScreen::gotoMatch() {
  playSound("start");
  // The chosen boosters are handed to the session's match before the match dialog opens, so they
  // are in place when it starts.
  SESSION().match().setBooster(GAME().booster);
  board().showOverlay("dialog.match");
}

// Coins equal to the fee are enough: with a fee of 500, a player with 500 goes on to the match and
// one with 499 does not. Without a rule the fee counts as 0. isTicketOffered was settled in
// prepare() and is not looked up again here.
void BossScreen::onYes() {
  const double coins = USER().data().coin();
  const double bet = rule ? rule->bet : 0;
  if (coins < bet) {
    if (isTicketOffered) {
      // Yes keeps its pressed look until the ticket dialog resets it.
      board().showOverlay("dialog.useTicket");
    } else {
      board().showOverlay("dialog.resourceNotEnough",
                          {.data = Json{{"title", "入場費不足"}, {"price", Json{{"coin", numberJson(bet)}}}}});
      // The button does not cancel its pressed state by itself, so it is released here; the screen
      // stays open behind the shortage dialog.
      if (btnYes) btnYes->reset();
    }
    return;
  }
  gotoMatch();
}

void BossScreen::onNo() {
  // The backdrop, the button and the back key all lead here. Once hiding has begun, further calls
  // are dropped, so the sound and hide() are not repeated.
  if (lifecycle >= SceneDef::hiding) return;
  // Tells exit() to wake the city map that prepare() put to sleep.
  isWakeupMap = true;
  playSound("click_2");
  // A cancel before the boss music starts must not be followed by it.
  timer::cancel(music_);
  if (auto* audio = findAUDIO()) audio->play("music", "main");
  hide();
}

// Makes the parts that do not depend on a stage, with empty texts for prepare() to fill. Later
// inserts lie above earlier ones, which is why the panel, made early, is brought to the front at
// the end.
void BossScreen::build() {
  declareSound("start");
  declareSound("click_2");
  declareSound("blip");
  // A booster function still waiting for its unlock animation counts too, so the toggles exist by
  // then. This must be set before buildPanel(), which takes its height, font sizes and toggles
  // from it.
  isBoosterUnlocked = userSays("isFunctionUnlocked", "booster") || userSays("isFunctionNeedsUnlockAnimation", "booster");

  groupBg = std::make_shared<eng::Group>();
  groupBg->setId("groupBg");
  groupBg->setAlpha(0);
  insert(groupBg);
  auto catcher = std::make_shared<eng::Rect>(W(), H());
  catcher->setId("touch");
  catcher->setFillColor({0, 0, 0, 0});
  // The rectangle is fully transparent, so hit testing is switched on explicitly to make it catch
  // taps beside the panel, which count as No.
  catcher->setHitTestable(true);
  // The handler is kept by an object inside this scene. A strong pointer in it would form a cycle
  // and keep the scene from being freed.
  std::weak_ptr<Scene> weak = self();
  set(eng::DisplayPtr(catcher), SetOptions{.onRelease = [weak](eng::TouchEvent&) {
                                              if (auto s = std::dynamic_pointer_cast<BossScreen>(weak.lock())) s->onNo();
                                            }});
  groupBg->insert(catcher);
  catcher_ = catcher;

  buildPanel();
  shade = IMG(ImgOptions{.image = {.path = "img/bg/dialog.png"}, .set = {.width = W(), .height = H(), .alpha = 0.4, .id = "shade"}});
  if (shade) {
    shade->setHitTestable(false);
    insert(shade);
  }
  lblCityName = BITMAP_LABEL({.text = "", .font = "title", .fontSize = 80, .align = "right",
                              .set = {.anchor = eng::Point{1, 1}, .id = "lblCityName", .parent = this}});
  bossTalk = std::make_shared<BossTalk>();
  bossTalk->setId("bossTalk");
  insert(bossTalk);
  buildBet();
  // The panel above the talk and the shade, so its touches never reach the background.
  static_cast<eng::DisplayObject&>(*dialog).toFront();
}

void BossScreen::buildPanel() {
  dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  insert(dialog);
  // The plate is 180 high with the row of toggles and 160 without. Its children are placed from
  // its middle, so the top edge is at -90 or -80.
  const double plateH = isBoosterUnlocked ? 180 : 160;
  auto p = std::make_shared<eng::Rect>(W(), plateH);
  p->setId("plate");
  p->setFillColor({0, 0, 0, 1});
  // The plate takes touches and answers them with an empty handler. Without it, a tap between the
  // buttons would reach the catcher behind and close the screen.
  p->setHitTestable(true);
  set(eng::DisplayPtr(p), SetOptions{.onRelease = [](eng::TouchEvent&) {}});
  dialog->insert(p);
  plate = p;
  for (double y : {-plateH / 2, plateH / 2}) {
    auto l = std::make_shared<eng::Rect>(W(), 1);
    l->setPosition(0, y);
    l->setFillColor({1, 1, 1, 0.2});
    dialog->insert(l);
  }
  const double top = -plateH / 2;
  desc = LABEL({.text = "", .width = 190, .fontSize = isBoosterUnlocked ? "-1" : "+0", .color = "#fff",
                .set = {.x = kTextX, .y = top + 24, .id = "desc", .parent = dialog.get()}});
  lblCounter = BITMAP_LABEL({.text = "", .font = "title", .fontSize = isBoosterUnlocked ? 33.0 : 38.0,
                             .set = {.x = kTextX, .y = top + (isBoosterUnlocked ? 55 : 62), .id = "lblCounter",
                                     .parent = dialog.get()}});
  const double buttonH = isBoosterUnlocked ? 34 : 36;
  // Leaves 12 units between button and plate edge: 90 - 17 - 12 = 61 with toggles, 80 - 18 - 12 =
  // 50 without.
  const double buttonY = plateH / 2 - buttonH / 2 - 12;
  std::weak_ptr<Scene> weak = self();
  // Wraps a member function as a touch handler that works only while the screen is fully shown.
  // Taps during the entry or exit slides are ignored, as are taps after the scene has gone.
  const auto act = [weak](void (BossScreen::*fn)()) {
    return [weak, fn](eng::TouchEvent&) {
      if (auto s = std::dynamic_pointer_cast<BossScreen>(weak.lock()); s && s->lifecycle == SceneDef::shown) ((*s).*fn)();
    };
  };
  btnNo = ROUND_BUTTON({.onRelease = act(&BossScreen::onNo), .isAutoCancel = false, .width = 80, .height = buttonH,
                        .text = _("取消"), .set = {.x = kTextX - 45, .y = buttonY, .id = "btnNo", .parent = dialog.get()}});
  btnYes = ROUND_BUTTON({.onRelease = act(&BossScreen::onYes), .isAutoCancel = false, .width = 80, .height = buttonH,
                         .text = _("確定"), .set = {.x = kTextX + 45, .y = buttonY, .id = "btnYes", .parent = dialog.get()}});
  if (isBoosterUnlocked) {
    // The toggles stand at 5, 60 and 115 and so on, 55 apart, which puts the second one right on
    // kTextX.
    double x = kTextX - 55;
    for (const char* key : kBoosters) {
      auto t = makeBoosterToggle({.scene = this, .booster = key, .x = x, .y = top + 95});
      dialog->insert(t);
      toggles.push_back(t);
      x += 55;
    }
  }
  // Parked below the screen: with the middle a full plate height under the lower edge, the top is
  // still half a plate height out of sight. enter() brings it up.
  dialog->setPosition(0, H() / 2 + plateH);
  dialog->setAlpha(0);
}

// Only the rule line gets its offset here. The coin and the label stand left of the amount, so
// prepare() places them once the width of that text is known.
void BossScreen::buildBet() {
  groupBet = std::make_shared<eng::Group>();
  groupBet->setId("groupBet");
  insert(groupBet);
  labelBet = LABEL({.text = _("入場費:"), .align = "right", .fontSize = "-1", .color = "#fff",
                    .set = {.anchor = eng::Point{1, 0.5}, .id = "labelBet", .parent = groupBet.get()}});
  imgCoin = IMG(ImgOptions{.image = {.path = "img/icon/coin.png"}, .set = {.scale = 0.5, .id = "imgCoin", .parent = groupBet.get()}});
  labelMoney = BITMAP_LABEL({.text = "0", .font = "title", .fontSize = 22, .align = "right",
                             .set = {.anchor = eng::Point{1, 0.5}, .id = "labelMoney", .parent = groupBet.get()}});
  labelRule = LABEL({.text = "", .align = "right", .fontSize = "-3", .color = "#fff",
                     .set = {.anchor = eng::Point{1, 0.5}, .y = 17, .id = "labelRule", .parent = groupBet.get()}});
}

// Turns the parameters into stage, quest, rule and boss, then fills the screen in an order where
// later steps use earlier ones. Throws ProgrammingError when no stage, quest or avatar can be
// found, so the code after each check uses them without testing for null.
void BossScreen::prepare(const SceneParams& params) {
  if (auto map = openMap()) map->sleep();
  // The conditional yields a temporary, and binding it to a const reference keeps it alive to the
  // end of the function.
  const Json& d = params.data.is_object() ? params.data : Json::object();
  DS& ds = USER().ds();
  const auto stageOf = [&ds](const Json& v) -> StagePtr {
    return v.is_string() ? rowAs<data::StageRecord>(ds.find("stage", v.get<std::string>())) : nullptr;
  };
  stage = stageOf(d.value("stage", Json()));
  Json questArg = d.value("quest", Json());
  // The test stage steps in only when no stage was passed at all. An unknown stage code skips this
  // branch and falls through to the stage of the current game.
  if (!stage && APP().test.value_or(false) && d.value("stage", Json()).is_null()) {
    stage = stageOf("san_francisco");
    if (stage && !stage->quest.empty()) questArg = stage->quest.front()->id;
  }
  const std::shared_ptr<GameRecord> game = findGame();
  if (!stage && game) stage = game->stage;
  if (!stage) throw ProgrammingError("dialog.showBoss", "stage not found");
  if (questArg.is_number_integer())
    for (const auto& q : stage->quest)
      if (q->id == questArg.get<int>()) quest = q;
  // Reached when no quest id was passed or when the id does not belong to this stage.
  if (!quest) quest = firstActiveQuest(stage);
  if (!quest) throw ProgrammingError("dialog.showBoss", "quest not found");
  if (const Json b = d.value("booster", Json()); b.is_object()) {
    // Missing or non-numeric counts become 0, and fractions are cut off by the cast to int.
    booster.ans = static_cast<int>(toNumber(b.value("ans", Json(0))).value_or(0));
    booster.score = static_cast<int>(toNumber(b.value("score", Json(0))).value_or(0));
    booster.time = static_cast<int>(toNumber(b.value("time", Json(0))).value_or(0));
  }
  // A quest's own level wins when it is above 0; otherwise the level of its stage applies. The
  // result may be null, which the code below reads as no fee and zero time and rounds.
  rule = data::RULE().level(quest->rlv > 0 ? quest->rlv : stage->rlv);

  // 4. The room picture, scaled to cover, else grey; the diagonal overlay.
  auto room = std::dynamic_pointer_cast<data::RoomRecord>(ds.find("room", stage->code));
  imgRoom = room && !room->bg.is_null() ? toui(groupBg.get(), room->bg) : nullptr;
  if (imgRoom) {
    const double pw = imgRoom->width(), ph = imgRoom->height();
    // The larger ratio fills both directions: a 400 x 400 picture on a 320 x 480 screen gets
    // max(0.8, 1.2) = 1.2 and loses 80 units at each side. A picture without a size keeps scale 1,
    // which avoids a division by zero.
    const double cover = pw > 0 && ph > 0 ? std::max(W() / pw, H() / ph) : 1;
    imgRoom->setScale(cover, cover);
    imgRoom->setPosition(0, 0);
  } else {
    auto grey = std::make_shared<eng::Rect>(W(), H());
    grey->setFillColor(eng::Color{0xaa / 255.0, 0xaa / 255.0, 0xaa / 255.0, 1});
    groupBg->insert(grey);
    // The grey rectangle takes the picture's place as imgRoom, so applyTint() can use that pointer
    // unchecked.
    imgRoom = grey;
  }
  imgRoom->setId("imgRoom");
  auto ov = std::make_shared<eng::Rect>(W(), H());
  ov->setId("overlay");
  ov->setAlpha(0.2);
  groupBg->insert(ov);
  overlay = ov;

  // 5. The boss.
  avatar = data::findAvatar(ds, quest->code);
  if (!avatar) avatar = data::findAvatar(ds, "giveup");
  if (!avatar) throw ProgrammingError("dialog.showBoss", "avatar not found");
  bossTalk->init({.avatar = avatar, .talk = "open"});

  // 6. The tint; 7. the toggles were made with the panel.
  applyTint();

  // 8. The boss's backdrop art.
  if (avatar->article)
    if (auto a = data::findArticle(ds, *avatar->article)) {
      article = IMG(ImgOptions{.image = {.path = a->path},
                               .set = {.x = W() / 2 - 60 + a->x, .y = 180 + a->y, .scale = a->scale,
                                       .alpha = a->shownAlpha(), .id = "article"}});
      if (article) {
        article->setHitTestable(false);
        groupBg->insert(article);
      }
    }

  // 9. The city name, right-aligned, just above the screen.
  cityNameFontSize = cityNameSize(stage->code);
  if (auto b = std::dynamic_pointer_cast<BitmapLabel>(lblCityName)) {
    b->setSize(cityNameFontSize);
    b->setText(cityNameText(stage->code));
  }
  // A long name is scaled down to fit the screen.
  const double nameW = lblCityName->width();
  // Measured after size and text are set, since both change the width. On a 320 wide screen a 400
  // wide name is scaled by 310 / 400 = 0.775.
  if (nameW > W() - 10) lblCityName->setScale((W() - 10) / nameW, (W() - 10) / nameW);
  lblCityName->setPosition(W() / 2 - 5, -H() / 2);
  lblCityName->setAlpha(0);

  // 10. "BOSS" under the name of a city's last boss, from the third city on.
  if (stage->id > 2 && !stage->quest.empty() && stage->quest.back() == quest) {
    // For other quests lblBoss stays null, which also tells the fee line to sit higher and enter()
    // and exit() to skip its slide. The tag starts beyond the right edge.
    lblBoss = BITMAP_LABEL({.text = "BOSS", .font = "title", .fontSize = 50, .align = "right", .color = "#fff",
                            .set = {.anchor = eng::Point{1, 0}, .x = W() / 2 + 120, .y = -H() / 2 + cityNameFontSize - 20,
                                    .alpha = 0.9, .id = "lblBoss", .parent = this}});
  }

  // 11.
  setText(desc, _F("擊敗我 %d 次繼續晉級！", quest->goal));
  setText(lblCounter, std::to_string(quest->win) + "/" + std::to_string(quest->goal));

  // 12. The fee group: its origin is the fee's right end.
  const double bet = rule ? rule->bet : 0;
  setText(labelMoney, formatMoney(bet));
  setText(labelRule, std::to_string(rule ? rule->time : 0) + _(" 秒 ") + std::to_string(rule ? rule->round : 0) + _(" 回合"));
  // Laid out leftwards from the fee's right end: an amount 40 wide puts the coin at -52, the end
  // of the label at -66 and infoOffsetX at 46. That offset takes part in the group's position
  // beyond the right edge, here and again in exit().
  const double moneyW = labelMoney->width();
  imgCoin->setPosition(-moneyW - 12, 0);
  labelBet->setPosition(-moneyW - 26, 0);
  infoOffsetX = moneyW + 6;
  // Under the "BOSS" tag the fee line goes lower, clear of the tag's letters.
  groupBet->setPosition(W() / 2 + infoOffsetX + 120, -H() / 2 + (lblBoss ? kFeeTopUnderTag : kFeeTop));

  // 13.
  if (booster.ans) updateBooster("ans", true);
  // Any value other than 0 switches the toggle on; the count itself makes no difference here.
  if (booster.score) updateBooster("score", true);
  if (booster.time) updateBooster("time", true);
  for (const auto& s : boosterTag) s->setX(W() / 2 - kTagRight);

  // 14.
  const UserRecord& rec = USER().data();
  // Either the player's level or a ticket already held is enough. onYes() relies on this flag when
  // the coins fall short.
  isTicketOffered = rec.lv() >= APP().lv.ticket || heldOf("ticket") > 0;
  if (rec.coin() < bet && isTicketOffered)
    if (auto item = data::findItem(ds, "ticket")) btnYes->setText(_(item->name));
}

// Needs avatar, imgRoom, overlay and plate, so prepare() calls it after the background is made and
// the boss is known.
void BossScreen::applyTint() {
  const BossTint t = bossTint(avatar->model.color.value_or(""));
  if (t.duotone) {
    const auto& [dark, light] = *t.duotone;
    imgRoom->setFillEffect(eng::FillEffect{
        .name = "filter.duotone",
        .params = {{"darkColor.r", dark.r}, {"darkColor.g", dark.g}, {"darkColor.b", dark.b}, {"darkColor.a", 1},
                   {"lightColor.r", light.r}, {"lightColor.g", light.g}, {"lightColor.b", light.b}, {"lightColor.a", 1}}});
  }
  if (t.whitePlate) {
    auto w = std::make_shared<eng::Rect>(W(), H());
    w->setId("whitePlate");
    w->setFill(eng::Paint::linear({.color1 = {0.4, 0.1, 0.2, 1}, .color2 = {0.2, 0.2, 0.2, 1}, .p1 = {1, 1}, .p2 = {0, 0}}));
    w->setAlpha(0.8);
    groupBg->insert(w);
    // Each toBack() puts its object below all the others, so the last call ends lowest. The plate
    // goes first, then the picture, then the catcher: from the bottom up the order is catcher,
    // picture, white plate, overlay.
    static_cast<eng::DisplayObject&>(*w).toBack();
    imgRoom->toBack();
    whitePlate = w;
  }
  // Used for "white" and for unknown colours, whose tints carry no overlay of their own.
  const BossTint::Overlay o = t.overlay.value_or(BossTint::Overlay{hex("#9eefe1"), hex("#4222f1"), 0.2});
  overlay->setFill(eng::Paint::linear({.color1 = {o.first.r, o.first.g, o.first.b, 1}, .color2 = {o.second.r, o.second.g, o.second.b, 1}, .p1 = {0, 1}, .p2 = {1, 0}}));
  overlay->setAlpha(o.alpha);
  plate->setAlpha(t.plateAlpha);
  // The touch catcher stays at the bottom of the background.
  if (catcher_) catcher_->eng::DisplayObject::toBack();
}

void BossScreen::enter() {
  transition(groupBg, {.alpha = 1, .time = 300});
  // The label is anchored at its lower edge, so adding its height puts its upper edge at the top
  // of the safe area.
  transition(lblCityName, {.y = TOP(0, "safe") + lblCityName->height(), .alpha = 0.6, .time = 300, .easing = eng::easing::outQuad});
  if (lblBoss) transition(lblBoss, {.x = W() / 2 - 10, .time = 300, .easing = eng::easing::outQuad});
  transition(groupBet, {.x = W() / 2 - 6, .time = 300, .easing = eng::easing::outQuad});
  // The panel's origin is its middle, so half the plate height is added to bring the top edge to
  // kPanelTop.
  transition(dialog, {.y = kPanelTop + plateHeight() / 2, .alpha = 1,
                      .time = 250, .easing = eng::easing::outQuad});
  bossTalk->show();
  std::weak_ptr<Scene> weak = self();
  // Fires after the 300 ms entry is over. The handle is kept so that onNo() and beforeExit() can
  // stop the music from starting on a screen that is closing.
  music_ = delay(500, [weak](const eng::TimerEvent&) {
    if (auto s = std::dynamic_pointer_cast<BossScreen>(weak.lock())) s->chooseMusic();
  });
  WAIT(300);
}

void BossScreen::chooseMusic() {
  std::string music = stage->music;
  // The boss's own piece replaces that of the stage, unless it is unset or empty.
  if (avatar && avatar->music && !avatar->music->empty()) music = *avatar->music;
  // The current game gets the choice even when it is empty, because this comes before the early
  // return.
  if (auto game = findGame()) game->rule.music = music;
  if (music.empty()) return;
  // From its beginning; a piece already playing goes on.
  if (auto* audio = findAUDIO()) audio->play("music", music, {.rewind = true});
}

void BossScreen::afterEnter() {
  std::weak_ptr<Scene> weak = self();
  if (hasModule("src.ext.tutor.tutor_booster")) {
    const std::any made = requireModule("src.ext.tutor.tutor_booster");
    // The pointer form of any_cast gives null for a module of another type instead of throwing,
    // and an empty function is ruled out as well.
    if (const auto* run = std::any_cast<BoosterTutorial>(&made); run && *run)
      for (const char* key : kBoosters) {
        // Checked anew for each booster, because a tutorial may close the screen. The pointer is
        // tested before lifecycle is read, and holding it keeps the scene alive during the
        // tutorial call.
        auto s = weak.lock();
        if (!s || lifecycle != SceneDef::shown) return;
        (*run)(*this, key);
      }
  }
  suggestBooster();
}

// Offers a booster after at least three losses logged against this very stage and quest. A missing
// id in the log is an empty optional, which equals no number, so the function then returns without
// doing anything.
void BossScreen::suggestBooster() {
  User& user = USER();
  const Json log = user.call("getBossLog");
  const auto num = [&log](const char* k) { return toNumber(log.value(k, Json())); };
  if (!(num("stageId") == std::optional<double>(stage->id) && num("questId") == std::optional<double>(quest->id) &&
        num("lose").value_or(0) >= 3))
    return;
  // Reset before the unlocked boosters are looked up, so the count starts over even if there is
  // nothing to suggest.
  user.call("setBossLogLoseCounter", Json::array({0}));
  std::vector<std::string> unlocked, held;
  for (const char* key : kBoosters) {
    const std::string code = std::string("booster_") + key;
    if (!userSays("isFunctionUnlocked", code)) continue;
    unlocked.push_back(key);
    if (heldOf(code) > 0) held.push_back(key);
  }
  if (unlocked.empty()) return;
  // Boosters the player holds come first: with "ans" and "score" unlocked but only "score" held,
  // "score" is picked. With none held, the choice is among the unlocked ones.
  const auto& pool = held.empty() ? unlocked : held;
  const std::string pick = pool[static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(pool.size())) - 1)];
  board().showOverlay("dialog.recommandBooster", {.data = Json{{"booster", pick}}});
}

void BossScreen::beforeExit() {
  // onNo() cancels the timer as well; this call covers a hide that does not come through it.
  timer::cancel(music_);
  if (auto fin = std::dynamic_pointer_cast<match::FinScreen>(board().getScene("fin"))) fin->buttons().reset("btnRematch");
}

void BossScreen::exit() {
  // Without the animation only the slides are dropped. Both waits below still apply, so leaving
  // takes the same 400 ms.
  if (!isHideNoAnimation) {
    for (const auto& s : boosterTag) transition(s, {.x = W() / 2 + 190, .time = 300, .easing = eng::easing::outQuad});
    bossTalk->hide();
    transition(lblCityName, {.y = -H() / 2, .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    transition(dialog, {.y = H() / 2 + 180, .alpha = 0, .time = 300, .easing = eng::easing::inQuad});
    transition(groupBet, {.x = W() / 2 + infoOffsetX + 120, .time = 300, .easing = eng::easing::outQuad});
    transition(groupBg, {.alpha = 0, .time = 300});
    if (lblBoss) transition(lblBoss, {.x = W() / 2 + 120, .time = 200});
  }
  WAIT(300);
  board().hideTopSceneHighlight();
  WAIT(100);
  if (isWakeupMap)
    if (auto map = openMap()) {
      // The map's status is brought up to date before it wakes. Neither happens unless onNo() set
      // the flag, so after any other way out the map is left as it is.
      map->updateStatus();
      map->wakeup();
    }
}

void BossScreen::passingLabel(const std::string& text) {
  UTIL().showTempLabel(_(text));
}

// Shortcuts for the simulator. The result says whether the key was used: elsewhere, and for
// unknown keys, it is false.
bool BossScreen::developerKey(const std::string& key) {
  if (!IS_SIMULATOR()) return false;
  User& user = USER();
  const auto finAnimation = [this] {
    // Runs only if the result scene exists, and the callers first record the outcome on the user.
    if (board().getScene("fin")) USER().call("showFinAnimation", Json::array({"fin"}));
  };
  if (key == "h") {
    eng::native().showAlert("", "w: 打贏BOSS\nl: 打輸BOSS\nd: 平手\ng: 棄權\nc: 顯示對話\nh: 顯示說明", {_("確認")});
  } else if (key == "c") {
    auto name = LABEL({.text = _(avatar->name), .align = "left", .fontSize = 15.0, .color = "#888",
                       .set = {.anchor = eng::Point{0, 0}, .x = -W() / 2 + 5, .y = -H() / 2 + 10, .id = "devName", .parent = this}});
    LABEL({.text = _("解鎖:"), .align = "left", .fontSize = 15.0, .color = "#888",
           .set = {.anchor = eng::Point{0, 0}, .x = -W() / 2 + 5, .y = -H() / 2 + 30, .id = "devUnlock", .parent = this}});
    double y = -50;
    for (const char* kind : {"open", "win", "draw", "lose", "last"})
      for (const std::string& line : avatar->chat.list(kind)) {
        LABEL({.text = _(line), .align = "left", .fontSize = "-4", .color = "#fff",
               .set = {.anchor = eng::Point{0, 0.5}, .x = -W() / 2 + 5, .y = y, .parent = this}});
        y += 35;
      }
  } else if (key == "w") {
    // The shortcut lives in a module of its own. If that is not registered, the key does nothing
    // but still counts as handled.
    if (hasModule(kBossWinShortcutModule)) {
      const std::any made = requireModule(kBossWinShortcutModule);
      if (const auto* run = std::any_cast<BossWinShortcut>(&made); run && *run) (*run)(*this);
    }
  } else if (key == "l") {
    passingLabel("落敗");
    user.call("lose");
    finAnimation();
  } else if (key == "d") {
    passingLabel("平手");
    user.call("draw");
    finAnimation();
  } else if (key == "g") {
    passingLabel("棄權");
    user.call("giveup");
  } else {
    return false;
  }
  return true;
}

void registerBossScreen() {
  // The factory makes a fresh scene for each call and builds it before any handler is attached, so
  // prepare() finds its labels and buttons in place.
  registerSceneModule("src.dialog.showBoss", [] {
    auto scene = storyboard().newScene<BossScreen>();
    scene->isAutoRemove = true;
    scene->build();
    scene->on("beforeEnter", [](Scene& s, const SceneParams& p) {
      auto& b = static_cast<BossScreen&>(s);
      b.prepare(p);
      if (b.btnYes) b.btnYes->reset();
      if (b.btnNo) b.btnNo->reset();
    });
    scene->on("onEnter", [](Scene& s) { static_cast<BossScreen&>(s).enter(); });
    scene->on("afterEnter", [](Scene& s) { static_cast<BossScreen&>(s).afterEnter(); });
    scene->on("beforeExit", [](Scene& s) { static_cast<BossScreen&>(s).beforeExit(); });
    scene->on("onExit", [](Scene& s) { static_cast<BossScreen&>(s).exit(); });
    scene->on("onAndroidBack", [](Scene& s) {
      auto& b = static_cast<BossScreen&>(s);
      // The back key acts as No only while the screen is fully shown. It is reported as handled
      // during the slides too, so it goes no further.
      if (b.lifecycle == SceneDef::shown) b.onNo();
      return true;
    });
    scene->on("onKey", [](Scene& s, const SceneParams& p) {
      // Reacts to the press alone; otherwise the release of the same key would run the shortcut a
      // second time.
      if (!p.key || p.key->phase != "down") return false;
      return static_cast<BossScreen&>(s).developerKey(p.key->keyName);
    });
    return ScenePtr(scene);
  });
}

}  // namespace morvane::dialog
