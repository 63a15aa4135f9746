#include "engine/window/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/text_entry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/native.hpp"

namespace eng {

namespace {

// Touches from the window, to the game or to the open alert. While an alert is open it is modal:
// a touch that began on it and ends on one of its buttons presses that button, and every other
// touch is swallowed. A game touch still in progress when an alert takes over is cancelled.
class TouchRouter {
 public:
  explicit TouchRouter(const Renderer& renderer) : renderer_(renderer) {}

  void touch(TouchPhase phase, double x, double y) {
    const Point content = renderer_.frameToContent({x, y});
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    const Alert* alert = native().topAlert();
    if (alert) {
      cancelGameTouch();
      if (phase == TouchPhase::Began) alertTouch_ = alert->id;
      if (phase == TouchPhase::Ended && alertTouch_ == alert->id) pressButton(*alert, content);
    } else if (!alertTouch_) {  // a touch begun on an alert that closed meanwhile stays swallowed
      last_ = stage().contentToStage(content);
      gameTouch_ = !ends;
      input().touch(phase, last_.x, last_.y);
    }
    if (ends) alertTouch_ = 0;
  }

 private:
  void cancelGameTouch() {
    if (!gameTouch_) return;
    gameTouch_ = false;
    input().touch(TouchPhase::Cancelled, last_.x, last_.y);
  }

  // Only the alert the user sees can be pressed.
  void pressButton(const Alert& alert, Point content) {
    const AlertLayout& drawn = renderer_.drawnAlert();
    if (drawn.id != alert.id) return;
    if (const int button = drawn.buttonAt(content)) native().pressAlertButton(button, alert.id);
  }

  const Renderer& renderer_;
  bool gameTouch_ = false;  // the game has a touch in progress
  Point last_{};            // where the game last saw it, in stage units
  AlertId alertTouch_ = 0;  // the alert the touch in progress began on
};

}  // namespace

WindowHandlers engineHandlers(const Renderer& renderer) {
  WindowHandlers h;
  h.touch = [router = std::make_shared<TouchRouter>(renderer)](TouchPhase phase, double x, double y) {
    router->touch(phase, x, y);
  };
  h.key = [](const std::string& name, bool down) { input().key(name, down ? "down" : "up"); };
  h.system = [](const std::string& name) {
    input().system({.type = name, .url = {}});
    if (name == "exit") engine().requestExit();
  };
  h.textFocus = [&renderer](Bounds& px) {
    const auto entry = textInput().focused();
    if (!entry) return false;
    // Stage units -> content units -> frame pixels (the inverse of the renderer's frameToContent).
    const Point zero = renderer.frameToContent({0, 0}), one = renderer.frameToContent({1, 1});
    auto toFrame = [&](Point stagePoint) {
      const Point c = stage().stageToContent(stagePoint);
      return Point{(c.x - zero.x) / (one.x - zero.x), (c.y - zero.y) / (one.y - zero.y)};
    };
    const Bounds b = entry->contentBounds();
    px = Bounds::at(toFrame({b.xMin, b.yMin}));
    px.include(toFrame({b.xMax, b.yMax}));
    return true;
  };
  h.text = [](const std::string& text) { textInput().commit(text); };
  h.composition = [](const std::string& text, int cursor) { textInput().compose(text, cursor); };
  h.textKey = [](const std::string& name, bool shift) { textInput().key(name, shift); };
  return h;
}

std::string keyNameOf(int sdlKeycode) {
  if (sdlKeycode == SDLK_ESCAPE) return "back";
  if ((sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) || (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9))
    return std::string(1, static_cast<char>(sdlKeycode));
  std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(sdlKeycode));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

bool Window::displayAvailable() {
  for (const char* var : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
}

Window::~Window() { close(); }

bool Window::open(const WindowOptions& opts, WindowHandlers handlers) {
  close();
  // Compositions longer than a short event's 32 bytes (a phrase of Chinese) arrive whole.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (!displayAvailable() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  frameW_ = opts.frameWidth;
  frameH_ = opts.frameHeight;
  const int w = std::max(1, static_cast<int>(frameW_ * opts.windowScale));
  const int h = std::max(1, static_cast<int>(frameH_ * opts.windowScale));
  window_ = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The frame keeps its proportions; mouse points arrive in frame pixels.
    SDL_RenderSetLogicalSize(renderer_, frameW_, frameH_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 frameW_, frameH_);
  }
  if (!texture_) {
    close();
    return false;
  }
  handlers_ = std::move(handlers);
  suspendOnFocusLoss_ = opts.suspendOnFocusLoss;
  SDL_StopTextInput();  // SDL starts with text input on; we take text only for a focused entry
  takesText_ = false;
  needsPresent_ = true;
  return true;
}

void Window::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  const bool had = window_ != nullptr;
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (had) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::present(cairo_surface_t* frame, bool changed) {
  if (!renderer_ || (!changed && !needsPresent_)) return;
  needsPresent_ = false;
  ++presented_;
  if (changed && frame && cairo_image_surface_get_width(frame) == frameW_ &&
      cairo_image_surface_get_height(frame) == frameH_) {
    cairo_surface_flush(frame);
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(frame),
                      cairo_image_surface_get_stride(frame));
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void Window::pollEvents() {
  if (!window_) return;
  syncTextInput();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(e);
    if (e.type == SDL_TEXTEDITING_EXT) SDL_free(e.editExt.text);  // the receiver's to free
  }
}

void Window::syncTextInput() {
  Bounds area;
  const bool want = handlers_.textFocus && handlers_.textFocus(area);
  if (want != takesText_) {
    takesText_ = want;
    if (want) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  if (!want) return;
  // Where the input method puts its window: the entry's box in window coordinates.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const double scale = std::min(double(ww) / frameW_, double(wh) / frameH_);
  const double ox = (ww - frameW_ * scale) / 2, oy = (wh - frameH_ * scale) / 2;
  SDL_Rect r{static_cast<int>(ox + area.xMin * scale), static_cast<int>(oy + area.yMin * scale),
             static_cast<int>(area.width() * scale), static_cast<int>(area.height() * scale)};
  SDL_SetTextInputRect(&r);
}

void Window::waitEvents(double ms) {
  if (!window_) return;
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, std::max(1, static_cast<int>(ms)))) handle(e);
  pollEvents();
}

void Window::setSuspended(bool on) {
  if (suspended_ == on) return;
  suspended_ = on;
  if (handlers_.system) handlers_.system(on ? "suspend" : "resume");
}

void Window::handle(const SDL_Event& e) {
  auto touch = [this](TouchPhase p, int x, int y) {
    if (handlers_.touch) handlers_.touch(p, x, y);
  };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !pressed_) {
        pressed_ = true;
        SDL_CaptureMouse(SDL_TRUE);
        touch(TouchPhase::Began, e.button.x, e.button.y);
      }
      break;
    case SDL_MOUSEMOTION:
      if (pressed_) touch(TouchPhase::Moved, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
        pressed_ = false;
        SDL_CaptureMouse(SDL_FALSE);
        touch(TouchPhase::Ended, e.button.x, e.button.y);
      }
      break;
    case SDL_TEXTINPUT:
      if (takesText_ && handlers_.text) handlers_.text(e.text.text);
      break;
    case SDL_TEXTEDITING:
      if (takesText_ && handlers_.composition) handlers_.composition(e.edit.text, e.edit.start);
      break;
    case SDL_TEXTEDITING_EXT:
      if (takesText_ && handlers_.composition && e.editExt.text)
        handlers_.composition(e.editExt.text, e.editExt.start);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const bool functionKey = (sym >= SDLK_F1 && sym <= SDLK_F12) || sym == SDLK_ESCAPE;
      if (takesText_ && !functionKey) {  // the entry's keys, not the game's
        if (e.type == SDL_KEYDOWN && handlers_.textKey)
          handlers_.textKey(keyNameOf(sym), (e.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
      }
      if (e.key.repeat) break;
      const bool down = e.type == SDL_KEYDOWN;
      if (e.key.keysym.sym == SDLK_F9) {
        if (down) setSuspended(!suspended_);
        break;
      }
      if (handlers_.key) handlers_.key(keyNameOf(e.key.keysym.sym), down);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        if (pressed_) {  // the release will not reach us: the touch ends here
          pressed_ = false;
          SDL_CaptureMouse(SDL_FALSE);
          touch(TouchPhase::Cancelled, 0, 0);
        }
        if (suspendOnFocusLoss_) setSuspended(true);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setSuspended(false);
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED)
        needsPresent_ = true;
      break;
    case SDL_QUIT:
      if (handlers_.system) handlers_.system("exit");
      break;
    default:
      break;
  }
}

}  // namespace eng
