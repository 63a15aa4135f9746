/*
 * Builds the avatar frame and puts images into it. A source given to setImg passes through
 * setFrameImg and showPicture, which call showSpec back at once or when a photo lands, and
 * showSpec ends in showImageIn. These calls share one fade handle and one request set, and
 * onFinalize cancels both when the frame goes.
 */
#include "src/ui/picture.hpp"

#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.picture";
constexpr const char* kBorder = "img/ui/pic_border.png";

}  // namespace

ImgSource pictureImgSource(const Json& spec) {
  if (spec.is_string()) return ImgSource{.path = spec.get<std::string>()};
  return imgSourceFromJson(spec);
}

void showImageIn(ImgHolder& pic, eng::TweenHandle& fade, const Json& spec, bool fadeIn, double size, double fadeMs) {
  // The old fade has to stop first: still running, it would go on changing the alpha that is set
  // below.
  eng::cancelTween(fade);
  fade = nullptr;
  eng::DisplayPtr image = pic.setImg(pictureImgSource(spec));
  pic.setAlpha(fadeIn && image ? 0 : 1);  // without a picture the background shows
  if (!image) return;
  image->setSize(size, size);
  if (fadeIn) fade = transition::play(std::static_pointer_cast<eng::DisplayObject>(pic.shared_from_this()),
                                      TransitionParams{.alpha = 1, .time = fadeMs});
}

PictureFrame::PictureFrame() = default;

void PictureFrame::onFinalize() {
  requests_.cancelAll();
  eng::cancelTween(fade_);
}

void PictureFrame::showSpec(const Json& spec, bool fade) { showImageIn(*pic, fade_, spec, fade, kSize, kFadeMs); }

void PictureFrame::setImg(const Json& source, std::optional<bool> fade) { setFrameImg(*this, requests_, source, fade); }

void PictureFrame::setName(const Json& name) {
  std::string text;
  if (name.is_object()) {
    // A missing key reads as null here, so the is_string tests below cover absent and wrongly
    // typed values alike.
    const Json nick = name.value("nick", Json());
    const Json plain = name.value("name", Json());
    if (nick.is_string() && !nick.get<std::string>().empty()) text = nick.get<std::string>();
    else if (plain.is_string()) text = plain.get<std::string>();
  } else if (name.is_string()) {
    text = name.get<std::string>();
  }
  // Back to size 14 before measuring; otherwise a short name set after a long one would stay at
  // 10.5.
  nameLabel->setFontSize(kNameSize);
  nameLabel->setText(text);
  if (nameLabel->label->width() > kSize) nameLabel->setFontSize(kNameSmallSize);
}

void PictureFrame::flipImg() {
  if (eng::DisplayPtr image = pic->img()) image->setScale(-image->xScale(), image->yScale());
}

void PictureFrame::setFillEffect(const std::string& name) {
  effectName = name;
  // Without a picture the flag stays false, which lets the photoShown callback in setFrameImg
  // apply the remembered effect once a photo lands.
  isEffectSet = false;
  bg->setFillEffect(eng::FillEffect{.name = name});
  if (eng::DisplayPtr image = pic->img()) {
    image->setFillEffect(eng::FillEffect{.name = name});
    isEffectSet = true;
  }
}

void registerPictureModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto frame = std::make_shared<PictureFrame>();
      frame->bg = std::make_shared<eng::Rect>(PictureFrame::kSize, PictureFrame::kSize);
      frame->bg->setId("bg");
      frame->bg->setFillColor({0.55, 0.57, 0.62, 1});
      frame->insert(frame->bg);
      frame->pic = std::make_shared<ImgHolder>();
      frame->pic->setId("pic");
      frame->insert(frame->pic);
      frame->border = IMG(ImgOptions{.image = {.texture = ImgTexture(kBorder)},
                                     .set = {.y = 10, .scale = 0.6, .id = "border", .parent = frame.get()}});
      frame->nameLabel = SHADOW_LABEL({.fontSize = PictureFrame::kNameSize,
                                       .set = {.y = 60, .id = "name", .parent = frame.get()}});
      // Options come last because setImg needs `pic` and setName needs `nameLabel`. A null `img`
      // counts as absent.
      const Json& o = record.options;
      if (o.contains("img") && !o["img"].is_null()) frame->setImg(o["img"]);
      if (o.contains("name")) frame->setName(o["name"]);
      return frame;
    }));
  });
}

}  // namespace morvane
