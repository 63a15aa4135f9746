/*
 * Draws a city's row in the stage list, keeps it in step with the city's status, and starts what
 * follows when it is chosen. draw makes the fixed parts once and calls updateStatus, which does
 * nothing before that and later adds or removes cover, lock, boss ring and stamp. onExec picks by
 * status, quests and type between a match at once, the boss dialog and the city map.
 */
#include "src/ui/stageList/stageBanner.hpp"

#include "engine/display/shapes.hpp"
#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

namespace status = data::status;

constexpr double kFadeMs = 100;

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

std::string maskDir() { return fileLayer().getDir(DirCode()).value_or(""); }

}  // namespace

// Goes by the win counts, not by quest status, and takes the list's order: with 3/3, 1/5 and 0/5
// it returns the second. Null means no stage, an empty list or nothing left to win.
QuestPtr firstActiveQuest(const StagePtr& stage) {
  if (!stage) return nullptr;
  for (const auto& q : stage->quest)
    if (q->win < q->goal) return q;
  return nullptr;
}

// Compares and reports, but takes no coins. A balance equal to the bet passes; 499 against 500
// opens the dialog and returns false. A level without a rule has a bet of 0.
bool checkEntryFee(int rlv) {
  const auto rule = data::RULE().level(rlv);
  const double bet = rule ? rule->bet : 0;
  if (USER().data().coin() >= bet) return true;
  storyboard().showOverlay("dialog.resourceNotEnough",
                           SceneParams{.data = Json{{"title", "入場費不足"}, {"price", Json{{"coin", numberJson(bet)}}}}});
  return false;
}

void StageBanner::draw(StageListScene& owner, double width, double height, bool deferred) {
  if (drawn || !data) return;
  // Set before the parts are made because updateStatus, called further down, returns at once while
  // it is false. It also makes a second draw do nothing.
  drawn = true;
  scene = std::static_pointer_cast<StageListScene>(owner.self());
  cellWidth = width;
  cellHeight = height;
  // 8 larger than the cell, so 4 show on each side; it is a child of the banner itself because
  // clip would cut that rim off.
  image("img/ui/shadow/tile_drop.png", {.width = width + 8, .height = height + 8, .alpha = 0.5, .id = "shadow", .parent = this});
  // The city's banner, clipped to the cell.
  auto clip = std::make_shared<eng::Container>(width, height);
  clip->setId("clip");
  insert(clip);
  const auto& b = data->banner;
  const double bx = b.offset ? (*b.offset)[0] : 0, by = b.offset ? (*b.offset)[1] : 0;
  banner = image(b.path, {.x = bx, .y = by - 3, .scale = b.scale * 1.15, .id = "banner", .parent = clip.get()});
  // Covers the left half: at a width of 300 it is 150 wide with its centre at -75, so it runs from
  // -150 to 0.
  image("img/ui/shadow/stage_list_left.png",
        {.width = width / 2, .height = height, .x = -width / 4, .id = "shadeLeft", .parent = clip.get()});
  image("img/ui/shadow/stage_list.png", {.width = width, .height = height, .id = "shade", .parent = clip.get()});
  auto edge = std::make_shared<eng::Rect>(width, 3);
  edge->setId("edge");
  edge->setFillColor({1, 1, 1, 0.1});
  edge->setBlendMode(eng::BlendMode::Add);
  edge->setY(-height / 2 + 1.5);
  clip->insert(edge);

  const double left = -W() / 2 + 18;  // the row is centred on the screen
  LABEL({.text = _(data->name), .align = "left", .fontSize = 26,
         .set = {.anchor = eng::Point{0, 0}, .x = left, .y = -40, .id = "name", .parent = this}});
  auto betGroup = std::make_shared<eng::Group>();
  betGroup->setId("bet");
  betGroup->setPosition(left, 20);
  insert(betGroup);
  bet = betGroup;
  image("img/icon/coin.png", {.width = 17, .height = 17, .anchor = eng::Point{0, 1}, .id = "coin", .parent = betGroup.get()});
  betAmount = BITMAP_LABEL({.text = "", .font = "number", .fontSize = 17, .align = "left", .color = ColorValue{0.85, 0.85, 0.85},
                            .set = {.anchor = eng::Point{0, 1}, .x = 20, .id = "amount", .parent = betGroup.get()}});
  rule = LABEL({.text = "", .align = "left", .fontSize = 10,
                .set = {.anchor = eng::Point{0, 0}, .x = left, .y = 22, .id = "rule", .parent = this}});
  // Has to wait until bet and rule exist, since setFee and the locked branch use them without a
  // test.
  updateStatus();
  if (deferred) {
    setAlpha(0);
    transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = kFadeMs});
  }
}

// Takes the member by reference so that it ends up null; updateStatus relies on that to know
// whether a cover or lock must be made again.
void StageBanner::removePart(eng::DisplayPtr& part) {
  if (part) part->removeSelf();
  part = nullptr;
}

// Without a rule for the level, the old text and visibility stay. Otherwise the two parts are
// shown again, which undoes the hiding done while locked.
void StageBanner::setFee(int rlv) {
  const auto r = data::RULE().level(rlv);
  if (!r) return;
  if (auto* t = dynamic_cast<HasText*>(betAmount.get())) t->setText(formatMoney(r->bet));
  if (auto* t = dynamic_cast<HasText*>(rule.get())) t->setText(_F(" %d 秒 %d 回合", r->time, r->round));
  bet->setVisible(true);
  rule->setVisible(true);
}

// Shared by the boss ring and the stamp, so the stamp lands where the ring was. At a screen width
// of 320 and no offset it is 160 - 44 = 116.
double StageBanner::stampX() const {
  const double ox = data->stamp.offset ? (*data->stamp.offset)[0] : 0;
  return W() / 2 - 44 + ox;
}

eng::DisplayPtr StageBanner::makeStamp() {
  const auto& s = data->stamp;
  const double oy = s.offset ? (*s.offset)[1] : 0;
  SetOptions o{.x = stampX(), .y = oy, .scale = s.scale, .id = "stamp", .parent = this};
  if (s.rotation) o.rotation = *s.rotation;
  if (s.alpha) o.alpha = *s.alpha;
  if (s.color) o.tint = *s.color;
  if (s.blendMode) o.blendMode = *s.blendMode;
  return image(s.path, std::move(o));
}

// | status   | fee and rule           | cover and lock | boss ring | stamp |
// | locked   | hidden                 | added          |           |       |
// | new      | boss's level, else city | kept          | added     |       |
// | normal   | as new                 | removed        | added     |       |
// | passed   | city's level           |                |           |       |
// | finished | city's level           | removed        | removed   | added |
void StageBanner::updateStatus() {
  if (!drawn || !data) return;
  const int st = data->status;
  if (st == status::disabled) return;
  if (st == status::locked) {
    bet->setVisible(false);
    rule->setVisible(false);
    // Tested so that repeated updates do not stack covers. The cover goes in before the lock,
    // which then lies above it.
    if (!rectDisabled) {
      auto cover = std::make_shared<eng::Rect>(cellWidth, cellHeight);
      cover->setId("rectDisabled");
      cover->setFillColor({0, 0, 0, 0.7});
      insert(cover);
      rectDisabled = cover;
    }
    if (!imgLock) imgLock = image("img/icon/lock/normal.png", {.scale = 0.3, .alpha = 0.7, .id = "imgLock", .parent = this});
    return;
  }
  if (st == status::isNew || st == status::normal) {
    if (st == status::normal) {
      removePart(rectDisabled);
      removePart(imgLock);
    }
    const QuestPtr boss = firstActiveQuest(data);
    if (boss) {
      const auto avatar = data::findAvatar(USER().ds(), boss->code);
      if (!avatar) return;  // no ring, no fee
      if (!ring) addBossPic(*avatar);
    }
    // A boss level of 7 in a city of level 5 shows the fee for 7; a boss level of 0, or no boss,
    // falls back to 5.
    setFee(boss && boss->rlv > 0 ? boss->rlv : data->rlv);
    return;
  }
  setFee(data->rlv);
  if (st == status::finished) {
    removePart(rectDisabled);
    removePart(imgLock);
    if (ring) ring->removeSelf();
    ring = nullptr;
    if (!stamp) stamp = makeStamp();
  }
}

void StageBanner::addBossPic(const data::AvatarRecord& avatar, const std::optional<std::string>& color) {
  auto g = std::make_shared<eng::Group>();
  g->setId("ring");
  g->setPosition(stampX(), 0);
  insert(g);
  auto disc = std::make_shared<eng::Circle>(kRingRadius);
  disc->setId("bg");
  if (auto c = engColorOf(ColorValue(color.value_or(Util::getAvatarRingColor(&avatar))))) disc->setFillColor(*c);
  g->insert(disc);
  auto holder = std::make_shared<eng::Group>();
  holder->setId("picHolder");
  holder->setMask(eng::Mask{.file = "img/ui/marker/mask.png", .baseDir = maskDir(), .scaleX = 0.6, .scaleY = 0.6});
  g->insert(holder);
  image(avatar.pic.path, {.width = 70, .height = 70, .tint = ColorValue{0.1, 0.1, 0.1}, .id = "pic", .parent = holder.get()});
  // The frame rings the disc (the generated frame is smaller than the disc at its nominal scale).
  image("img/ui/marker/circle_1.png", {.width = 2 * kRingRadius + 4, .height = 2 * kRingRadius + 4, .id = "frame", .parent = g.get()});
  ring = g;
}

void StageBanner::onExec() {
  auto owner = scene.lock();
  if (!owner || !data) return;
  const int st = data->status;
  // Locked, passed and disabled cities do not respond.
  if (st != status::isNew && st != status::normal && st != status::finished) return;
  if (st == status::finished || data->quest.empty()) {
    // Checked ahead of the sound and initGame, so a refusal leaves the current match as it was.
    if (!checkEntryFee(data->rlv)) return;
    dialog::playSound("start");
    GameOptions o;
    o.mode = "pve";
    o.stage = data;
    o.backSceneId = "stageList";
    SESSION().match().initGame(o);
    storyboard().showOverlay("dialog.match");
    return;
  }
  if (data->type == "banner") {
    dialog::playSound("click_3");
    const QuestPtr boss = firstActiveQuest(data);
    GameOptions o;
    o.mode = "pve";
    o.stage = data;
    if (boss) o.quest = boss;
    SESSION().match().initGame(o);
    storyboard().showOverlay("dialog.showBoss",
                             SceneParams{.data = Json{{"stage", data->code}, {"quest", boss ? Json(boss->id) : Json()}}});
    return;
  }
  std::weak_ptr<StageListScene> weak = owner;
  StagePtr stage = data;
  // The closure shares ownership of the stage but holds the screen weakly, so it skips the map if
  // the screen is gone when it runs. The lock is a named local and lasts until the closure
  // returns.
  SYNC([weak, stage] {
    ScreenLock lock = holdScreenLock();
    dialog::playSound("click_3");
    if (auto s = weak.lock()) s->showStageMap(stage);
  }, "stageList:map");
}

}  // namespace morvane
