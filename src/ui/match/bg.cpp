/*
 * Builds the matchmaking screen and fades its title and cancel button in and out. The picture,
 * title group, alert icon and radar are children of this widget, while the status line and the
 * cancel button are put into the `front` group and so must be removed by hand in onFinalize().
 * Whether a tap on the button counts is decided by cancelLive_, not by its visibility or alpha.
 */
#include "src/ui/match/bg.hpp"

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/match/parts.hpp"

namespace morvane {

namespace {
constexpr const char* kModule = "src.ui.match.bg";
constexpr double kMsgY = 100;
}  // namespace

// `front` is used only during construction and not stored. Insertion order is stacking order, so
// the picture comes first and the radar last.
MatchBg::MatchBg(eng::Group& front, std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {
  setId("bg");
  picture = matchui::picture(*this, "img/bg/match.jpg", {.width = W(), .height = H(), .id = "picture"});

  titleGroup = std::make_shared<eng::Group>();
  titleGroup->setId("title");
  titleGroup->setPosition(0, -H() / 4);
  titleGroup->setAlpha(0);
  titleGroup->setVisible(false);
  insert(titleGroup);
  subtitle = LABEL({.text = _("比賽代碼"), .fontSize = "-3", .set = {.y = -40, .alpha = 0.3, .id = "subtitle",
                                                                  .parent = titleGroup.get()}});

  alert = matchui::picture(*this, "img/icon/alert.png",
                           {.width = 26, .height = 26, .blendMode = "add", .isVisible = false, .id = "alert"});

  radarWidget = std::make_shared<Radar>();
  insert(radarWidget);

  // The status line with a dark shadow one point below it.
  const ColorValue grey{220, 220, 220};
  // Created before `msg`, so that the shadow lies under the text.
  msgShadow = LABEL({.text = "", .width = W() - 40, .fontSize = 13, .color = ColorValue{0, 0, 0, 0.6},
                     .set = {.x = 0, .y = kMsgY + 1, .alpha = 0, .id = "statusShadow", .parent = &front}});
  msg = LABEL({.text = "", .width = W() - 40, .fontSize = 13, .color = grey,
               .set = {.x = 0, .y = kMsgY, .alpha = 0, .id = "status", .parent = &front}});

  // The handler captures a plain `this` although the button is not a child of this widget; that
  // holds because onFinalize() takes the button away.
  btnCancel = ROUND_BUTTON({.onRelease = [this](eng::TouchEvent&) {
                              if (!cancelLive_ || isRemoved()) return;
                              // Cleared before the callback runs, so a second release cannot
                              // cancel twice.
                              cancelLive_ = false;
                              btnCancel->setVisible(false);
                              if (onCancel_) onCancel_();
                            },
                            .width = 120,
                            .height = 36,
                            .text = _("取消"),
                            .fontSize = 15.0,
                            .bg = ColorValue{1, 1, 1, 0.2},
                            .set = {.y = BOTTOM(60, "safe"), .alpha = 0, .isVisible = false, .id = "btnCancel",
                                    .parent = &front}});
}

// Both labels must carry the same text or the shadow shows through as a second line. Their alpha,
// 0 from the constructor, is not changed here.
void MatchBg::setMsg(const std::string& text) {
  msg->setText(text);
  msgShadow->setText(text);
}

// The bitmap line is built anew on each call because font and size depend on the text: "4821"
// parses as a number and gets the large, widely spaced look, "Final" the other one. An empty `sub`
// blanks the subtitle, including the caption set in the constructor.
void MatchBg::showTitle(const std::string& text, const std::string& sub) {
  if (title) title->removeSelf();
  const bool number = parseDecimal(text).has_value();
  title = matchui::bitmapLine(*titleGroup, "label", number ? "corpo" : "title", number ? 96 : 64, text);
  title->setAlpha(number ? 0.3 : 0.15);
  title->setSpacing(number ? 8 : -1);
  subtitle->setText(sub);
  titleGroup->setVisible(true);
  titleGroup->setAlpha(0);
  // A fade still running from an earlier title would otherwise compete with the new one for the
  // group's alpha.
  transition::cancel(titleFade_);
  titleFade_ = transition::play(titleGroup, TransitionParams{.alpha = 1, .time = kTitleFadeMs});
}

void MatchBg::showCancelButton(const std::string& text) {
  // An empty text keeps the present caption; any other is looked up as a translation key.
  if (!text.empty()) btnCancel->setText(_(text));
  cancelLive_ = true;
  btnCancel->setVisible(true);
  // A fade-out still under way would pull the alpha back to 0 and hide the button at its end.
  transition::cancel(buttonFade_);
  buttonFade_ = transition::play(btnCancel, TransitionParams{.alpha = 1, .time = kButtonFadeMs});
}

void MatchBg::hideCancelButton() {
  // The button stays visible for the length of the fade, so taps have to be refused from here on.
  cancelLive_ = false;
  transition::cancel(buttonFade_);
  // Held weakly because the fade may end after the button has been destroyed.
  std::weak_ptr<eng::DisplayObject> button = btnCancel;
  buttonFade_ = transition::play(btnCancel, TransitionParams{.alpha = 0, .time = kButtonFadeMs, .onComplete = [button] {
                                   if (auto b = button.lock()) b->setVisible(false);
                                 }});
}

// The front group may have been taken down earlier, hence the check for parts already removed.
void MatchBg::onFinalize() {
  transition::cancel(buttonFade_);
  transition::cancel(titleFade_);
  // The status line and the button live in the front group: they go with the widget.
  for (eng::DisplayPtr part : {eng::DisplayPtr(msg), eng::DisplayPtr(msgShadow), eng::DisplayPtr(btnCancel)})
    if (part && !part->isRemoved()) part->removeSelf();
}

void registerMatchBgModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      // The pointer form of any_cast gives null for an empty or differently typed value, so wrong
      // options end in the same error as a missing `front`.
      const auto* o = std::any_cast<MatchBgOptions>(&record.typed);
      if (!o || !o->front) throw ProgrammingError("ui.match.bg", "missing parameter:front");
      return std::make_shared<MatchBg>(*o->front, o->onCancel);
    }));
  });
}

}  // namespace morvane
