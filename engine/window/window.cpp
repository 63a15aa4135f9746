#include "engine/window/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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
  frameW_ = std::max(1, opts.frameWidth);
  frameH_ = std::max(1, opts.frameHeight);
  const int w = std::max(1, static_cast<int>(frameW_ * opts.windowScale));
  const int h = std::max(1, static_cast<int>(frameH_ * opts.windowScale));
  // The frame goes to the window's own picture, with no renderer: where there is no GPU (a virtual
  // display) a GPU path is emulated in software, and its scaling and whole-frame uploads cost far
  // more than scaling just the damaged parts here. The hint keeps SDL from backing the window's
  // picture with such a GPU texture itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE);
  SDL_Surface* picture = window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!picture) {
    close();
    return false;
  }
  fit(picture->w, picture->h);
  pixelsSent_ = 0;
  handlers_ = std::move(handlers);
  suspendOnFocusLoss_ = opts.suspendOnFocusLoss;
  SDL_StopTextInput();  // SDL starts with text input on; we take text only for a focused entry
  takesText_ = false;
  needsPresent_ = true;
  return true;
}

void Window::close() {
  const bool had = window_ != nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  scaled_.reset();
  padded_.reset();
  if (had) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::fit(int w, int h) {
  windowW_ = w;
  windowH_ = h;
  scale_ = std::min(double(w) / frameW_, double(h) / frameH_);
  // A window pixel's step on the frame is an even number of 1/65536ths (the scaling's fixed point),
  // so that every sample position is exact: the scale moves by less than 1/20000.
  if (scale_ != 1) scale_ = 65536.0 / (2 * std::max(1.0, std::round(65536 / scale_ / 2)));
  // Whole-pixel margins, so that 1:1 is a plain copy and the scaled parts line up from frame to frame.
  offsetX_ = std::floor((w - frameW_ * scale_) / 2);
  offsetY_ = std::floor((h - frameH_ * scale_) / 2);
  scaled_.reset();
  padded_.reset();
  if (scale_ != 1) {
    scaled_ = makeSurface(w, h);
    padded_ = makeSurface(frameW_ + 2 * kPad, frameH_ + 2 * kPad);
  }
  needsPresent_ = true;  // the window's picture is made whole again
}

Point Window::windowToFrame(double x, double y) const {
  if (!windowW_) return {x, y};
  return {(x - offsetX_) / scale_, (y - offsetY_) / scale_};
}

Window::WindowRect Window::drawPart(SDL_Surface* target, cairo_surface_t* frame, const Bounds& part) {
  // A window pixel's bilinear sample reaches one frame pixel either way: the window rectangle is
  // grown by a pixel so that every pixel the part changes is drawn again. The frame's own area on
  // the window bounds it (the margins stay black).
  const double grow = scale_ == 1 ? 0 : 1;
  const int x0 = std::max(std::max(0, static_cast<int>(offsetX_)),
                          static_cast<int>(std::floor(offsetX_ + part.xMin * scale_ - grow)));
  const int y0 = std::max(std::max(0, static_cast<int>(offsetY_)),
                          static_cast<int>(std::floor(offsetY_ + part.yMin * scale_ - grow)));
  const int x1 = std::min({windowW_, static_cast<int>(std::ceil(offsetX_ + frameW_ * scale_)),
                           static_cast<int>(std::ceil(offsetX_ + part.xMax * scale_ + grow))});
  const int y1 = std::min({windowH_, static_cast<int>(std::ceil(offsetY_ + frameH_ * scale_)),
                           static_cast<int>(std::ceil(offsetY_ + part.yMax * scale_ + grow))});
  if (x1 <= x0 || y1 <= y0) return {};
  cairo_surface_t* source = frame;
  int sx = x0 - static_cast<int>(offsetX_), sy = y0 - static_cast<int>(offsetY_);
  if (scaled_) {
    // The part of the frame it samples, into the padded copy. The copy's clear margin holds every
    // sample of the frame's area on the window, so the scaling takes the same path for any part
    // (paths differ in rounding by a level); and with the scale fit() chose, every pixel's sample
    // position is exact in the scaling's fixed point however far it steps from where a part begins,
    // so a part comes out as the whole frame's scaling would.
    const int fx0 = std::max(0, static_cast<int>(std::floor((x0 - offsetX_) / scale_)) - 2);
    const int fy0 = std::max(0, static_cast<int>(std::floor((y0 - offsetY_) / scale_)) - 2);
    const int fx1 = std::min(frameW_, static_cast<int>(std::ceil((x1 - offsetX_) / scale_)) + 2);
    const int fy1 = std::min(frameH_, static_cast<int>(std::ceil((y1 - offsetY_) / scale_)) + 2);
    const int fromStride = cairo_image_surface_get_stride(frame), toStride = cairo_image_surface_get_stride(padded_.get());
    const unsigned char* from = cairo_image_surface_get_data(frame);
    unsigned char* to = cairo_image_surface_get_data(padded_.get());
    for (int y = fy0; y < fy1; ++y)
      std::memcpy(to + std::ptrdiff_t(y + kPad) * toStride + std::ptrdiff_t(fx0 + kPad) * 4,
                  from + std::ptrdiff_t(y) * fromStride + std::ptrdiff_t(fx0) * 4, std::size_t(fx1 - fx0) * 4);
    cairo_surface_mark_dirty(padded_.get());
    Cairo cr(cairo_create(scaled_.get()));
    cairo_rectangle(cr.get(), x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr.get());
    cairo_translate(cr.get(), offsetX_, offsetY_);
    cairo_scale(cr.get(), scale_, scale_);
    cairo_set_source_surface(cr.get(), padded_.get(), -kPad, -kPad);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_BILINEAR);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_flush(scaled_.get());
    source = scaled_.get();
    sx = x0, sy = y0;
  }
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      cairo_image_surface_get_data(source), cairo_image_surface_get_width(source),
      cairo_image_surface_get_height(source), 32, cairo_image_surface_get_stride(source), SDL_PIXELFORMAT_ARGB8888);
  if (!from) return {};
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_Rect src{sx, sy, x1 - x0, y1 - y0};
  SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
  SDL_BlitSurface(from, &src, target, &dst);
  SDL_FreeSurface(from);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Window::present(cairo_surface_t* frame, bool changed, std::span<const Bounds> damaged) {
  if (!window_ || (!changed && !needsPresent_)) return;
  SDL_Surface* target = SDL_GetWindowSurface(window_);  // made again by SDL after a resize
  if (!target) return;
  if (target->w != windowW_ || target->h != windowH_) fit(target->w, target->h);
  const bool usable = frame && cairo_image_surface_get_width(frame) == frameW_ &&
                      cairo_image_surface_get_height(frame) == frameH_;
  if (usable) cairo_surface_flush(frame);
  std::vector<SDL_Rect> sent;
  const Bounds all{0, 0, double(frameW_), double(frameH_)};
  if (needsPresent_ || damaged.empty()) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (usable) drawPart(target, frame, all);
    sent.push_back({0, 0, windowW_, windowH_});
  } else if (usable) {
    for (const Bounds& part : damaged)
      if (const WindowRect r = drawPart(target, frame, part); r.w > 0) sent.push_back({r.x, r.y, r.w, r.h});
  }
  needsPresent_ = false;
  ++presented_;
  for (const SDL_Rect& r : sent) pixelsSent_ += std::uint64_t(r.w) * r.h;
  if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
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
  if (ww != windowW_ || wh != windowH_) fit(ww, wh);
  SDL_Rect r{static_cast<int>(offsetX_ + area.xMin * scale_), static_cast<int>(offsetY_ + area.yMin * scale_),
             static_cast<int>(area.width() * scale_), static_cast<int>(area.height() * scale_)};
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
    const Point at = windowToFrame(x, y);
    if (handlers_.touch) handlers_.touch(p, at.x, at.y);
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
