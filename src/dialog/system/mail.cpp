// "dialog.system.mail": the notice inbox "系統通知". On entry it fetches the notices the redeem service
// holds for the player; a released row claims its gift or its restore. Rows are ignored while a
// claim runs; a failed claim leaves the inbox open with its rows as they were.
#include <algorithm>

#include "engine/services/native.hpp"
#include "engine/text/utf8.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/layout.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/system/redeemClaim.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/loading.hpp"

namespace morvane::dialog {

namespace {

constexpr const char* kExpired = "已超過有效期限，請問題回報客服人員";
constexpr double kSlideMs = 300, kDimMs = 200;

struct Notice {
  std::string code, label, date;
  std::optional<Json> content;  // none: a row that does nothing
};

// The widgets below `chrome` are rebuilt by build on each entry, while `chrome` is made once with
// the scene.
class InboxScene : public Scene {
 public:
  using Scene::Scene;
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> content;
  std::shared_ptr<ScrollView> list;
  std::shared_ptr<Label> empty;
  std::shared_ptr<eng::Rect> dim;
  std::shared_ptr<Spinner> spinner;
  // Row ids are 1-based positions in this list: "row1" is notices[0].
  std::vector<Notice> notices;
  bool busy = false;  // a claim runs
};

// Turns one service row into a Notice. A row that is no object, or whose content does not decode,
// still gives an entry, so the positions keep matching the rows received.
Notice noticeOf(const Json& row) {
  Notice n;
  if (!row.is_object()) return n;
  // A missing key or a value that is not a string reads as empty text.
  const auto text = [&row](const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  n.code = text("code");
  n.content = decodeContent(row.contains("content") ? row["content"] : Json());
  if (!n.content) return n;
  const std::string title = text("title");
  // The notice's own title wins; without one the label depends on the content type, restore for
  // "recovery" and gift for the rest.
  n.label = _("新訊息：") + (!title.empty() ? _(title) : contentType(*n.content) == "recovery" ? _("資料還原") : _("領取禮物"));
  // Keeps the first ten characters, which for a stamp beginning YYYY-MM-DD is the day without the
  // time.
  n.date = eng::utf8::sub(text("time_create"), 1, 10);
  return n;
}

// An id that is not a number becomes 0 and is rejected with the out-of-range ones, so nothing is
// drawn for it.
eng::DisplayPtr drawRow(InboxScene& s, const LayoutItem& item) {
  const std::size_t index = item.id.is_number() ? item.id.get<std::size_t>() : 0;
  if (index < 1 || index > s.notices.size()) return nullptr;
  const Notice& n = s.notices[index - 1];
  auto row = std::make_shared<eng::Group>();
  row->setId("row" + std::to_string(index));
  auto face = std::make_shared<eng::RoundedRect>(item.width, item.height, 4);
  face->setId("frame");
  face->setFillColor({1, 1, 1, 0.12});
  face->setStroke({1, 1, 1, 0.45}, 1);
  row->insert(face);
  // A notice without content is drawn as an empty frame.
  if (n.content) {
    const double left = -item.width / 2;
    IMG(ImgOptions{.image = {.path = "img/icon/mail.png"}, .set = {.wh = 24, .x = left + 20, .id = "icon", .parent = row.get()}});
    auto title = LABEL({.text = n.label, .align = "left", .set = {.anchor = eng::Point{0, 0.5}, .x = left + 40, .id = "title", .parent = row.get()}});
    // Stays 0 without a date, which leaves the title the full space. For a row 300 wide with a
    // date of 60, the title may take 300 - 40 - 10 - 60 - 12 = 178.
    double dateW = 0;
    if (!n.date.empty())
      dateW = LABEL({.text = n.date, .align = "right", .fontSize = "-2",
                     .set = {.anchor = eng::Point{1, 0.5}, .x = item.width / 2 - 10, .id = "date", .parent = row.get()}})
                  ->width();
    // A long title shrinks to keep clear of the date.
    fitWidth(*title, item.width - 40 - 10 - dateW - 12);
  }
  set(row, {.x = item.x, .y = item.y, .parent = s.list.get()});
  // The list's own listener sits on each row, so touches on a row come back through the list's
  // onTouchStart, onTouchCancel and onTouchEnd.
  row->addListener("touch", s.list->rowListener());
  return row;
}

// Ends a claim however it ends: rows answer again, the busy indicator goes off.
struct ClaimGuard {
  // Owning the scene keeps it alive until the destructor has reset it, even if it was hidden and
  // removed during the claim.
  std::shared_ptr<InboxScene> s;
  ~ClaimGuard() {
    s->busy = false;
    eng::native().setActivityIndicator(false);
  }
};

void claim(const std::shared_ptr<InboxScene>& s, const Notice& n) {
  // Besides a running claim and an empty notice, a tap while the inbox is still entering or
  // already leaving is dropped.
  if (s->busy || !n.content || s->lifecycle != SceneDef::shown) return;
  const std::string type = contentType(*n.content);
  // Unknown types leave before `busy` is set; no guard exists yet that would clear it again.
  if (type != "redeem" && type != "recovery") return;
  // Set before the task starts, so a second tap cannot slip in between.
  s->busy = true;
  // `n` is copied into the task, because the caller's reference points into `notices`, which a
  // redraw would replace while the claim waits.
  SYNC([s, n, type] {
    ClaimGuard guard{s};
    eng::native().setActivityIndicator(true);
    const bool restore = type == "recovery";
    const ClaimResult r = restore ? claimRestore(n.code, *n.content, _(kExpired)) : claimGift(n.code, *n.content);
    // An accepted claim closes the inbox before its message appears, and a restore is applied only
    // after that message. A refusal shows the message alone.
    if (r.accepted) s->hide();
    alert(r.message);
    if (r.accepted && restore) applyRestore(*n.content);
  }, "[inbox] claim");
}

// Content from an earlier entry is removed first, or it would stay beneath the new one.
void build(InboxScene& s) {
  if (s.content) s.content->removeSelf();
  s.content = std::make_shared<eng::Group>();
  s.content->setId("content");
  s.insert(s.content);
  // The list fills the space between the chrome's top and its button; without chrome it keeps 60
  // clear at both ends. The height never falls below 60.
  const double top = s.chrome ? s.chrome->yTop + 30 : -H() / 2 + 60;
  const double bottom = s.chrome ? s.chrome->yButton - 30 : H() / 2 - 60;
  const double h = std::max(60.0, bottom - top), w = W() - 40, y = (top + bottom) / 2;
  auto frame = std::make_shared<eng::RoundedRect>(w + 8, h + 8, 6);
  frame->setId("frame");
  frame->setFillColor({0, 0, 0, 0.25});
  frame->setStroke({1, 1, 1, 0.5}, 1);
  frame->setY(y);
  s.content->insert(frame);
  s.list = SCROLLVIEW(ScrollViewOptions{.parent = s.content.get(), .scene = s.self(), .id = "scrollView", .x = 0, .y = y,
                                        .width = w, .height = h, .showScrollbar = true});
  // A raw pointer: the scene owns the list that stores these callbacks, and an owning one would
  // form a cycle.
  InboxScene* scene = &s;
  s.list->onTouchStart = [scene](const RowEvent& e) {
    if (auto* row = dynamic_cast<eng::Group*>(e.target.get())) scene->showHighlight(*row);
  };
  s.list->onTouchCancel = [scene](const RowEvent&) { scene->hideHighlight(); };
  s.list->onTouchEnd = [scene](const RowEvent& e) {
    playSound("click_2");
    scene->hideHighlight();
    const std::string id = e.target ? e.target->id() : "";
    // A starts-with test: only ids of the form "row<n>" made by drawRow go on, so the digits after
    // the prefix can be parsed. "row12" gives 12 and thus notices[11].
    if (id.rfind("row", 0) != 0) return;
    const std::size_t index = std::stoul(id.substr(3));
    auto live = std::dynamic_pointer_cast<InboxScene>(scene->self());
    if (live && index >= 1 && index <= live->notices.size()) claim(live, live->notices[index - 1]);
  };
  // Serves both for the empty inbox and for a fetch error.
  s.empty = LABEL({.text = "", .set = {.y = y, .id = "lblEmpty", .parent = s.content.get()}});
  s.empty->setVisible(false);
  // Inserted after the list and before the spinner, so it darkens the rows while the spinner stays
  // bright above it.
  s.dim = std::make_shared<eng::Rect>(W(), H());
  s.dim->setId("dim");
  s.dim->setFillColor({0, 0, 0, 1});
  s.dim->setAlpha(0);
  s.content->insert(s.dim);
  s.spinner = std::dynamic_pointer_cast<Spinner>(
      UI({.options = {{"path", "ui.loading"}, {"y", y}, {"id", "loading"}}, .parent = s.content.get()}));
  s.notices.clear();
  // Starts a third of the screen lower and transparent, the position from which onEnter slides it
  // in.
  s.content->setY(H() / 3);
  s.content->setAlpha(0);
}

void fetch(InboxScene& s) {
  s.transition(s.dim, {.alpha = 0.5, .time = kDimMs});
  if (s.spinner) s.spinner->show();
  const NoticeList got = listNotices();
  // The spinner and the dimming go off before the result is examined, so an error does not leave
  // the list darkened.
  if (s.spinner) s.spinner->hide();
  s.transition(s.dim, {.alpha = 0, .time = kDimMs});
  if (got.error) {
    s.empty->setText(*got.error);
    s.empty->setVisible(true);
    return;
  }
  showNotices(s, got.rows);
}

}  // namespace

// Does nothing for another kind of scene or before build has made the list. Rows that are not an
// array count as an empty inbox.
void showNotices(Scene& inbox, const Json& rows) {
  auto* s = dynamic_cast<InboxScene*>(&inbox);
  if (!s || !s->list) return;
  // The notices are replaced before the grid is drawn, since drawRow looks each one up by its id.
  s->notices.clear();
  if (rows.is_array())
    for (const Json& row : rows) s->notices.push_back(noticeOf(row));
  s->list->clear();
  Json ids = Json::array();
  for (std::size_t i = 0; i < s->notices.size(); ++i) ids.push_back(i + 1);
  const double rowH = getFontSize() + 22;
  drawGrid(LayoutOptions{.data = ids,
                         .parent = s->list.get(),
                         .height = rowH,
                         .col = 1,
                         .padding = {.x = 6, .y = 6},
                         .margin = {.top = 6, .right = 6, .bottom = 6, .left = 6},
                         .onDrawItem = [s](const LayoutItem& item) -> LayoutDrawn { return drawRow(*s, item); }});
  s->empty->setText(s->notices.empty() ? _("目前沒有任何通知") : "");
  s->empty->setVisible(s->notices.empty());
}

ScenePtr makeInbox() {
  auto scene = storyboard().newScene<InboxScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");
  // The chrome is made with the scene because build reads its edges to size the list.
  scene->chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = Json{{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", _("系統通知")}}, .parent = scene.get()}));
  scene->on("beforeEnter", [](Scene& base) { build(static_cast<InboxScene&>(base)); });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<InboxScene&>(base);
    s.transition(s.content, {.y = 0, .alpha = 1, .time = kSlideMs, .easing = eng::easing::outQuad});
    // The fetch waits for the slide to end, so the request and its spinner do not start on moving
    // content.
    WAIT(kSlideMs);
    fetch(s);
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<InboxScene&>(base);
    s.transition(s.content, {.y = H() / 3, .alpha = 0, .time = kSlideMs});
    // Waits 100 ms longer than the 300 ms slide, so the content has left before the highlight is
    // hidden.
    WAIT(400);
    s.board().hideTopSceneHighlight();
  });
  return scene;
}

}  // namespace morvane::dialog
