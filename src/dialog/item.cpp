// "dialog.item": the band with the item's picture on a glow, its name, its description and the
// amount held, over a dim backdrop; "取消", the confirm button and "連續" when a batch is offered.
// The confirm's effect on the record is complete when the press returns (useItem); what follows
// here is only its show: the light, the floating gift, the fanned bags and the next dialog.
#include "src/dialog/item.hpp"

#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/itemList.hpp"
#include "src/dialog/options.hpp"
#include "src/dialog/popup.hpp"
#include "src/dialog/unlock.hpp"
#include "src/home.hpp"

namespace morvane::dialog {

namespace {

// Runs the item dialog from opening to its closing show. beforeEnter turns the cell reference into
// a row and either closes, redirects to another dialog or calls build(). The confirm button and
// the batch picker both lead to confirm(), which lets useItem() do the work and passes the result
// to afterUse(). That closes at once, keeps the dialog open, or plays timed steps through later().
// ItemScene holds what these steps share: busy keeps further presses out, and the screen lock
// spans the show.
constexpr double kIconSide = 70, kLightMs = 500, kGiftDelayMs = 80, kCloseDelayMs = 500, kNormalAfterMs = 600;

class ItemScene : public Scene {
 public:
  using Scene::Scene;
  ItemCellRef ref;
  // Null when the reference leads to no item; build() and the shows rely on it being set.
  std::shared_ptr<data::ItemRecord> row;
  BandParts parts;
  std::shared_ptr<eng::Group> icon;
  eng::DisplayPtr picture, flash;
  std::shared_ptr<eng::Text> amount;
  std::shared_ptr<RoundButton> btnYes, btnNo, btnBatch;
  std::vector<BatchChoice> choices;
  bool busy = false;    // a confirm or a close is under way: further presses do nothing
  bool locked = false;  // this dialog holds the screen lock

  void lock() {
    // The flag pairs the calls: lockScreen() runs once however often lock() is called, and
    // unlock() does nothing unless this dialog holds the lock. That lets onDestroy call unlock()
    // after a show has already released it.
    if (locked) return;
    locked = true;
    lockScreen();
  }
  void unlock() {
    if (!locked) return;
    locked = false;
    unlockScreen();
  }
  void close() {
    // Set before hiding, so that presses during the exit do not start a confirm or a second close.
    busy = true;
    hide();
  }
  // Runs `fn` after `ms` while the dialog still exists.
  void later(double ms, std::function<void(ItemScene&)> fn) {
    // The timer is not cancelled with the dialog, so it holds a weak pointer and skips fn once the
    // scene is gone.
    std::weak_ptr<Scene> weak = self();
    delay(ms, [weak, fn = std::move(fn)](const eng::TimerEvent&) {
      if (auto s = std::static_pointer_cast<ItemScene>(weak.lock())) fn(*s);
    });
  }
};

std::string gemName() {
  const auto gem = data::findItem(USER().ds(), "gem");
  return gem ? gem->name : "";
}

void redrawAmount(ItemScene& s) {
  if (s.amount && s.row) s.amount->setText("x" + numberToText(s.row->amount.get()));
}

// The "collect" sound, the picture jumping to 1.5 times its size and back, and the flash behind it.
void lightEffect(ItemScene& s) {
  playSound("collect");
  if (s.picture) {
    // Taken from the row rather than the picture, whose current scale may be part way through an
    // earlier jump. A scale of 0.8 goes to 1.2 after 100 ms and returns to 0.8 over the next 500.
    const double scale = s.row ? s.row->pic.scale : s.picture->xScale();
    transition::play(s.picture, TransitionChain{.steps = {{.xScale = scale * 1.5, .yScale = scale * 1.5, .time = 0, .delay = 100},
                                                          {.xScale = scale, .yScale = scale, .time = kLightMs, .easing = eng::easing::outQuad}}});
  }
  if (s.flash) {
    s.flash->setAlpha(1);
    s.transition(s.flash, {.alpha = 0, .time = kLightMs});
  }
}

void floatUp(const Json& what) {
  // UTIL() is called only when the global already exists; otherwise the floating gift is left out.
  if (globals().peek("_UTIL")) UTIL().showFlyingItem(what, 0, -40);
}

void alert(Scene& s, const std::string& title, const std::string& msg) {
  s.board().showOverlay("dialog.alert", {.options = AlertOptions{.title = title, .msg = msg}});
}

void refreshHome(Storyboard& board) {
  for (const char* id : {"home", "home_v2"})
    if (auto home = std::dynamic_pointer_cast<HomeScene>(board.getScene(id))) home->updateTile();
}

// Several bags: k pictures of the bag fanned out in place of the one.
void fanOut(ItemScene& s, int k) {
  // One bag keeps its single picture.
  if (!s.picture || !s.icon || k <= 1) return;
  // Hidden, not removed: the copies below, the shine and lightEffect() still use this object.
  s.picture->setVisible(false);
  for (const SectorPosition& p : Util::getSectorPosition(k)) {
    IMG(ImgOptions{.image = {.path = s.row->pic.path},
                   .set = {.x = p.x, .y = p.y, .scale = s.picture->xScale(), .rotation = p.rotation, .id = "fan", .parent = s.icon.get()}});
  }
}

// Shows the opening of k bags. The drops are already granted, so they are merely carried along, by
// value, to the lottery dialog that a later timer opens.
void showOpening(ItemScene& s, int k, Json drops) {
  fanOut(s, k);
  // A yellow additive copy over the picture, fading out while the glow dims.
  auto glowCopy = IMG(ImgOptions{.image = {.path = s.row->pic.path},
                                 .set = {.scale = s.picture ? s.picture->xScale() : 1.0, .blendMode = "add", .id = "shine", .parent = s.icon.get()}});
  if (glowCopy)
    glowCopy->setFillEffect(eng::FillEffect{.name = "filter.duotone",
                                            .params = {{"darkColor.r", 0.6}, {"darkColor.g", 0.45}, {"darkColor.b", 0}, {"darkColor.a", 1},
                                                       {"lightColor.r", 1}, {"lightColor.g", 0.95}, {"lightColor.b", 0.4}, {"lightColor.a", 1}}});
  // useItem() has already lowered the record, so this shows what is left.
  redrawAmount(s);
  lightEffect(s);
  s.later(kGiftDelayMs, [glowCopy](ItemScene& s) {
    if (auto* audio = findAUDIO()) audio->play("sound", "levelup", {.volume = 0.2});
    prepareParticle("lottery_flare");
    EMITTER(EmitterOptions{.particle = {{"name", "lottery_flare"}}, .oneShot = true, .autoDestroy = true,
                           .set = {.y = -20, .id = "sparks", .parent = s.parts.dialog.get()}});
    if (glowCopy) s.transition(glowCopy, {.alpha = 0, .time = 500});
    if (auto glow = childById(*s.icon, "glow")) s.transition(glow, {.alpha = 0.1, .time = 500});
  });
  s.later(kCloseDelayMs, [drops = std::move(drops)](ItemScene& s) {
    s.board().showOverlay("dialog.lottery", {.data = Json{{"drop", drops}}});
    // Has to be set before close(): onExit reads it and skips the band's exit, as the lottery
    // dialog is already up.
    s.isHideNoAnimation = true;
    s.close();
    s.unlock();
  });
}

// The show that follows a confirm whose effect is already granted and saved.
void afterUse(ItemScene& s, const ItemUse& use, int k) {
  using Kind = ItemUse::Kind;
  Storyboard& board = s.board();
  // Cases that return finish here, most of them without the lock. Those that break share the timed
  // show below the switch.
  switch (use.kind) {
    case Kind::none:
    case Kind::refused: s.close(); return;
    case Kind::shortage:
      board.showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", use.price}}});
      s.close();
      return;
    case Kind::buffBusy:
    case Kind::spFull:
      playSound("rival_wrong");
      alert(s, "稍候再試", use.kind == Kind::buffBusy ? "能力已經啟用" : "目前超能力已經100%, 不需要補充");
      s.close();
      return;
    case Kind::booster: alert(s, "能力增幅道具提示", "請於挑戰關主時再啟用"); s.close(); return;
    case Kind::ticket: alert(s, "入場卷提示", "挑戰關主，金幣不夠時才能啟用"); s.close(); return;
    case Kind::ancoin:
      board.showOverlay("dialog.ancoinList");
      // The one result that leaves the dialog open, so the button and busy are put back and
      // confirm can be pressed again.
      if (s.btnYes) s.btnYes->reset();
      s.busy = false;
      return;
    case Kind::opened:
      // Released by the closing step of showOpening(), or by onDestroy if the dialog goes first.
      s.lock();
      showOpening(s, k, use.drops);
      return;
    case Kind::exchanged:
    case Kind::buffOn:
    case Kind::filled: break;
  }
  s.lock();
  lightEffect(s);
  redrawAmount(s);
  // An exchange floats the gift itself, a started buff its description, and a refill a fixed text.
  Json floating = use.kind == Kind::exchanged ? use.gift
                  : use.kind == Kind::buffOn  ? Json{{"type", "text"}, {"value", _(s.row->desc)}}
                                              : Json{{"type", "text"}, {"value", _("超能力 +100%")}};
  s.later(kGiftDelayMs, [floating](ItemScene&) { floatUp(floating); });
  // Only a started buff also closes the item list and redraws the home tile; an exchange or refill
  // just refreshes the list.
  const bool closeBag = use.kind == Kind::buffOn;
  s.later(kCloseDelayMs, [closeBag](ItemScene& s) {
    refreshItemBag(s.board());
    if (closeBag) {
      // A list whose lifecycle is past shown is left alone, so it is not hidden twice. The test
      // relies on the order of the lifecycle values.
      if (ScenePtr bag = s.board().getScene("dialog.itemList"); bag && bag->lifecycle <= SceneDef::shown) bag->hide();
      refreshHome(s.board());
    }
    s.close();
    s.unlock();
  });
}

void confirm(ItemScene& s, int k) {
  if (s.busy || s.lifecycle != SceneDef::shown || !s.row) return;
  // Set before useItem(), which changes the record, so a quick second press cannot use the item
  // twice. afterUse() clears it again only where the dialog stays open.
  s.busy = true;
  afterUse(s, useItem(*s.row, k), k);
}

void openBatch(ItemScene& s) {
  // busy is tested but not set here, because confirm() would refuse the picker's choice if it
  // were.
  if (s.busy || s.lifecycle != SceneDef::shown) return;
  auto rows = std::make_shared<Json>(Json::array());
  for (std::size_t i = 0; i < s.choices.size(); ++i) {
    // Rows darken step by step: 0.1 for the first, 0.2 for the sixth, and no more than 0.6 from
    // row 26 on.
    const double alpha = std::min(0.6, 0.1 + 0.02 * static_cast<double>(i));
    rows->push_back({{"text", s.choices[i].text}, {"value", s.choices[i].k}, {"bg", Json::array({0, 0, 0, alpha})}});
  }
  // The 0 stays below the k >= 2 test in onSelected, so this row just closes the picker.
  rows->push_back({{"text", _("取消")}, {"value", 0}});
  std::weak_ptr<Scene> weak = s.self();
  PickerOptions options{.list = rows,
                        .value = -1,
                        .onSelected =
                            [weak](Scene& picker, Json& row) {
                              // Comes first so that the picker closes even when the item dialog
                              // behind it is gone.
                              picker.hide();
                              auto live = std::static_pointer_cast<ItemScene>(weak.lock());
                              if (!live) return;
                              if (live->btnBatch) live->btnBatch->reset();
                              const int k = static_cast<int>(toNumber(row.value("value", Json(0))).value_or(0));
                              if (k >= 2) confirm(*live, k);
                            },
                        .onExit = [weak](Scene&) {
                          // Covers leaving the picker without choosing a row.
                          if (auto live = std::static_pointer_cast<ItemScene>(weak.lock()); live && live->btnBatch) live->btnBatch->reset();
                        }};
  s.board().showOverlay("dialog.options", {.options = std::move(options)});
}

void build(ItemScene& s) {
  const data::ItemRecord& row = *s.row;
  std::weak_ptr<Scene> weak = s.self();
  // Wraps a button's action around a weak scene pointer. The scene owns its buttons, so a strong
  // pointer in them would keep it alive for good.
  const auto act = [weak](std::function<void(ItemScene&)> fn) {
    return [weak, fn = std::move(fn)] {
      if (auto live = std::static_pointer_cast<ItemScene>(weak.lock())) fn(*live);
    };
  };
  const auto cancel = [](ItemScene& s) {
    if (s.busy || s.lifecycle != SceneDef::shown) return;
    playSound("click_2");
    s.close();
  };

  s.icon = std::make_shared<eng::Group>();
  // Stays transparent until lightEffect() raises its alpha.
  s.flash = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                           .set = {.width = 160, .height = 160, .blendMode = "add", .alpha = 0, .id = "flash", .parent = s.icon.get()}});
  IMG(ImgOptions{.image = {.path = "img/ui/glow.png"},
                 .set = {.width = 110, .height = 110, .blendMode = "add", .alpha = 0.6, .id = "glow", .parent = s.icon.get()}});
  s.picture = IMG(ImgOptions{.image = {.path = row.pic.path}, .set = {.scale = row.pic.scale, .id = "picture", .parent = s.icon.get()}});

  s.parts = buildBand(s,
                      BandLook{.title = _(row.name),
                               .msg = _("★ ") + _(row.desc) + _(" ★"),
                               .bg = "blue_red_1",
                               .bgDir = "tb_lr",
                               .icon = s.icon,
                               .iconHeight = kIconSide},
                      act([](ItemScene& s) {
                        if (!s.busy && s.lifecycle == SceneDef::shown) s.close();
                      }));
  s.amount = line("", 14, {1, 0.92, 0.6, 1});
  s.amount->setId("amount");
  // iconY comes from buildBand(), so the amount can be placed only after the band is built.
  s.amount->setPosition(62, s.parts.iconY + 22);
  s.parts.dialog->insert(s.amount);
  redrawAmount(s);

  s.choices = batchChoices(row, gemName());
  // With no batch choices the two buttons stand at -60 and 60; with them there are three, at -105,
  // 0 and 105.
  const bool batch = !s.choices.empty();
  s.btnNo = bandButton(s.parts, "btnNo", _("取消"), batch ? -105 : -60, act(cancel));
  if (batch) s.btnBatch = bandButton(s.parts, "btnBatch", _("連續"), 0, act([](ItemScene& s) { openBatch(s); }));
  s.btnYes = bandButton(s.parts, "btnYes", _(confirmText(row)), batch ? 105 : 60, act([](ItemScene& s) { confirm(s, 1); }));
}

}  // namespace

ScenePtr makeItem() {
  auto scene = storyboard().newScene<ItemScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "collect", "levelup", "rival_wrong"}) declareSound(sound);

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ItemScene&>(base);
    if (const auto* ref = std::any_cast<ItemCellRef>(&p.options)) s.ref = *ref;
    s.row = itemOf(s.ref);
    // Closing here leaves parts.dialog null, which onEnter and onExit test before touching the
    // band.
    if (!s.row) {
      s.isHideNoAnimation = true;
      s.close();
      return;
    }
    // Gems and ancient coins are exchanged only through their tables.
    if (const std::string target = itemDialogFor(s.row->code); target != "dialog.item") {
      // The same cell reference is passed on, so the other dialog opens for the same item.
      s.board().showOverlay(target, {.options = s.ref});
      s.isHideNoAnimation = true;
      s.close();
      return;
    }
    build(s);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ItemScene&>(base);
    if (!s.parts.dialog) return;
    // Counted from the start of the entry. If the dialog is destroyed within 600 ms, the row keeps
    // its status.
    s.later(kNormalAfterMs, [](ItemScene& s) {
      if (s.row) s.row->status = data::status::normal;
    });
    enterBand(s, s.parts, 0.7);
  });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ItemScene&>(base);
    if (s.isHideNoAnimation || !s.parts.dialog) return;
    exitBand(s, s.parts, nullptr);
  });

  scene->on("onAndroidBack", [](Scene& base) {
    auto& s = static_cast<ItemScene&>(base);
    if (!s.busy && s.lifecycle == SceneDef::shown) {
      playSound("click_2");
      s.close();
    }
    // Returned while busy as well, when the press itself does nothing.
    return true;
  });

  // A dialog removed in the middle of its show gives the screen back.
  scene->on("onDestroy", [](Scene& base) { static_cast<ItemScene&>(base).unlock(); });
  return scene;
}

}  // namespace morvane::dialog
