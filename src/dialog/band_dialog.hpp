// What the alert, the confirmation and the reward popup share: the band with its picture, title,
// message and buttons over the backdrop, its entry (backdrop darkens, band rises, then the title
// slides in, the message fades in and the picture bounces up) and the merge of a `data` record
// into typed options.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/base.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

// The band's height; the picture stands on its top edge.
inline constexpr double kBandHeight = 130;

struct BandParts {
  std::shared_ptr<eng::Rect> bg;          // the backdrop
  std::shared_ptr<eng::Group> dialog;     // the band and everything on it
  eng::DisplayPtr icon;                   // the picture (the popup: the picture on its glow)
  std::shared_ptr<eng::Text> title, msg;
  std::shared_ptr<RoundButton> btnYes, btnNo;
  double iconY = 0;                       // where the picture rests
};

// What a band shows.
struct BandLook {
  std::string title, msg, bg, bgDir;
  eng::DisplayPtr icon;  // built by the caller, at its size
  double iconHeight = 0;
  double backdropFrom = 0.2, bandFrom = 0;  // starting alphas
};

// Builds the backdrop and the band into `scene` (steps 1 to 4 of the entry); buttons are added by
// the caller with `bandButton`. `onBackdrop` runs on a backdrop tap.
BandParts buildBand(Scene& scene, const BandLook& look, std::function<void()> onBackdrop);
// A rounded button in `parent` at (x, y) that keeps its pressed look after a release until the
// dialog opens again or `reset` is called; `bg` is its face (light, for a band).
std::shared_ptr<RoundButton> keptButton(eng::Group* parent, const std::string& id, const std::string& text, double x,
                                        double y, std::function<void()> onTap,
                                        ColorValue bg = ColorValue{1, 1, 1, 0.2});
// Such a button on the band's button row.
std::shared_ptr<RoundButton> bandButton(BandParts& parts, const std::string& id, const std::string& text, double x,
                                        std::function<void()> onTap);
// Entry steps 5 to 7, inside the scene manager's task: the backdrop to `backdropTo`.
void enterBand(Scene& scene, BandParts& parts, double backdropTo);

// The picture's bounce up to `restY`, where it stands on the band.
void bounceIcon(const eng::DisplayPtr& icon, double restY);

// Exit of the alert and the confirmation: the band leaves upwards over 300 ms while the backdrop
// fades out; then `onComplete(dialog)`, or the top scene's press highlight is cleared; 200 ms more.
void exitBand(Scene& scene, BandParts& parts, const DialogCallback& onComplete);

// The picture of an icon option, with the dialog's default filling what was left out.
struct IconSpec {
  std::string texture;
  double wh = 32;
};
IconSpec resolveIcon(const IconOption& given, const IconOption& fallback);
// Lays a `data` icon over a typed one: a text is a texture; a record sets the keys it holds.
void mergeIcon(IconOption& icon, const Json& data);
// The data view of an icon: {texture, wh} (or {path, wh} when only a path is given).
Json iconJson(const IconSpec& icon, const IconOption& given);

// Data-form fields of known type, each taken only when the record holds it with the right type.
void takeText(const Json& data, const char* key, std::string& into);
void takeText(const Json& data, const char* key, std::optional<std::string>& into);
void takeBool(const Json& data, const char* key, bool& into);
void takeNumber(const Json& data, const char* key, double& into);

// What the alert and the confirmation share (their option records have the same names): the
// default picture, the keys of a data record, the data view and the band.
inline const IconOption kMessageIcon{.texture = "img/head/smile.png", .wh = 32};

// The keys every band's options have: texts, picture and gradient.
template <class O>
void mergeBandData(O& o, const Json& d) {
  takeText(d, "title", o.title);
  takeText(d, "msg", o.msg);
  takeText(d, "desc", o.desc);
  if (d.is_object() && d.contains("icon")) mergeIcon(o.icon, d["icon"]);
  takeText(d, "btnTextYes", o.btnTextYes);
  takeText(d, "bg", o.bg);
  takeText(d, "bgDir", o.bgDir);
}

template <class O>
void mergeMessageData(O& o, const Json& d) {
  mergeBandData(o, d);
  takeBool(d, "isAutoCancel", o.isAutoCancel);
}

template <class O>
Json messageData(const O& o) {
  return Json{{"title", o.title},
              {"msg", o.msg ? Json(*o.msg) : Json(nullptr)},
              {"desc", o.desc},
              {"icon", iconJson(resolveIcon(o.icon, kMessageIcon), o.icon)},
              {"btnTextYes", o.btnTextYes},
              {"isAutoCancel", o.isAutoCancel},
              {"bg", o.bg},
              {"bgDir", o.bgDir}};
}

// The band of a message: its texts through the text table, the message from `msg`, else `desc`.
template <class O>
BandLook messageLook(const O& o) {
  const IconSpec icon = resolveIcon(o.icon, kMessageIcon);
  return BandLook{.title = _(o.title),
                  .msg = _(o.msg ? *o.msg : o.desc),
                  .bg = o.bg,
                  .bgDir = o.bgDir,
                  .icon = picture(icon.texture, icon.wh, icon.wh),
                  .iconHeight = icon.wh};
}

// The typed record of the scene's parameters, when it is of type T.
template <class T>
T typedOptions(const SceneParams& params) {
  if (const T* given = std::any_cast<T>(&params.options)) return *given;
  return T{};
}

}  // namespace morvane::dialog
