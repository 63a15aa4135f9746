/*
 * Ranks the player's Facebook friends by stage, level or collection, or offers a login when there
 * is no valid session. Entering takes the cached list or fetches one in a task; both paths end in
 * buildScrollView, which picks the tab, sorts the rows and replaces the old scroll view. Rows
 * start as bare backgrounds, and the scroll view's callbacks fill and empty them. Pictures load
 * per row after a staggered delay and are tracked by row address, so a load has to be cancelled
 * before its row is destroyed. Deferred callbacks hold the scene and rows weakly and do nothing
 * once these are gone.
 */
#include "src/friendList.hpp"

#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

namespace {

// The tab values accepted from events and from the remembered choice. A new tab also needs a
// button in build and a branch in orderFor, viewFor and friendValueText, which otherwise treat it
// as "stage".
constexpr const char* kTabs[] = {"stage", "lv", "collection"};

// Ids may arrive as text or as a number; both become text so they can be compared. Other types
// give "", which callers take as "no id".
std::string idText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  return "";
}

std::string ownFbid() { return idText(USER().data().attrs.get("fbid")); }

// Returns 0 for a missing or non-numeric field. For a trend this means that no arrow is drawn.
double numberOf(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_number() ? it->get<double>() : 0;
}

FriendOrder orderFor(const std::string& tab) {
  if (tab == "lv") return &FriendList::sortByLv;
  if (tab == "collection") return &FriendList::sortByCollection;
  return &FriendList::sortByStage;
}

// Checks the type before reading the string, since the value may be null (nothing remembered yet)
// and get<std::string>() throws on a non-string.
bool isTab(const Json& v) {
  if (!v.is_string()) return false;
  for (const char* t : kTabs)
    if (v.get<std::string>() == t) return true;
  return false;
}

const ColorValue kGreen = "#75FFD5", kRed = "#F64D54";

}  // namespace

std::string friendValueText(const std::string& tab, const Json& row) {
  if (tab == "lv") return _("等級: ") + numberToText(numberOf(row, "lv"));
  if (tab == "collection") return _("收集品: ") + numberToText(numberOf(row, "collection"));
  return friendStageName(row.value("stage", Json()));
}

void FriendListScene::build() {
  // The handlers below are stored on this scene's own children, so a strong pointer in them would
  // form a cycle and keep the scene alive. me() gives null once the scene is gone.
  std::weak_ptr<Scene> weak = self();
  auto me = [weak] { return std::static_pointer_cast<FriendListScene>(weak.lock()); };
  // The middle of the strip between the status bar and the lower edge of the header. With a bar of
  // 40 and a header of 100, for example, it is 40 + 30 = 70 below the safe top.
  const double headerY = TOP(StatusBar::kHeight + (kHeader - StatusBar::kHeight) / 2, "safe");
  dialog::declareSound("click_3");
  std::vector<TabEntry> entries;
  const struct {
    const char* value;
    const char* icon;
    const char* text;
  } tabs[] = {{"stage", "img/icon/stage.png", "進度"},
              {"lv", "img/icon/exp.png", "等級"},
              {"collection", "img/icon/collection.png", "收集"}};
  for (const auto& t : tabs)
    entries.push_back({.value = t.value,
                       .icon = {{"texture", t.icon}, {"wh", 14}, {"x", -18}},
                       .label = {{"x", 8}, {"text", _(t.text)}}});
  // Created hidden; buildScrollView reveals it once there is a list to show. The bar is 190 wide,
  // so subtracting 95 and then 6 puts its right edge 6 short of the screen's.
  tab = TAB(TabOptions{.buttons = std::move(entries),
                       .onRelease =
                           [me](eng::TouchEvent& e) {
                             const Json value = e.data.value("value", Json());
                             auto s = me();
                             if (!s || !isTab(value)) return;
                             const std::string v = value.get<std::string>();
                             // handleSync also holds the fetch tasks, so at most one list task is
                             // pending. A quick second tap replaces the first instead of building
                             // two lists.
                             CANCEL(s->handleSync);
                             s->handleSync = SYNC([me, v] {
                               if (auto t = me()) t->buildScrollView(v);
                             });
                           },
                       .width = 190,
                       .buttonsMargin = 3,
                       .buttonsHeight = 28,
                       .sound = "click_3",
                       .set = {.x = W() / 2 - 95 - 6, .y = headerY, .isVisible = false, .id = "tab", .parent = this}});
  // Each button gets its tab value as id, so it can be addressed as "stage", "lv" or "collection".
  for (const auto& item : tab->tabs) item->setId(item->tabValue.get<std::string>());

  loading = addSpinner(*this, -20);

  btnLogin = ROUND_BUTTON({.onRelease =
                               [me](eng::TouchEvent&) {
                                 dialog::playSound("click");
                                 if (auto s = me()) s->loginFacebook();
                               },
                           .width = 220,
                           .height = 40,
                           .text = _("Facebook 登入"),
                           .bg = ColorValue{0.231, 0.349, 0.596, 1},  // the social network's blue
                           .set = {.isVisible = false, .id = "btnLogin", .parent = this}});
  // Positions are relative to the button's centre: its left edge is at -110, so the icon's centre
  // lands at -88.
  IMG(ImgOptions{.image = {.texture = ImgTexture("img/icon/facebook.png")},
                 .set = {.wh = 22, .x = -220.0 / 2 + 22, .id = "icon", .parent = btnLogin.get()}});

  constexpr double backW = 88, backH = 28;
  // The centre is half the button's width plus 8 from the screen's left edge, which leaves a gap
  // of 8 beside it.
  btnBack = ROUND_BUTTON({.onRelease =
                              [](eng::TouchEvent&) {
                                storyboard().gotoScene("home", {.effect = "slideRight"});
                              },
                          .width = backW,
                          .height = backH,
                          .text = _("回上頁"),
                          .textOffset = eng::Point{9, 0},
                          .corner = backH / 2,
                          .set = {.x = -W() / 2 + 8 + backW / 2, .y = headerY, .id = "btnBack", .parent = this}});
  IMG(ImgOptions{.image = {.texture = ImgTexture("img/icon/back.png")},
                 .set = {.wh = 16, .x = -backW / 2 + 16, .id = "icon", .parent = btnBack.get()}});
}

void FriendListScene::enter() {
  if (auto bar = findStatusBar()) bar->show(true);
  Facebook* fb = findFacebook();
  // The list needs a valid stored id, a Facebook object and a live authorisation. If one is absent
  // the scene stops at the login button and fetches nothing. The null test has to come before
  // isAuth().
  if (!Facebook::checkUserId(USER().data().attrs.get("fbid")) || !fb || !fb->isAuth()) {
    btnLogin->setVisible(true);
    return;
  }
  btnLogin->setVisible(false);
  // A cached list needs no spinner or task. Passing no tab keeps the remembered one, and the 600
  // ms delay shows the list at once but wakes it later.
  if (std::optional<Json> cached = FRIENDLIST().getFriendList(false)) {
    friendList = std::move(*cached);
    buildScrollView(std::nullopt, 600);
    return;
  }
  std::weak_ptr<Scene> weak = self();
  // getFriendListRemote waits, so it has to run inside a task and not directly in the scene event.
  handleSync = SYNC([weak] {
    if (auto s = std::static_pointer_cast<FriendListScene>(weak.lock())) s->getFriendListRemote(_("連線中"));
  });
}

// Runs on beforeExit and again on onDestroy. It leaves both handles null and the picture table
// empty, so the second run finds nothing pending.
void FriendListScene::leave() {
  CANCEL(handleSync);
  handleSync = nullptr;
  timer::cancel(handleWakeup);
  handleWakeup = nullptr;
  clearAllDownloadHandle();
}

// Must be called from a task, because it suspends. The request is made before waiting for the
// scene to be shown, so a slow transition does not hold it back.
void FriendListScene::getFriendListRemote(const std::optional<std::string>& text) {
  loading->show(text);
  FriendListRemote r = FRIENDLIST().getFriendListRemote();
  wait("shown");  // the screen is touched only once the scene is fully shown
  // On failure the previous friendList stays untouched, and showError hides the spinner with a
  // message.
  if (r.isError) {
    showError(Json{{"error", r.error}, {"errorTitle", r.errorTitle}, {"errorMsg", r.errorMsg}});
    return;
  }
  friendList = std::move(r.list);
  loading->hide();
  WAIT(200);
  buildScrollView();
}

void FriendListScene::loginFacebook() {
  std::weak_ptr<Scene> weak = self();
  auto me = [weak] { return std::static_pointer_cast<FriendListScene>(weak.lock()); };
  // Shared by the plain and the overwrite success. The dialog is hidden even if this scene has
  // gone; the fetch replaces whatever task handleSync held.
  auto fetch = [me](Scene& d) {
    d.hide();
    if (auto s = me()) {
      CANCEL(s->handleSync);
      s->handleSync = SYNC([me] {
        if (auto t = me()) t->getFriendListRemote(_("載入好友列表"));
      });
    }
  };
  dialog::LoginFacebookOptions o{
      .onBefore =
          [me](Scene&) {
            auto s = me();
            if (!s) return;
            s->loading->hide();
            s->btnLogin->setVisible(false);
            // Cleared before the login proceeds, so a later enter() cannot show a list cached
            // under the previous login.
            FRIENDLIST().clearCache();
          },
      .onSuccess = fetch,
      .onError =
          [me](Scene& d) {
            if (auto s = me()) {
              s->btnLogin->setVisible(true);
              // The dialog's data may not be an object, and value() would throw on it, so an empty
              // object stands in.
              s->showError(d.opt.data.is_object() ? d.opt.data.value("event", Json::object()) : Json::object());
            }
            d.hide();
          },
      .onRecoverySuccess =
          [](Scene& d) {
            // A recovery goes to the reload scene instead of fetching friends into this one.
            d.hide();
            storyboard().gotoScene("reload", {.effect = "fadeIn"});
          },
      .onOverwriteSuccess = fetch};
  storyboard().showOverlay("dialog.loginFacebook",
                           SceneParams{.data = {{"shouldCheckSyncData", true}}, .options = std::move(o)});
}

// Rebuilds the list for a tab. The tab is the argument if valid, else the one remembered in TMP(),
// else "stage": with no argument and "lv" remembered, "lv" opens. With wakeupDelay the view is
// shown at once and woken later; without it the view fades in and wakes immediately.
void FriendListScene::buildScrollView(const std::optional<std::string>& tabValue, std::optional<double> wakeupDelay) {
  // When no snapshot comes back, the rankList from an earlier build stays in use.
  if (std::optional<Json> snapshot = FRIENDLIST().getRankList(friendList)) rankList = std::move(*snapshot);
  // A reference into the shared table, so the assignment below stores the choice for the next
  // visit. On first use the entry is null, which isTab rejects.
  Json& remembered = TMP()[kTabKey];
  // Set before the view is created, because renderRow reads tabValue_ to choose the text in the
  // value column.
  tabValue_ = tabValue && isTab(*tabValue) ? *tabValue : isTab(remembered) ? remembered.get<std::string>() : "stage";
  remembered = tabValue_;
  createScrollView(tabValue_);
  tab->setValue(tabValue_);
  if (!tab->isVisible()) {
    tab->setVisible(true);
    tab->setAlpha(0);
    transition(tab, {.alpha = 1, .time = 200, .easing = eng::easing::outQuad});
  }
  std::shared_ptr<ScrollView> view = activeScrollView;
  // createScrollView drops the old view before making a new one, so there is none if creation
  // failed.
  if (!view) return;
  // A wake-up still pending belongs to the view just replaced.
  timer::cancel(handleWakeup);
  if (wakeupDelay) {
    view->setVisible(true);
    std::weak_ptr<ScrollView> weak = view;
    // The view may be replaced or removed during the delay, so it is held weakly and checked for
    // removal before waking.
    handleWakeup = delay(*wakeupDelay, [weak](const eng::TimerEvent&) {
      if (auto v = weak.lock(); v && !v->isRemoved()) v->wakeup();
    });
  } else {
    view->setAlpha(0);
    transition(view, {.alpha = 1, .time = 200, .easing = eng::easing::outQuad});
    view->wakeup();
  }
}

std::vector<Json> FriendListScene::sortAndRank(const FriendOrder& order) const {
  // Qualified because the member of the same name hides the free function.
  return morvane::sortAndRank(friendList, rankList, order, ownFbid());
}

// Returns the slot itself, not a copy, so createScrollView can store the new view in it. Unknown
// ids share the stage slot, in line with orderFor.
std::shared_ptr<ScrollView>& FriendListScene::viewFor(const std::string& listId) {
  if (listId == "lv") return scrollViewLv;
  if (listId == "collection") return scrollViewCollection;
  return scrollViewStage;
}

void FriendListScene::createScrollView(const std::string& listId) {
  // Comes first: it cancels the picture loads of the old rows while those rows still exist, and
  // restarts the stagger counter.
  removeAllScrollView();
  renderList = sortAndRank(orderFor(listId));
  // What remains below the safe area and the header, less 10 at the bottom. The view is placed by
  // its centre, hence height / 2 in its y.
  const double height = H() - SATOP() - kHeader - 10;
  std::weak_ptr<Scene> weak = self();
  auto me = [weak] { return std::static_pointer_cast<FriendListScene>(weak.lock()); };
  std::shared_ptr<ScrollView> view = SCROLLVIEW(ScrollViewOptions{.parent = this,
                                                                  .scene = self(),
                                                                  .id = "scrollView_" + listId,
                                                                  .x = 0,
                                                                  .y = TOP(kHeader, "safe") + height / 2,
                                                                  .width = W(),
                                                                  .height = height,
                                                                  .showScrollbar = true,
                                                                  .isKeepPosition = true,
                                                                  .delayedRenderDelay = kRenderDelay});
  if (!view) return;
  viewFor(listId) = view;
  activeScrollView = view;
  view->onRenderItem = [me](const eng::DisplayPtr& row, double delay) {
    if (auto s = me()) s->renderRow(row, delay);
  };
  view->onEraseItem = [me](const eng::DisplayPtr& row) {
    if (auto s = me()) s->eraseRow(row);
  };
  view->onTouchStart = [me](const RowEvent& e) {
    // showHighlight needs a group, so a target that is null or of another kind gets no highlight.
    auto* row = dynamic_cast<eng::Group*>(e.target.get());
    if (auto s = me(); s && row) s->showHighlight(*row);
  };
  view->onTouchCancel = [me](const RowEvent&) {
    if (auto s = me()) s->hideHighlight();
  };
  view->onTouchEnd = [me](const RowEvent& e) {
    if (auto s = me()) s->tapRow(e.target);
  };

  Json rows = Json::array();
  for (const Json& r : renderList) rows.push_back(r);
  const std::string own = ownFbid();
  ScrollView& v = *view;
  drawGrid(LayoutOptions{.data = rows,
                         .parent = view.get(),
                         .width = W(),
                         .height = kRowH,
                         .col = 1,
                         .padding = {.x = 0, .y = kRowGap},
                         .margin = {.top = kRowGap, .right = kSide, .bottom = kTail, .left = kSide},
                         .onDrawItem = [&](const LayoutItem& item) -> LayoutDrawn {
                           // Only the background and the record are made here; renderRow adds the
                           // content when the view asks for the row. The callback captures locals
                           // by reference, so it must not be kept beyond this function.
                           auto row = std::make_shared<eng::Group>();
                           row->setId("row_" + numberToText(numberOf(item.data, "rank")));
                           // The record has to be attached: renderRow and tapRow do nothing for a
                           // row without one.
                           rowRecord(*row).data = item.data;
                           // Without the test for an empty own id, a logged-out player would match
                           // friends whose fbid is missing, since both read as "".
                           const bool mine = !own.empty() && idText(item.data.value("fbid", Json())) == own;
                           ROUND_RECT({.corner = 4,
                                       .set = {.width = item.width, .height = kRowH,
                                               .fillColor = mine ? "#4C4C59" : "#33333F", .id = "bg",
                                               .parent = row.get()}});
                           set(row, {.x = item.x, .y = item.y, .parent = &v});
                           row->addListener("touch", v.rowListener());
                           return row;
                         }});
  view->init();
  // The first time a tab is opened in this scene, the list jumps to the player's own row. The
  // key's presence is what counts, not its value, and it is set even if no own row is found, so
  // later builds do not move the list.
  if (autoY.find(listId) == autoY.end()) {
    autoY[listId] = false;
    if (eng::DisplayPtr mineRow = own.empty() ? nullptr : view->find("fbid", own))
      view->scrollTo({.y = -(mineRow->y() - kRowH / 2 - kRowGap), .time = 0, .keepLimit = true});
  }
}

// Fills a bare row. A row that already has "content" is left alone, so a repeated call does not
// draw it twice; eraseRow makes it eligible again.
void FriendListScene::renderRow(const eng::DisplayPtr& rowPtr, double delay) {
  auto row = std::dynamic_pointer_cast<eng::Group>(rowPtr);
  const RowRecord* rec = row ? findRowRecord(*row) : nullptr;
  if (!rec || field(*row, "content")) return;
  const Json& f = rec->data;
  // Positions count from the row's centre, so left is negative and -left is the right edge. With a
  // row 300 wide, left is -150, the rank sits at -134 and the value ends at 140.
  const double w = W() - 2 * kSide, left = -w / 2;
  auto content = GROUP({.set = {.id = "content", .parent = row.get()}});
  eng::Group* c = content.get();

  const double rank = numberOf(f, "rank");
  const double rankX = left + 16;
  // Ranks 1 to 3 get a medal, with rank - 1 as the index into the three colours; the range check
  // keeps that index valid. Other ranks are plain numbers with a dot, such as "4.".
  if (rank >= 1 && rank <= 3) {
    static constexpr const char* medal[] = {"#F6CB7D", "#C9CECE", "#DAA383"};
    ROUND_RECT({.corner = 2,
                .set = {.width = 13, .height = 18, .x = rankX, .fillColor = medal[static_cast<int>(rank) - 1],
                        .id = "medal", .parent = c}});
    BITMAP_LABEL({.text = numberToText(rank), .font = "number", .fontSize = 15, .set = {.x = rankX, .id = "rank", .parent = c}});
  } else {
    BITMAP_LABEL({.text = numberToText(rank) + ".", .font = "number", .fontSize = 16, .set = {.x = rankX, .id = "rank", .parent = c}});
  }

  const double trend = numberOf(f, "trend");
  const double trendX = left + 84;
  // No change draws nothing. A trend of -3 gives a red arrow flipped by yScale -1 and the text
  // "3", as the sign is already shown by colour and direction.
  if (trend != 0) {
    const ColorValue colour = trend > 0 ? kGreen : kRed;
    IMG(ImgOptions{.image = {.texture = ImgTexture("img/icon/trend.png")},
                   .set = {.width = 12, .height = 20, .x = trendX, .y = -6, .tint = colour,
                           .yScale = trend > 0 ? 1.0 : -1.0, .id = "trendArrow", .parent = c}});
    BITMAP_LABEL({.text = numberToText(std::abs(trend)), .font = "mono", .fontSize = 13, .color = colour,
                  .set = {.x = trendX, .y = 12, .id = "trend", .parent = c}});
  }

  // A name that is null or not text leaves the label blank instead of throwing.
  const Json name = f.value("name", Json(""));
  LABEL({.text = name.is_string() ? name.get<std::string>() : "", .align = "left",
         .set = {.anchor = eng::Point{0, 0.5}, .x = left + 96, .id = "name", .parent = c}});
  LABEL({.text = friendValueText(tabValue_, f), .align = "right", .fontSize = "-3", .color = "#FFFF00",
         .set = {.anchor = eng::Point{1, 0.5}, .x = -left - 10, .id = "value", .parent = c}});

  // Comes after the content group exists, because the photo callback looks that group up and gives
  // up without it.
  showFacebookPicture(row, f.value("fbid", Json()), delay);
}

// Cancels the picture first, then removes only the content group. The background and the record
// stay, so renderRow can fill the row again.
void FriendListScene::eraseRow(const eng::DisplayPtr& row) {
  clearDownloadHandle(*row);
  if (auto g = std::dynamic_pointer_cast<eng::Group>(row))
    if (eng::DisplayPtr content = field(*g, "content")) content->removeSelf();
}

void FriendListScene::tapRow(const eng::DisplayPtr& row) {
  // The highlight goes even when the row turns out to have no record.
  hideHighlight(true);
  const RowRecord* rec = row ? findRowRecord(*row) : nullptr;
  if (!rec) return;
  // The card wakes the list when it closes; a wake-up still pending would wake it under the card.
  timer::cancel(handleWakeup);
  handleWakeup = nullptr;
  if (activeScrollView) activeScrollView->sleep();
  dialog::playSound("click_3");
  storyboard().showOverlay("dialog.showPlayer", SceneParams{.data = rec->data});
}

// Counterpart of the sleep in tapRow. The view is checked because it may have been removed in the
// meantime.
void FriendListScene::wakeList() {
  if (activeScrollView && !activeScrollView->isRemoved()) activeScrollView->wakeup();
}

// Schedules a row's picture. Rows with no render delay are spaced 50 ms apart: after a reset the
// first three wait 0, 50 and 100 ms. A row with a render delay of 80 waits 280 ms and sets the
// counter back to -1, so the next undelayed row starts at 0 again.
void FriendListScene::showFacebookPicture(const eng::DisplayPtr& row, const Json& fbid, double renderDelay) {
  if (!row) return;
  // An older load for the same row has to end first, since its entry is about to be overwritten.
  clearDownloadHandle(*row);
  double wait = 0;
  if (renderDelay == 0) {
    ++counterDelay;
    wait = 50.0 * counterDelay;
  } else {
    wait = renderDelay + 200;
    counterDelay = -1;
  }
  PictureLoad& load = pictureLoads[row.get()];
  load.requests = std::make_shared<PictureRequests>();
  std::weak_ptr<Scene> weak = self();
  eng::DisplayWeak rowWeak = row;
  // The table entry is the lasting owner of the requests. Once it is erased the timer callback
  // finds nothing to lock and returns.
  std::weak_ptr<PictureRequests> reqWeak = load.requests;
  load.delay = timer::delay(wait, [weak, rowWeak, reqWeak, fbid](const eng::TimerEvent&) {
    auto requests = reqWeak.lock();
    if (!requests) return;
    auto cached = std::make_shared<bool>(true);  // an outcome inside fetchPhoto came from the cache
    requests->fetchPhoto(requests->next(), fbid,
                         {.photo =
                              [weak, rowWeak, cached](const Json& spec) {
                                auto s = std::static_pointer_cast<FriendListScene>(weak.lock());
                                auto r = std::dynamic_pointer_cast<eng::Group>(rowWeak.lock());
                                // The photo may arrive after the scene closed or the row was
                                // removed.
                                if (!s || !r || r->isRemoved()) return;
                                auto content = std::dynamic_pointer_cast<eng::Group>(field(*r, "content"));
                                // No content means the row was erased in the meantime; an existing
                                // picture means there is nothing left to add.
                                if (!content || field(*content, "picture")) return;
                                // Looked up again because the entry may have been erased since the
                                // request, and the fade tween has to live there so that
                                // clearDownloadHandle can cancel it.
                                auto it = s->pictureLoads.find(r.get());
                                if (it == s->pictureLoads.end()) return;
                                // The same origin as in renderRow: 50 in from the row's left edge,
                                // between the rank and the trend.
                                const double x = -(W() - 2 * kSide) / 2 + 50;
                                IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/shadow/tile_drop.png")},
                                               .set = {.wh = kPicture + 8, .x = x, .y = 2, .id = "shadow",
                                                       .parent = content.get()}});
                                auto holder = std::dynamic_pointer_cast<ImgHolder>(
                                    IMG(ImgOptions{.dynamic = true, .set = {.x = x, .id = "picture", .parent = content.get()}}));
                                if (holder) showImageIn(*holder, it->second.fade, spec, !*cached, kPicture, 300);
                              },
                          .failed = {}});
    *cached = false;
  });
}

// Uses the row only for its address, the key of pictureLoads; a row without a load is ignored.
// Timer, requests and fade are stopped before the erase, which destroys the entry holding them.
void FriendListScene::clearDownloadHandle(const eng::DisplayObject& row) {
  auto it = pictureLoads.find(&row);
  if (it == pictureLoads.end()) return;
  timer::cancel(it->second.delay);
  if (it->second.requests) it->second.requests->cancelAll();
  eng::cancelTween(it->second.fade);
  pictureLoads.erase(it);
}

// Each pass erases the first entry, so the loop ends. It dereferences the stored row pointer, so
// the rows must still be alive when this runs.
void FriendListScene::clearAllDownloadHandle() {
  while (!pictureLoads.empty()) clearDownloadHandle(*pictureLoads.begin()->first);
}

void FriendListScene::removeAllScrollView() {
  // Must precede the removal of the views below, since removing them may destroy the rows whose
  // addresses the table holds.
  clearAllDownloadHandle();
  // Goes through the three slots and not just the active view, so no view of another tab is left
  // on screen.
  for (std::shared_ptr<ScrollView>* v : {&scrollViewStage, &scrollViewLv, &scrollViewCollection}) {
    if (*v) {
      (*v)->stop();
      (*v)->sleep();
      (*v)->removeSelf();
    }
    v->reset();
  }
  activeScrollView.reset();
  // The next undelayed row raises this to 0 and therefore loads its picture without waiting.
  counterDelay = -1;
}

// Ends a failed login or fetch: the spinner hides with the message, or a general server error if
// there is none, and the login button fades back in as the way to try again.
void FriendListScene::showError(const Json& result) {
  std::string message = Session::getErrorMessage(result).message;
  if (message.empty()) message = _("伺服器錯誤");
  loading->hide(message);
  if (auto b = std::dynamic_pointer_cast<BaseButton>(btnLogin)) b->reset();
  btnLogin->setVisible(true);
  btnLogin->setAlpha(0);
  transition(btnLogin, {.alpha = 1, .time = 300});
}

// Triggers the back button, so the Android key takes the same route as a tap.
bool FriendListScene::onBack() {
  if (auto b = std::dynamic_pointer_cast<BaseButton>(btnBack)) b->trigger();
  return true;
}

// Ties the scene's life to its methods: build once on creation, enter before each showing, leave
// before each exit.
void registerFriendListScene() {
  registerSceneModule("src.friendList", [] {
    auto scene = storyboard().newScene<FriendListScene>();
    scene->isAutoRemove = true;
    scene->on("onCreate", [](Scene& me) { static_cast<FriendListScene&>(me).build(); });
    scene->on("beforeEnter", [](Scene& me) { static_cast<FriendListScene&>(me).enter(); });
    scene->on("beforeExit", [](Scene& me) { static_cast<FriendListScene&>(me).leave(); });
    scene->on("onDestroy", [](Scene& me) {
      auto& s = static_cast<FriendListScene&>(me);
      // Stops the tasks and timers before the views go, so none of them acts on a list being taken
      // down.
      s.leave();
      s.removeAllScrollView();
    });
    scene->on("onAndroidBack", [](Scene& me) { return static_cast<FriendListScene&>(me).onBack(); });
    return scene;
  });
}

}  // namespace morvane
