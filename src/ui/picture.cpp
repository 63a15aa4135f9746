#include "src/ui/picture.hpp"

#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.picture";
constexpr const char* kBorder = "img/ui/pic_border.png";

ImgSource sourceOf(const Json& spec) {
  if (spec.is_string()) return ImgSource{.path = spec.get<std::string>()};
  return imgSourceFromJson(spec);
}

}  // namespace

PictureFrame::PictureFrame() = default;

void PictureFrame::onFinalize() {
  requests_.cancelAll();
  eng::cancelTween(fade_);
}

void PictureFrame::show(const Json& spec, bool fade) {
  eng::cancelTween(fade_);
  fade_ = nullptr;
  eng::DisplayPtr image = pic->setImg(sourceOf(spec));
  if (!image) {
    pic->setAlpha(1);  // the background square shows
    return;
  }
  image->setSize(kSize, kSize);
  if (fade) {
    pic->setAlpha(0);
    fade_ = transition::play(pic, TransitionParams{.alpha = 1, .time = kFadeMs});
  }
}

void PictureFrame::setImg(const Json& source, std::optional<bool> fade) {
  const int request = requests_.next();
  if (fade == true) pic->setAlpha(0);
  const PictureChoice choice = choosePicture(source);
  if (choice.fbid.is_null()) return show(choice.spec, fade == true);

  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  const bool fadePhoto = fade != false;
  requests_.fetchPhoto(
      request, choice.fbid,
      {.photo =
           [weak, fadePhoto](const Json& spec) {
             auto self = std::static_pointer_cast<PictureFrame>(weak.lock());
             if (!self || self->isRemoved()) return;
             self->show(spec, fadePhoto);
             if (self->effectName && !self->isEffectSet) self->setFillEffect(*self->effectName);
           },
       .failed =
           [weak] {
             auto self = std::static_pointer_cast<PictureFrame>(weak.lock());
             if (!self || self->isRemoved()) return;
             self->show(kPhotoFailedPicture, false);
             self->pic->setAlpha(1);
           }});
}

void PictureFrame::setName(const Json& name) {
  std::string text;
  if (name.is_object()) {
    const Json nick = name.value("nick", Json());
    const Json plain = name.value("name", Json());
    if (nick.is_string() && !nick.get<std::string>().empty()) text = nick.get<std::string>();
    else if (plain.is_string()) text = plain.get<std::string>();
  } else if (name.is_string()) {
    text = name.get<std::string>();
  }
  nameLabel->setFontSize(kNameSize);
  nameLabel->setText(text);
  if (nameLabel->label->width() > kSize) nameLabel->setFontSize(kNameSmallSize);
}

void PictureFrame::flipImg() {
  if (eng::DisplayPtr image = pic->img()) image->setScale(-image->xScale(), image->yScale());
}

void PictureFrame::setFillEffect(const std::string& name) {
  effectName = name;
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
      const Json& o = record.options;
      if (o.contains("img") && !o["img"].is_null()) frame->setImg(o["img"]);
      if (o.contains("name")) frame->setName(o["name"]);
      return frame;
    }));
  });
}

}  // namespace morvane
