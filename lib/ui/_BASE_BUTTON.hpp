// The touch core of every pressable control (`_BASE_BUTTON`) and the option record the button
// kinds share. The core turns touch events into a press state machine with three callbacks
// (onPress, onCancel, onRelease), a deferred release with input locked (clickDelay), a move-out
// cancel, the hand-off of a moving touch to an enclosing scroll view, a programmatic press
// (trigger) and a reset that the scene applies on entry. A kind adds children and the two look
// hooks focus() and unfocus().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/input/input.hpp"
#include "lib/display.hpp"
#include "lib/locker.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/focus_handoff.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

// One record for every kind; each kind reads the options it knows. What goes to `set` (position,
// id, parent, alpha, visibility ...) is in `set`; the kinds never pass size, tint or touch options
// there, so the group keeps its own size and installs no touch handling of `set`.
struct ButtonOptions {
  // --- touch core
  TouchHandler onPress = {}, onCancel = {}, onRelease = {};
  std::optional<double> clickDelay = {};   // ms; absent: onRelease runs inside the "ended" event
  std::optional<bool> isAutoCancel = {};   // true
  std::optional<bool> isScrollEnabled = {};  // false
  std::optional<eng::Point> contentBounds = {};  // margins added to each side for the move-out test
  // --- size: width, else wh, else w (height likewise)
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};
  // --- text
  std::optional<std::string> text = {};
  bool noText = false;  // the image button's `text` false: no label at all
  std::optional<eng::Point> textOffset = {};
  std::optional<std::string> align = {}, font = {};
  Json fontSize = nullptr;  // a number, or a size relative to the base ("-1")
  // --- colours (any notation of COLOR)
  ColorValue color = {}, colorPress = {}, colorBorder = {}, bg = {}, bgPress = {};
  ColorValue colorIconPress = {}, colorIconRelease = {};
  ColorValue fontColor = {}, fontColorFocus = {}, fillColor = {};
  std::optional<double> corner = {};
  std::optional<double> glow = {};  // the glowing button's glow alpha
  eng::DisplayPtr icon = {};        // a display object shown with the text
  // --- image button: the image comes from `texture` (a cached texture), `path` (a file) or
  // `sheet` (a frame of a loaded sheet)
  std::optional<std::string> texture = {}, path = {}, sheet = {};
  std::optional<std::string> dir = {};  // of `path` (and `texture`); "res" when absent
  std::optional<int> frame = {};        // of `sheet`, 1-based
  std::optional<double> scale = {};
  // --- the rest, applied to the group by `set`
  SetOptions set = {};
};

class BaseButton : public eng::Group, public HasFocusLook, public HasFinalize, public SceneListener {
 public:
  ButtonOptions opt;

  bool isFocus() const;
  // The look hooks: the pressed and the normal look. The core has none.
  void focus() override {}
  void unfocus() override {}
  // Back to idle and to the normal look; no callback runs, the touch focus is left alone.
  void reset();
  // Presses the button by program: locks input, sends "began" (no coordinates), releases the touch
  // focus, and after `delayMs` (speed-scaled) sends "ended" and unlocks. A button removed in
  // between is not sent "ended", but input is unlocked all the same.
  void trigger(double delayMs = 0);
  // On removal: drops the scene subscription, cancels the deferred steps and gives their locks back.
  void finalize() override;
  void beforeEnter(Scene&) override { reset(); }

  // The deferred steps under way (a release waiting for its click delay, a trigger's "ended").
  std::size_t pendingSteps() const { return deferred_.size(); }

  // The kind's children; the core has none.
  void build() {}
  // Sets the object up as a button: installs the touch handler, subscribes to the scene's
  // "beforeEnter" when isAutoCancel is off. Kinds call it once the object is owned.
  void setupCore();

 private:
  bool onTouch(eng::TouchEvent& e);
  void handOn(eng::TouchEvent& e);
  void fireRelease(eng::TouchEvent& e);
  // Runs `step` after `ms` (speed-scaled), holding `lock` until it has run; a step of a button
  // that has gone is skipped, the lock is given back anyway.
  void defer(double ms, ScreenLock lock, std::function<void(BaseButton&)> step);

  struct Deferred {
    eng::TimerHandle timer;
    ScreenLock lock;
  };
  std::map<int, Deferred> deferred_;
  int lastDeferred_ = 0;
};

// Inserts the button through `set` (the default parent is the active scene, else the scene
// manager's root).
void placeButton(const std::shared_ptr<BaseButton>& button);

// A button of kind B with the options (defaults filled in already): its children, the touch core,
// then its place in the parent.
template <class B>
std::shared_ptr<B> makeButton(ButtonOptions options) {
  auto button = std::make_shared<B>();
  button->opt = std::move(options);
  button->build();
  button->setupCore();
  placeButton(button);
  return button;
}

// `_BASE_BUTTON`: the core alone, an empty group with the touch handler and the core defaults
// (clickDelay 0, isAutoCancel on, isScrollEnabled off).
std::shared_ptr<BaseButton> BASE_BUTTON(ButtonOptions options);

}  // namespace morvane
