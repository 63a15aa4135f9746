/*
 * Builds the prize dialog row by row, keeps its free card in step with a timed worker job, and
 * turns a released touch into a pledge. The "beforeEnter" hook runs build, which stacks the rows
 * with a running y. From then on a touch end passes through choosable to choose, which asks the
 * room service in a separate task and closes the scene. The free card is redrawn from the
 * "freePrize" job, whose listeners are attached in build and removed on exit and on destroy. The
 * `busy` flag and the scene's lifecycle keep a second choice out.
 */
#include "src/dialog/chestList.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/display.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/room_service.hpp"

namespace morvane::dialog {

namespace {

// Row heights include the gap to the next row: card draws its face 6 shorter than the height it
// moves on by, so kBagH = 62 gives a face 56 high.
constexpr double kPanelW = 270, kRowW = 244, kFreeH = 86, kBagH = 62, kLineH = 26, kButtonH = 44;
// The order here is the order of the rows, and choosable accepts a bag only if its id is in this
// table, so a new code has to be listed here to be both shown and chosen.
constexpr const char* kBags[] = {"chest_1", "chest_2", "chest_3", "chest_4", "chest_5", "chest_6"};
const HighlightOptions kRowHighlight{.sizeRef = 1, .corner = 5, .fillColor = ColorValue{1, 1, 0.8, 0.25}};

// A number is turned into text with dump, so a uid stored as 42 or as "42" reads the same. Other
// types, null included, give an empty string, which ownUid takes as "no uid".
std::string textOfField(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : ""; }

// Each field falls back on its own: limit 3 and speed 28800 seconds (8 hours) when the record is
// no object, the key is absent or the value is not convertible. Callers can therefore read both as
// numbers without a check.
Json settingsOfFreePrize() {
  const Json s = USER().get("freePrize");
  return Json{{"limit", s.is_object() ? toNumber(s.value("limit", Json(3))).value_or(3) : 3},
              {"speed", s.is_object() ? toNumber(s.value("speed", Json(28800))).value_or(28800) : 28800}};
}

// The uid is the prefix of a prize text: uid 42 and chest_2 give "42:item#chest_2=1". That text is
// compared as a whole with GAME().prize and prizeMortgage, so the places that build it must keep
// exactly the same form.
std::string ownUid() {
  const std::string uid = textOfField(USER().get("uid"));
  return uid.empty() ? GAME().uid : uid;
}

// Where a chosen prize is shown: the waiting rooms (with a barrage layer) and the results.
struct PrizeTarget {
  // Captures the raw screen pointer, and `barr` points into the same screen, so a target is for
  // use at once and must be looked up again after a wait.
  std::function<void(const std::string&)> setPrize;
  match::BarrLayer* barr = nullptr;
};

// Picks the target by the dynamic type of the main scene. A waiting room without a layer, another
// kind of scene or no scene at all gives nullopt, so a returned target has a non-null `barr` that
// choose uses without a test.
std::optional<PrizeTarget> mainTarget(Storyboard& board) {
  const ScenePtr main = board.getScene("#main");
  if (auto* room = dynamic_cast<match::WaitingRoomScreen*>(main.get())) {
    if (match::BarrLayer* layer = room->barr())
      return PrizeTarget{[room](const std::string& p) { room->setPrize(p, false); }, layer};
  } else if (auto* fin = dynamic_cast<match::FinScreen*>(main.get())) {
    return PrizeTarget{[fin](const std::string& p) { fin->setPrize(p); }, &fin->barr()};
  }
  return std::nullopt;
}

class ChestList : public Scene {
 public:
  using Scene::Scene;

  std::shared_ptr<eng::Group> root;  // `dialog.chestList`, for driver paths
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> panel;
  std::shared_ptr<eng::Text> title;
  std::shared_ptr<ScrollView> list;
  // The free card's parts (null while locked).
  std::shared_ptr<eng::Group> freeCard;
  eng::DisplayPtr freePic, cheatIcon;
  std::shared_ptr<eng::Text> lblSub, lblTime, lblCount;
  bool freeLocked = false, freeUsable = false;
  bool busy = false;  // a pledge is being asked
  // Replaces the default removal of the main scene's highlight at the end of onExit.
  std::function<void()> onComplete;

  void build();
  void refreshFree();
  void listen();
  // Called from both onExit and onDestroy, so a scene that is destroyed without a regular exit is
  // detached too.
  void unlisten() { worker().removeListener("freePrize"); }
  void touchEnd(const eng::DisplayPtr& row);
  bool choosable(const std::string& id) const;
  void choose(const std::string& prize);
  // Once the lifecycle has passed `shown`, further calls do nothing, so a backdrop tap and the end
  // of a pledge can both ask for a close.
  void close() {
    if (lifecycle <= SceneDef::shown) hide();
  }

 private:
  eng::DisplayPtr bagPicture(const std::string& code, eng::Group& into, double x, double y);
  std::shared_ptr<eng::Group> card(const std::string& id, double height, double& y);
  void buildFree(double& y);
  void buildBag(const std::string& code, double& y);
  void buildButton(const std::string& id, const std::string& text, double& y);
};

// Takes y as the top edge of the new row and moves it to the next one: y = 6 and height 86 centre
// the row at 49 and leave y at 92. The row's origin is its centre, so callers place children with
// offsets around 0.
std::shared_ptr<eng::Group> ChestList::card(const std::string& id, double height, double& y) {
  auto row = std::make_shared<eng::Group>();
  row->setId(id);
  auto face = std::make_shared<eng::RoundedRect>(kRowW, height - 6, 5);
  face->setId("face");
  face->setFillColor({0, 0, 0, 0.25});
  face->setStroke({1, 1, 1, 0.25}, 1);
  row->insert(face);
  row->setPosition(kRowW / 2 + 6, y + height / 2);
  y += height;
  list->insert(row);
  // Touches go to the list's shared listener; touchEnd then tells the rows apart by the id set
  // above.
  row->addListener("touch", list->rowListener());
  return row;
}

// Looks up the resource info for one bag and uses its first entry; missing info ends in an empty
// picture source. When no image can be made, nothing is inserted and null is returned, so callers
// have to test the result.
eng::DisplayPtr ChestList::bagPicture(const std::string& code, eng::Group& into, double x, double y) {
  const Json info = USER().call("getRsInfo", Json::array({"item#" + code + "=1"}));
  const Json first = info.is_array() && !info.empty() ? info[0] : Json::object();
  const Json pic = first.value("pic", Json::object());
  eng::DisplayPtr image = makeImage(imgSourceFromJson(pic.is_object() ? pic : Json::object()));
  if (!image) return nullptr;
  // The picture's own scale is reduced by a further 0.8: a scale of 1.5 is drawn at 1.2.
  const double scale = pic.is_object() ? toNumber(pic.value("scale", Json(1))).value_or(1) : 1;
  image->setScale(scale * 0.8, scale * 0.8);
  image->setPosition(x, y);
  image->setId("pic");
  into.insert(image);
  return image;
}

// A locked card gets only the picture and a notice, and the method returns before freeCard and the
// labels are set. refreshFree and choosable rely on that null; freePic may be set in either case.
void ChestList::buildFree(double& y) {
  const Json fbid = USER().get("fbid");
  // A missing or unreadable level counts as 1, which is below the limit for the free bag.
  freeLocked = isFreeChestLock(fbid, toNumber(USER().get("lv")).value_or(1));
  auto row = card("chest_free", kFreeH, y);
  freePic = bagPicture("chest_free", *row, -kRowW / 2 + 40, 0);
  if (freeLocked) {
    auto notice = line(_("登入FACEBOOK\n或等級3以上\n每天都可獲得免費獎品"), 12, {1, 1, 0.8, 1});
    notice->setId("lblLock");
    notice->setX(30);
    row->insert(notice);
    return;
  }
  freeCard = row;
  auto t = line(_("免費獎品"), 15, {1, 1, 0.6, 1});
  t->setId("title");
  t->setPosition(20, -24);
  row->insert(t);
  lblSub = line(_("下一個贈送時間"), 11);
  lblSub->setId("lblSub");
  lblSub->setPosition(20, -4);
  row->insert(lblSub);
  // Placeholder, like the "-/-" below; refreshFree writes the real values at the end of build.
  lblTime = line("00:00:00", 14, {0.7, 1, 0.7, 1});
  lblTime->setId("lblTime");
  lblTime->setPosition(20, 16);
  row->insert(lblTime);
  lblCount = line("-/-", 14);
  lblCount->setId("lblCount");
  lblCount->setPosition(kRowW / 2 - 24, 16);
  row->insert(lblCount);
  cheatIcon = picture("img/head/dizzy.png", 20, 20);
  cheatIcon->setId("cheat");
  cheatIcon->setPosition(kRowW / 2 - 20, -22);
  cheatIcon->setVisible(false);
  row->insert(cheatIcon);
}

void ChestList::buildBag(const std::string& code, double& y) {
  const GameRecord& g = GAME();
  const double amount = toNumber(USER().call("get", Json::array({"item", code}))).value_or(0);
  const std::string prize = ownUid() + ":item#" + code + "=1";
  const bool pledged = g.prizeMortgage == prize;
  // An empty bag gets no row, with two exceptions: chest_1 is shown even at 0, and the pledged bag
  // keeps its highlighted row when its amount is 0.
  if (code != "chest_1" && amount <= 0 && !pledged) return;
  auto row = card(code, kBagH, y);
  eng::DisplayPtr pic = bagPicture(code, *row, -kRowW / 2 + 36, 0);
  const Json info = USER().call("getRsInfo", Json::array({"item#" + code + "=1"}));
  // Without resource info the code itself, such as "chest_4", serves as the label.
  const std::string name = info.is_array() && !info.empty() ? textOfField(info[0].value("name", Json())) : code;
  auto lbl = line(name, 14);
  lbl->setId("name");
  lbl->setPosition(0, -8);
  row->insert(lbl);
  auto count = line("x" + numberToText(amount), 13, {1, 1, 0.6, 1});
  count->setId("count");
  count->setPosition(0, 12);
  row->insert(count);
  // Gray marks a row that choosable will refuse, since it asks for an amount above 0.
  if (amount <= 0 && pic) {
    pic->setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
    pic->setAlpha(0.6);
  }
  // touchEnd works from the row's id and builds the prize text again, so this record does not
  // steer the choice.
  rowRecord(*row).data = Json{{"rs", "item#" + code + "=1"}, {"prize", prize}, {"amount", amount}, {"action", "donate"}};
  if (pledged) showHighlight(*row, kRowHighlight);
}

// The id is both the row id that touchEnd compares and the stored action. The text is translated
// here, so callers pass it untranslated.
void ChestList::buildButton(const std::string& id, const std::string& text, double& y) {
  auto row = card(id, kButtonH, y);
  auto lbl = line(_(text), 15);
  lbl->setId("label");
  row->insert(lbl);
  rowRecord(*row).data = Json{{"action", id}};
}

// The order matters: the list must exist before card inserts rows into it, and the free card's
// labels must exist before refreshFree writes to them.
void ChestList::build() {
  std::weak_ptr<Scene> weak = self();
  root = std::make_shared<eng::Group>();
  root->setId("dialog.chestList");
  insert(root);
  bg = backdrop([weak] {
    if (auto s = std::static_pointer_cast<ChestList>(weak.lock())) s->close();
  });
  bg->setAlpha(0);
  root->insert(bg);

  // Takes 80 % of the screen height but at most 420: H() = 480 gives 384, H() = 600 gives 420.
  const double height = std::min(420.0, H() * 0.8);
  panel = std::make_shared<eng::Group>();
  panel->setId("panel");
  auto face = std::make_shared<eng::RoundedRect>(kPanelW, height, 8);
  face->setId("bg");
  fillGradient(*face, "blue_4", "tb");
  face->setStroke({1, 1, 1, 0.6}, 1);
  // The panel consumes touches and taps, so that they do not reach the backdrop behind it, which
  // closes the dialog.
  face->addListener("touch", [](eng::Event&) { return true; });
  face->addListener("tap", [](eng::Event&) { return true; });
  panel->insert(face);
  root->insert(panel);
  title = line(_("請選擇獎品"), 17, {1, 1, 0.8, 1});
  title->setId("title");
  title->setY(-height / 2 + 18);
  root->insert(title);

  list = SCROLLVIEW(ScrollViewOptions{.parent = panel.get(), .scene = self(), .id = "scrollView", .y = 16,
                                      .width = kPanelW - 10, .height = height - 44, .showScrollbar = true,
                                      .isKeepPosition = true});
  // The scene holds the list, so the callbacks keep a plain pointer; a shared one would make a
  // cycle.
  ChestList* me = this;
  list->onTouchStart = [me](const RowEvent& e) {
    auto* row = dynamic_cast<eng::Group*>(e.target.get());
    if (row && me->choosable(row->id())) me->showHighlight(*row, kRowHighlight);
  };
  list->onTouchCancel = [me](const RowEvent&) { me->hideHighlight(); };
  list->onTouchEnd = [me](const RowEvent& e) { me->touchEnd(e.target); };

  double y = 6;
  buildFree(y);
  auto note = line(_("或提供自己的福袋當獎品"), 12, {0.8, 0.9, 1, 1});
  note->setId("lblOr");
  note->setPosition(kRowW / 2 + 6, y + kLineH / 2);
  list->insert(note);
  y += kLineH;
  for (const char* code : kBags) buildBag(code, y);
  buildButton("shop", "補充福袋", y);
  buildButton("cancel", "取消", y);

  // The free bags' job: a user without one starts full, and the record keeps it.
  if (!freeLocked) {
    const Json s = settingsOfFreePrize();
    const double limit = s["limit"].get<double>();
    // An existing job keeps its amount and countdown; the settings are used for a new job only
    // when there is none.
    if (!worker().getJob("freePrize")) {
      lblCount->setText(numberToText(limit) + "/" + numberToText(limit));
      worker().addJob({.id = "freePrize", .limit = limit, .unit = 1, .speed = s["speed"].get<double>(), .amountStart = limit});
      USER().save();
    }
    refreshFree();
    listen();
    // freeCard is set here, because buildFree leaves it null only when the card is locked.
    if (GAME().prizeMortgage == ownUid() + ":item#chest_free=1") showHighlight(*freeCard, kRowHighlight);
  }
}

// Both events lead to the same full redraw. The listeners hold the scene weakly, so an event that
// arrives after its end does nothing.
void ChestList::listen() {
  std::weak_ptr<Scene> weak = self();
  const auto refresh = [weak](const JobEvent&) {
    if (auto s = std::static_pointer_cast<ChestList>(weak.lock())) s->refreshFree();
  };
  worker().addListener("freePrize", "running", refresh);
  worker().addListener("freePrize", "finished", refresh);
}

void ChestList::refreshFree() {
  const JobRef job = worker().getJob("freePrize");
  if (freeLocked || !job || !freeCard) return;
  const Json s = settingsOfFreePrize();
  const double limit = s["limit"].get<double>(), speed = s["speed"].get<double>();
  freeUsable = !job->isCheat && job->amount > 0;
  // The icon is state as well as display: choosable refuses the free bag while it is visible.
  cheatIcon->setVisible(job->isCheat);
  lblSub->setText(_(job->amount >= limit ? "每8小時贈送1個" : "下一個贈送時間"));
  lblTime->setText(freePrizeCountdown(*job, speed, limit));
  lblCount->setText(numberToText(job->amount) + "/" + numberToText(limit));
  // The same picture is used for every redraw, so the gray has to be cleared again once the amount
  // is above 0.
  if (freePic) {
    if (job->amount <= 0) freePic->setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
    else freePic->setFillEffect(std::nullopt);
  }
  rowRecord(*freeCard).data = Json{{"rs", "item#chest_free=1"}, {"prize", ownUid() + ":item#chest_free=1"},
                                   {"amount", job->amount}, {"action", "free"}};
}

// Answers for this moment: bag amounts are read from the user record, not from the row's data. The
// prize already set is refused. A free bag with amount 0 still passes, so that touchEnd can answer
// it with a sound.
bool ChestList::choosable(const std::string& id) const {
  if (busy) return false;
  if (id == "shop" || id == "cancel") return true;
  const std::string prize = ownUid() + ":item#" + id + "=1";
  if (prize == GAME().prize) return false;
  if (id == "chest_free") return !freeLocked && freeCard && !cheatIcon->isVisible() &&
                                 worker().getJob("freePrize") != nullptr;
  for (const char* code : kBags)
    if (id == code) return toNumber(USER().call("get", Json::array({"item", id}))).value_or(0) > 0;
  return false;
}

void ChestList::touchEnd(const eng::DisplayPtr& row) {
  // Releases before the scene is fully shown, while it leaves or during a pledge are dropped,
  // those on "cancel" included.
  if (lifecycle != SceneDef::shown || !row || busy) return;
  const std::string id = row->id();
  if (id == "cancel") {
    playSound("click_2");
    return close();
  }
  if (id == "shop") {
    playSound("click_2");
    board().showOverlay("dialog.shopVendor", {.data = Json{{"tabValue", "chest"}}});
    return close();
  }
  if (!choosable(id)) return;
  if (id == "chest_free") {
    // choosable has just found this job, hence no test for null.
    const JobRef job = worker().getJob("freePrize");
    // Read from the job again, because the icon that choosable looks at shows the state of the
    // last refresh.
    if (job->isCheat) return hideHighlight();
    if (job->amount <= 0) {
      playSound("rival_wrong");
      return hideHighlight();
    }
  }
  playSound("click_2");
  choose(ownUid() + ":item#" + id + "=1");
}

// The pledge runs in a task of its own: the room's lock is asked over the network. Nothing is taken
// when there is nowhere to show the prize, and a refused lock gives the bag back (pledgePrize).
void ChestList::choose(const std::string& prize) {
  if (prize == GAME().prize) return close();
  const std::optional<PrizeTarget> target = mainTarget(board());
  const std::shared_ptr<match::RoomService> service = match::installedService();
  // Only the presence of a target counts here; the task finds it anew after the wait. This return
  // comes before `busy` is set, so there is nothing to undo.
  if (!target || !service) return close();
  // Holds off further choices until the task ends. close() does not look at it, so the backdrop or
  // the back key can still remove the dialog meanwhile.
  busy = true;
  std::weak_ptr<Scene> weak = self();
  SYNC([weak, prize, service] {
    const bool held = service->pledgePrize(prize);
    // Locked only after the answer, so the task does not keep the scene alive while it waits. With
    // the dialog gone, a granted prize is still shown on the screen below.
    auto s = std::static_pointer_cast<ChestList>(weak.lock());
    if (held) {
      // The scene below may have changed while the lock was asked.
      if (const std::optional<PrizeTarget> now = mainTarget(storyboard())) {
        now->setPrize(prize);
        const Json info = USER().call("getOnlinePrizeInfo", Json::array({prize}));
        const std::string name = info.is_object() ? textOfField(info.value("name", Json())) : "";
        now->barr->add(_("比賽獎品已變更: ") + name, "0", Json("burst"));
      }
    } else {
      logText("[chestList] the room refused the prize " + prize);
    }
    if (s) {
      s->busy = false;
      s->close();
    }
  }, "chestList:pledge");
}

}  // namespace

// Both conditions must hold: level 2 without an accepted id is locked, while level 3 without one
// or level 1 with one is open.
bool isFreeChestLock(const Json& fbid, double level) { return !Facebook::checkUserId(fbid) && level < 3; }

// With speed 28800 a countdown of 30000 leaves 1200, shown as "00:20:00". A countdown of 28800
// leaves 0: "08:00:00" below the limit, "00:00:00" when full. The test for speed > 0 keeps fmod
// from a zero divisor, which would give NaN.
std::string freePrizeCountdown(const TimedJob& job, double speed, double limit) {
  double left = speed > 0 ? std::fmod(std::max(0.0, job.countdown), speed) : 0;
  if (left == 0 && job.amount < limit) left = speed;
  // Rounds up, so 0.2 seconds still reads as one second and a running countdown does not show zero
  // early.
  const long total = static_cast<long>(std::ceil(left));
  char text[32];
  // The middle term groups from the left: 3725 seconds give 1, 62 % 60 = 2 and 5, so "01:02:05".
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

ScenePtr makeChestList() {
  auto scene = storyboard().newScene<ChestList>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ChestList&>(base);
    // The pointer form of any_cast gives null for another type instead of throwing, so without a
    // callback onComplete stays empty.
    if (const auto* done = std::any_cast<std::function<void()>>(&p.options)) s.onComplete = *done;
    s.build();
    // Hidden before the first frame of the entry, so that onEnter can fade them in; build has
    // already done this for bg.
    s.panel->setAlpha(0);
    s.title->setAlpha(0);
  });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ChestList&>(base);
    s.transition(s.bg, {.alpha = 0.5, .time = 500});
    s.transition(s.panel, {.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    s.transition(s.title, {.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  });
  scene->on("onAndroidBack", [](Scene& base) {
    static_cast<ChestList&>(base).close();
    return true;
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ChestList&>(base);
    // Detached before the fade, so job events no longer redraw a card that is leaving.
    s.unlisten();
    s.transition(s.title, {.alpha = 0, .time = 200, .easing = eng::easing::inQuad});
    s.transition(s.panel, {.alpha = 0, .time = 200, .easing = eng::easing::inQuad});
    s.transition(s.bg, {.alpha = 0, .time = 200});
    // Lets the 200 ms fades finish before the callback or the highlight's removal touches the
    // scene below.
    WAIT(200);
    if (s.onComplete) s.onComplete();
    else s.board().hideMainSceneHighlight();
    WAIT(100);
  });
  scene->on("onDestroy", [](Scene& base) { static_cast<ChestList&>(base).unlisten(); });
  return scene;
}

void registerChestList() { registerSceneModule("src.dialog.chestList", makeChestList); }

}  // namespace morvane::dialog
