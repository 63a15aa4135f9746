// "dialog.profile": built once per opening (the scene removes itself once hidden). The main scene
// sleeps behind it while it is shown; the chrome's close button, a tap on its backdrop and the back
// key close it.
#include "src/dialog/profile.hpp"

#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"
#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/picture.hpp"

namespace morvane::dialog {

namespace {

// Used twice: as the id the module is registered under, and as the key in the player's `stat`
// record where onEnter counts the openings. Changing it therefore also starts a new count.
constexpr const char* kSceneId = "src.dialog.profile";
// The badge number stops at kBadgeCap, so a count of 1200 is shown as 999.
constexpr double kColumnW = 110, kButtonGap = 44, kLineGap = 26, kBadgeCap = 999;
// The enter waits kGrowDelayMs and then kShownDelayMs, 400 ms together, so it ends after the 300
// ms slide of the columns. Lengthening kSlideMs beyond that sum would end the enter with the
// columns still moving.
constexpr double kRiseMs = 200, kSlideMs = 300, kGrowDelayMs = 200, kShownDelayMs = 200, kPressMs = 500;

// The dialog's state and display objects. build() must run first, because refresh() and
// setAvatar() use `groupInfo` and `dialog` without a null check; the members obtained by a cast or
// under a condition (`chrome`, `picture`, `hexagon`, `btnAchievement`) may be null.
class ProfileScene : public Scene, public HasFullscreenDialog, public HasOwnPicture, public HasSetAvatar {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override { return chrome.get(); }
  std::shared_ptr<PictureFrame> ownPicture() override { return picture; }
  void setAvatar(const std::optional<std::string>& code = std::nullopt) override;

  void build();
  void refresh();  // the totals and the badges
  void setBadge(const std::string& kind, const std::shared_ptr<eng::Group>& button);

  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> dialog, groupInfo, groupBtn;
  std::shared_ptr<PictureFrame> picture;
  std::shared_ptr<eng::Group> btnAvatar, btnCollection, btnSetting, btnAchievement;
  std::shared_ptr<RadarChart> hexagon;
  // Two copies of the same avatar image, replaced together by setAvatar; both are null when no
  // avatar row was found.
  eng::DisplayPtr silhouette, figure;
  // Computed once in build(), so answers counted later do not change the hexagon of a dialog that
  // is already open.
  std::array<double, 6> ability{};
  // infoX and btnX are where the columns rest. They are kept because the enter and the exit move
  // the groups a screen width away from them and need the exact place back.
  double restX = 0, infoX = 0, btnX = 0;
};

// Empty when no avatar is worn; profileAvatarCode then picks the fall-back.
std::string wornCode() {
  const User& user = USER();
  return user.data().avatar ? user.data().avatar->code : "";
}

// Puts the button into `groupBtn`, which must exist by then, so that it slides in and out with the
// whole column.
std::shared_ptr<eng::Group> columnButton(ProfileScene& s, const char* id, const char* text, double y,
                                         std::function<void()> onTap) {
  auto b = button(id, _(text), std::move(onTap));
  b->setY(y);
  s.groupBtn->insert(b);
  return b;
}

// Opens a module by its scene id, when a module serves it.
void open(const std::string& name, SceneParams params = {}) { storyboard().showOverlay(name, std::move(params)); }

}  // namespace

// Drops the old pair of images first, then resolves the code, updates the portrait and its name,
// and loads the new pair. A code that is given but empty does not mean the worn avatar: it goes to
// the fall-back.
void ProfileScene::setAvatar(const std::optional<std::string>& code) {
  for (eng::DisplayPtr* o : {&silhouette, &figure})
    if (*o) {
      // The cast relies on both images having been inserted into a group, which holds because
      // setAvatar parents them to `dialog`.
      if (auto parent = (*o)->parent()) static_cast<eng::Group*>(parent)->remove(*o);
      *o = nullptr;
    }
  const std::string shown = profileAvatarCode(code ? *code : wornCode());
  // The row can still be missing, since the last fall-back code is returned without a lookup. The
  // portrait is updated even then, while the middle of the dialog stays empty.
  const auto row = data::findAvatar(USER().ds(), shown);
  if (picture) {
    picture->setImg(Json{{"avatar", shown}}, false);
    const User& user = USER();
    picture->setName(Json{{"nick", user.data().attrs.get("nick")}, {"name", user.data().attrs.get("name")}});
  }
  if (!row) return;
  const double scale = row->model.scale * 0.9;
  // A black shape at 30 % that stays visible. The figure below has the same image and scale but
  // starts at alpha 0, so a press brings in colour exactly over the shape.
  silhouette = IMG(ImgOptions{.image = {.path = row->model.path},
                              .set = {.tint = ColorValue{0, 0, 0}, .scale = scale, .alpha = 0.3, .id = "silhouette", .parent = dialog.get()}});
  figure = IMG(ImgOptions{.image = {.path = row->model.path},
                          .set = {.scale = scale, .alpha = 0, .id = "figure", .parent = dialog.get()}});
}

// Brings one button's badge in line with the count of `kind`: removes it at zero, rewrites its
// text when it exists, else builds it. It can be called any number of times without stacking
// badges.
void ProfileScene::setBadge(const std::string& kind, const std::shared_ptr<eng::Group>& b) {
  if (!b) return;
  eng::DisplayPtr tag;
  // The badge is only remembered here and removed after the loop, so the child list does not
  // change while it is being walked.
  for (const eng::DisplayPtr& c : b->children())
    if (c->id() == "badge") tag = c;
  const int count = BADGE().count(kind);
  if (count <= 0) {
    if (tag) b->remove(tag);
    return;
  }
  // A hidden button gets no new badge and keeps an old one as it was; the removal above has
  // already been dealt with.
  if (!b->isVisible()) return;
  const std::string text = numberToText(std::min<double>(count, kBadgeCap));
  if (auto g = std::dynamic_pointer_cast<eng::Group>(tag)) {
    for (const eng::DisplayPtr& c : g->children())
      if (auto l = std::dynamic_pointer_cast<Label>(c)) l->setText(text);
    return;
  }
  auto g = std::make_shared<eng::Group>();
  g->setId("badge");
  auto plate = std::make_shared<eng::RoundedRect>(28, 16, 8);
  plate->setFillColor({0x99 / 255.0, 0x33 / 255.0, 0x33 / 255.0, 1});
  g->insert(plate);
  auto l = LABEL({.text = text, .fontSize = 10.0, .color = "#ffffff"});
  l->setId("lblBadge");
  g->insert(l);
  // Near the top right corner, measured from the button's centre: a button of 100 × 40 gets its
  // badge at (44, -18).
  g->setPosition(b->width() / 2 - 6, -b->height() / 2 + 2);
  b->insert(g);
}

// Runs on the enter and again on each wake-up, so it rebuilds the lines instead of adding to them.
// Old children are removed from the last index down, so that a removal does not shift those still
// to be visited; the hexagon shares the group and is spared.
void ProfileScene::refresh() {
  if (chrome) chrome->update();
  // The statistics column: caption left, number (bitmap font "number") right.
  for (int i = groupInfo->childCount(); i >= 1; --i)
    if (groupInfo->child(i) != hexagon) groupInfo->remove(i);
  User& user = USER();
  const std::vector<ProfileLine> lines = profileLines(user);
  // With seven lines the rows run from -104 to 52 and `y` ends at 78, which puts the hexagon at
  // 128; the optional eighth line pushes it down to 154.
  double y = -kLineGap * 4;
  for (const ProfileLine& l : lines) {
    auto caption = LABEL({.text = l.caption, .align = "left", .fontSize = 13.0, .color = "#ffffff"});
    caption->setId(l.id);
    // Captions are anchored at their left edge (x -65) and values at their right edge (x 75), so
    // texts of different length stay flush with both sides.
    caption->setAnchor(0, 0.5);
    caption->setPosition(-kColumnW / 2 - 10, y);
    groupInfo->insert(caption);
    auto value = BITMAP_LABEL({.text = l.value, .font = "number", .fontSize = 14, .align = "right"});
    value->setId(l.id + "Value");
    value->setAnchor(1, 0.5);
    value->setPosition(kColumnW / 2 + 20, y);
    groupInfo->insert(value);
    y += kLineGap;
  }
  if (hexagon) hexagon->setY(y + 50);
  setBadge("avatar", btnAvatar);
  setBadge("collection", btnCollection);
}

// Creates the objects and records the resting places, but fills in neither the avatar nor the
// statistics; onEnter does that. The order of the inserts is the order of the children: chrome,
// hit area, figure, buttons, statistics.
void ProfileScene::build() {
  chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = {{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", "履歷"}, {"smallGemCoin", true}},
          .parent = this}));
  // Taps across the middle stop here, so they do not reach the chrome's backdrop (which closes).
  auto hit = std::make_shared<eng::Rect>(W(), H() * 0.7);
  hit->setId("hitArea");
  hit->setFillColor({0, 0, 0, 0});
  hit->setHitTestable(true);
  // Touch and tap are separate events, so each needs its own listener that returns true.
  hit->addListener("touch", [](eng::Event&) { return true; });
  hit->addListener("tap", [](eng::Event&) { return true; });
  insert(hit);

  dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  insert(dialog);
  // The figure area: while pressed the figure's colours come in to 40 %.
  std::weak_ptr<Scene> weak = self();
  auto press = std::make_shared<eng::Rect>(120, 260);
  press->setId("figureArea");
  press->setFillColor({0, 0, 0, 0});
  press->setHitTestable(true);
  // The listener holds the scene weakly, as the scene owns this object and a strong reference
  // would keep both alive. It looks up `figure` at each event because setAvatar may have replaced
  // it since.
  press->addListener("touch", [weak](eng::Event& e) {
    auto s = std::static_pointer_cast<ProfileScene>(weak.lock());
    auto* t = dynamic_cast<eng::TouchEvent*>(&e);
    if (!s || !t || !s->figure) return true;
    // Began fades to 0.4, Ended and Cancelled fade back to 0; a Moved phase starts no transition.
    const bool down = t->phase == eng::TouchPhase::Began;
    if (down || t->phase == eng::TouchPhase::Ended || t->phase == eng::TouchPhase::Cancelled)
      s->transition(s->figure, {.alpha = down ? 0.4 : 0, .time = kPressMs});
    return true;
  });
  dialog->insert(press);

  groupBtn = std::make_shared<eng::Group>();
  groupBtn->setId("groupBtn");
  insert(groupBtn);
  picture = std::dynamic_pointer_cast<PictureFrame>(UI({.options = {{"path", "ui.picture"}, {"id", "picture"}}, .parent = groupBtn.get()}));
  if (picture) {
    picture->setY(-150);
    picture->setScale(0.8, 0.8);
    // The picture opens the nickname entry, a pale cover showing while pressed.
    auto cover = std::make_shared<eng::Rect>(PictureFrame::kSize, PictureFrame::kSize);
    cover->setId("cover");
    cover->setFillColor({1, 1, 1, 0.3});
    cover->setVisible(false);
    picture->insert(cover);
    std::weak_ptr<eng::DisplayObject> coverRef = cover;
    picture->addListener("touch", [weak, coverRef](eng::Event& e) {
      auto* t = dynamic_cast<eng::TouchEvent*>(&e);
      auto c = coverRef.lock();
      if (!t || !c) return true;
      // Began and Moved show the cover and the other phases hide it, so a cancelled touch clears
      // the cover without opening anything.
      c->setVisible(t->phase == eng::TouchPhase::Began || t->phase == eng::TouchPhase::Moved);
      if (t->phase == eng::TouchPhase::Ended) {
        c->setVisible(false);
        // A release while the dialog is still entering or already leaving opens nothing.
        if (auto s = weak.lock(); s && s->lifecycle == SceneDef::shown) {
          playSound("click_3");
          open("dialog.nick");
        }
      }
      return true;
    });
  }
  // Wraps a button's action so that it runs only while the scene is alive and fully shown.
  const auto tap = [weak](std::function<void()> fn) {
    return [weak, fn] {
      if (auto s = weak.lock(); s && s->lifecycle == SceneDef::shown) fn();
    };
  };
  // The buttons stand at -70, -26, 18 and, when there is a fourth, 62.
  double y = -70;
  // The worn code is read at the tap, not at the build, so a change of avatar made in between is
  // passed on.
  btnAvatar = columnButton(*this, "btnAvatar", "造型", y, tap([] {
                             playSound("click_3");
                             open("dialog.avatarList", {.data = Json{{"code", wornCode()}}});
                           }));
  btnCollection = columnButton(*this, "btnCollection", "收集", y += kButtonGap, tap([] {
                                 playSound("click_3");
                                 open("dialog.collectionList");
                               }));
  btnSetting = columnButton(*this, "btnSetting", "設定", y += kButtonGap, tap([] {
                              playSound("click_3");
                              open("dialog.system.system");
                            }));
  // The connection is checked once here: a service that connects later adds no button until the
  // next opening. The tap looks the service up again because the pointer found now may no longer
  // hold by then.
  GameService* gs = findGS();
  if (gs && gs->checkConnected())
    btnAchievement = columnButton(*this, "btnAchievement", "成就", y += kButtonGap, tap([] {
                                    if (GameService* g = findGS()) g->showAchievementList();
                                  }));

  groupInfo = std::make_shared<eng::Group>();
  groupInfo->setId("groupInfo");
  insert(groupInfo);
  hexagon = std::dynamic_pointer_cast<RadarChart>(UI({.options = {{"path", "ui.hexagon"}, {"id", "hexagon"}}, .parent = groupInfo.get()}));
  ability = profileAbility(USER());

  // The columns' resting places: buttons on the left, statistics on the right.
  btnX = -W() / 2 + 60;
  infoX = W() / 2 - kColumnW / 2 - 30;
  restX = 0;
  groupBtn->setX(btnX);
  groupInfo->setX(infoX);
  // The smaller of -30 and 160 from the left edge: a width of 320 gives -30, a width of 480 gives
  // -80.
  dialog->setX(-W() / 2 + 160 > -30 ? -30 : -W() / 2 + 160);
}

// build() runs before the scene is returned, so the handlers below can count on the groups being
// there.
ScenePtr makeProfile() {
  auto scene = storyboard().newScene<ProfileScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  scene->build();

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<ProfileScene&>(base);
    // The main scene is told at once, but sleepScene waits for afterEnter, when the slides are
    // over.
    if (ScenePtr main = s.board().getScene("#main")) main->trigger("onSleep");
    // Only the height changes for the start position; the x worked out in build() is kept.
    const double dialogX = s.dialog->x();
    s.dialog->setPosition(dialogX, H());
    s.dialog->setAlpha(0);
    s.groupInfo->setX(s.infoX + W());
    s.groupBtn->setX(s.btnX - W());
    // Both run before the transitions start, so the columns slide in with their content already in
    // place.
    s.setAvatar();
    s.refresh();
    User& user = USER();
    const std::string key = kSceneId;
    // Counts this opening; a missing or non-numeric entry counts as 0, so the first opening stores
    // 1.
    user.data().stat[key] = toNumber(user.data().stat.value(key, Json(0))).value_or(0) + 1;
    s.transition(s.dialog, {.y = -20, .alpha = 1, .time = kRiseMs, .easing = eng::easing::outQuad});
    s.transition(s.groupInfo, {.x = s.infoX, .time = kSlideMs, .easing = eng::easing::outQuad});
    s.transition(s.groupBtn, {.x = s.btnX, .time = kSlideMs, .easing = eng::easing::outQuad});
    WAIT(kGrowDelayMs);
    // Starts 200 ms in, while the columns still have 100 ms to slide.
    if (s.hexagon) s.hexagon->growToLv(s.ability, user.data().lv());
    WAIT(kShownDelayMs);
  });
  scene->on("afterEnter", [](Scene& s) { s.board().sleepScene("#main"); });
  // Brings totals and badges up to date when the dialog wakes; the figure is left to setAvatar.
  scene->on("onWakeup", [](Scene& base) { static_cast<ProfileScene&>(base).refresh(); });
  // Undoes the sleep of afterEnter, before onExit begins to slide the dialog away.
  scene->on("beforeExit", [](Scene& s) { s.board().wakeupScene("#main"); });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ProfileScene&>(base);
    s.transition(s.dialog, {.y = H() / 2, .alpha = 0, .time = kSlideMs});
    s.transition(s.groupInfo, {.x = s.infoX + W(), .time = kSlideMs});
    s.transition(s.groupBtn, {.x = s.btnX - W(), .time = kSlideMs});
    WAIT(400);
    // The last entry of the display order is taken to be this dialog, so the one before it is the
    // scene beneath: with three entries, index 1. With fewer than two, the main scene is used.
    if (ScenePtr top = s.board().getScene(s.board().displayOrder.size() > 1 ? s.board().displayOrder[s.board().displayOrder.size() - 2] : "#main"))
      top->hideHighlight();
    WAIT(100);
  });
  return scene;
}

void registerProfileDialog() { registerSceneModule(kSceneId, [] { return makeProfile(); }); }

}  // namespace morvane::dialog
