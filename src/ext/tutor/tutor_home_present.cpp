// The introductions' calls over the real presenter, and the two modules.
#include "lib/vantleEx.hpp"
#include "src/dialog/tutor.hpp"
#include "src/ext/tutor/tutor_home.hpp"

namespace morvane::tutor {

namespace {

// Adapts the calls to one presenter. Each instance starts without a presenter, so `show` has to
// come first: until then, and again once the presenter is gone, the other calls do nothing and
// `waitInput` returns at once instead of waiting for a tap.
class PresenterCalls : public TutorCalls {
 public:
  void show() override { p_ = dialog::showTutor(storyboard()); }
  void setTouchArea(const eng::DisplayPtr& target, eng::Point offset) override {
    if (auto p = p_.lock()) p->setTouchArea({.target = target, .offset = offset});
  }
  void setMask(const eng::DisplayPtr& target, eng::Point offset, std::optional<eng::Point> scale) override {
    if (auto p = p_.lock()) p->setMask({.style = "rect", .target = target, .scale = scale, .offset = offset});
  }
  void showMask(double alpha) override {
    if (auto p = p_.lock()) p->showMask({.alpha = alpha});
  }
  void zoom(const eng::DisplayPtr& target, double scale, eng::Point offset) override {
    if (auto p = p_.lock()) p->zoom({.target = target, .scale = scale, .offset = offset});
  }
  void showArrow(eng::Point at, eng::Point scale, double rotation, double delay) override {
    if (auto p = p_.lock()) p->showArrow({.x = at.x, .y = at.y, .scale = scale, .rotation = rotation, .delay = delay});
  }
  void showText(eng::Point at, const std::string& text, const std::string& fontSize, double delay) override {
    // The size stays a string such as "+3" and travels as a JSON string; it is not turned into a
    // number here.
    if (auto p = p_.lock()) p->showText({.x = at.x, .y = at.y, .text = text, .fontSize = Json(fontSize), .delay = delay});
  }
  void showDesc(eng::Point at, const std::string& text, double delay) override {
    if (auto p = p_.lock()) p->showDesc({.x = at.x, .y = at.y, .text = text, .delay = delay});
  }
  void waitInput() override {
    if (auto p = p_.lock()) p->waitInput();
  }
  void reset(double ms) override {
    if (auto p = p_.lock()) p->reset(ms);
  }
  void hide() override {
    if (auto p = p_.lock()) p->hide();
  }

 private:
  // Weak, so this adapter does not keep a closed presenter alive. Each call locks it anew for its
  // own duration.
  std::weak_ptr<dialog::TutorPresenter> p_;
};

}  // namespace

// Makes an adapter without opening anything; the dialog appears with its `show`.
std::unique_ptr<TutorCalls> presenterCalls() { return std::make_unique<PresenterCalls>(); }

void registerHomeTutorials() {
  // The factory itself is handed over, not its result, so a presenter comes into being when an
  // introduction is due and not when the module is made. The `any` holds a HomeSteps, and a reader
  // has to cast to exactly that type.
  registerModule("src.ext.tutor.tutor_home", [] { return std::any(homeSteps(false, presenterCalls)); });
  registerModule("src.ext.tutor.tutor_home_v2", [] { return std::any(homeSteps(true, presenterCalls)); });
}

}  // namespace morvane::tutor
