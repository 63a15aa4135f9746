// The desktop window (SDL2): shows the rendered frame scaled to the window and turns the user's
// input into the engine's events. The mouse is the touch (press, drag, release); keys become key
// events with the game's names (Escape is "back"); losing and regaining focus, or the developer key
// F9, suspend and resume the app (app/ then holds the loop: nothing is stepped or drawn until resume);
// closing the window asks to exit.
//
// Headless runs make no window: open() fails cleanly when there is no display.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/display/types.hpp"
#include "engine/input/input.hpp"
#include "engine/render/surface.hpp"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace eng {

class Renderer;

struct WindowOptions {
  std::string title = "Morvane";
  int frameWidth = 640;   // pixels of the rendered frame
  int frameHeight = 1136;
  double windowScale = 0.75;  // window size = frame size times this
  // Losing the focus suspends the app; a run of a set number of frames keeps going instead, so
  // that it ends by itself even in a window that never has the focus.
  bool suspendOnFocusLoss = true;
};

struct WindowHandlers {
  // Point in frame pixels (the frame's top-left is 0, 0).
  std::function<void(TouchPhase, double x, double y)> touch;
  std::function<void(const std::string& keyName, bool down)> key;
  std::function<void(const std::string& name)> system;  // "suspend", "resume", "exit"

  // Text entry. The window takes text from the keyboard and the input method only while
  // textFocus says that an entry has the focus (and where, in frame pixels, for the input method's
  // window). Meanwhile keys other than Escape and the function keys go to textKey (presses only,
  // repeats included, with whether Shift is held) instead of key.
  std::function<bool(Bounds& framePixels)> textFocus;
  std::function<void(const std::string& text)> text;                     // typed or committed
  std::function<void(const std::string& text, int cursor)> composition;  // in progress; "" ends it
  std::function<void(const std::string& keyName, bool shift)> textKey;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True when a window can be shown here: a display is set, or SDL_VIDEODRIVER names a driver.
  static bool displayAvailable();

  // Opens the window; false (and no window) when the video system cannot start.
  bool open(const WindowOptions& opts, WindowHandlers handlers);
  bool isOpen() const { return window_ != nullptr; }
  void close();

  // Shows `frame` (ARGB32, the size given to open) scaled to fit the window, keeping its
  // proportions. Only `damaged` (frame pixels; empty: all of it) is scaled and sent to the window;
  // the window's picture keeps the rest. An unchanged frame is presented only when the window needs
  // it again (it was uncovered or resized), and then whole.
  void present(cairo_surface_t* frame, bool changed = true, std::span<const Bounds> damaged = {});
  std::uint64_t framesPresented() const { return presented_; }
  std::uint64_t pixelsSent() const { return pixelsSent_; }  // window pixels sent since open
  SDL_Window* sdlWindow() const { return window_; }
  // A point of the window (its pixels) in frame pixels, through the fit present uses.
  Point windowToFrame(double x, double y) const;

  // Starts or stops taking text as textFocus says, then reads every pending window event and
  // calls the handlers.
  void pollEvents();
  bool takesText() const { return takesText_; }
  // Waits up to `ms` for a window event, then handles it and any others pending.
  void waitEvents(double ms);
  // Handles one event (pollEvents uses it; tests feed events through it as well).
  void handle(const SDL_Event& e);

  bool suspended() const { return suspended_; }

 private:
  void setSuspended(bool on);
  void syncTextInput();
  // Fits the frame to a window of w x h pixels: the scale and the top left of the frame on it.
  void fit(int w, int h);
  // Scales the frame's pixels [x0, x1) x [y0, y1) onto the window's picture; the window pixels it
  // covers, grown by the filter's reach and clipped to the window.
  struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  WindowRect drawPart(SDL_Surface* target, cairo_surface_t* frame, const Bounds& part);

  SDL_Window* window_ = nullptr;
  WindowHandlers handlers_;
  int frameW_ = 0, frameH_ = 0;
  int windowW_ = 0, windowH_ = 0;  // the window's picture the fit is for
  double scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  Surface scaled_;  // the frame scaled to the window's size (none at 1:1)
  static constexpr int kPad = 4;
  Surface padded_;  // the frame's pixels inside a clear margin of kPad, the scaling's source
  std::uint64_t pixelsSent_ = 0;
  bool pressed_ = false;
  bool suspended_ = false;
  bool suspendOnFocusLoss_ = true;
  bool takesText_ = false;
  bool needsPresent_ = true;
  std::uint64_t presented_ = 0;
};

// Handlers that feed the current engine: touches go to its input in stage units (through the
// renderer's scaling and the stage's transform), or to the open native alert, which keeps them
// from the game and is pressed on the buttons drawn on the frame; keys go to its key listeners,
// text and editing keys to its text input, focus to its system events, and closing the window
// sends "exit" and ends the loop.
WindowHandlers engineHandlers(const Renderer& renderer);

// The game's name of an SDL key: "back" for Escape, letters and digits as themselves, others as
// SDL's name in lower case ("space", "return", "f1").
std::string keyNameOf(int sdlKeycode);

}  // namespace eng
