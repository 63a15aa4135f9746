/*
 * Turns a picture source into an image description or a social photo and hands it on through
 * callbacks. showPicture numbers the request, choosePicture decides, and fetchPhoto runs only for
 * a social id. The newest number and the download handles sit in a shared State that callbacks
 * hold weakly, so a late download can tell that it was superseded or that its owner is gone.
 */
#include "src/ui/pictureSource.hpp"

#include "lib/_DS.hpp"
#include "lib/facebookEx.hpp"
#include "lib/httpEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/avatar.hpp"

namespace morvane {

namespace {

DS* findDs() {
  const std::any* v = globals().peek("_DS");
  const auto* p = v ? std::any_cast<std::shared_ptr<DS>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

// An avatar given as a code, or as a record carrying its `code`.
std::optional<std::string> avatarCode(const Json& avatar) {
  if (avatar.is_string()) return avatar.get<std::string>();
  if (avatar.is_object() && avatar.value("code", Json()).is_string()) return avatar["code"].get<std::string>();
  return std::nullopt;
}

}  // namespace

Facebook* findFacebook() {
  const std::any* v = globals().peek("_FACEBOOK");
  const auto* p = v ? std::any_cast<std::shared_ptr<Facebook>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

Json avatarPicture(const std::string& code) {
  DS* ds = findDs();
  std::shared_ptr<data::AvatarRecord> row = ds ? data::findAvatar(*ds, code) : nullptr;
  // Without a row for the code or the fallback, a path is built from the code: "cat" gives
  // "img/avatar/cat/p.png", an empty code "img/avatar/user_1/p.png".
  if (!row && ds) row = data::findAvatar(*ds, kFallbackAvatar);
  if (!row) return Json("img/avatar/" + (code.empty() ? std::string(kFallbackAvatar) : code) + "/p.png");
  return row->pic.toJson();
}

// The social id wins over `avatar`, and `avatar` over `pic`. An avatar without a text code falls
// through, in the end to the source itself.
PictureChoice choosePicture(const Json& source) {
  if (source.is_object()) {
    const Json fbid = source.value("fbid", Json());
    if (Facebook::checkUserId(fbid) && (fbid.is_string() || fbid.is_number())) return {.fbid = fbid};
    if (source.contains("avatar"))
      if (const auto code = avatarCode(source["avatar"])) return {.spec = avatarPicture(*code)};
    if (source.contains("pic")) return {.spec = source["pic"]};
  }
  return {.spec = source};
}

PictureRequests::PictureRequests() : state_(std::make_shared<State>()) {}

int PictureRequests::next() { return ++state_->current; }

void PictureRequests::fetchPhoto(int n, const Json& fbid, Outcome outcome) {
  std::weak_ptr<State> weak = state_;
  // Shared by all copies of `finish`, so the code after getPicture can see whether the outcome
  // already ran.
  auto done = std::make_shared<bool>(false);
  auto finish = [weak, n, done, outcome](bool ok, const Json& spec) {
    *done = true;
    auto state = weak.lock();
    if (!state) return;
    // Erased before the number test, so a superseded download leaves the map too: if request 1
    // lands after next() gave 2, its handle goes but no callback runs.
    state->handles.erase(n);
    if (n != state->current) return;  // a newer source took the frame meanwhile
    if (ok && outcome.photo) outcome.photo(spec);
    if (!ok && outcome.failed) outcome.failed();
  };
  Facebook* fb = findFacebook();
  const PicPathInfo info = fb ? fb->getPicPathInfo(fbid) : PicPathInfo{};
  if (!fb || !info.path) return finish(false, nullptr);
  const Json spec{{"path", *info.path}, {"dir", info.dir}};
  PictureOptions o;
  o.onComplete = [finish, spec](const HttpEvent& e) { finish(!e.isError, spec); };
  const auto started = fb->getPicture(fbid, o);
  // A handle stored after `finish` ran would never be erased by it, and running() would keep
  // counting it.
  if (started && started->handle != 0 && !*done) state_->handles[n] = started->handle;
}

void PictureRequests::cancelAll() {
  for (const auto& [n, handle] : state_->handles) httpCancel(handle);
  state_->handles.clear();
}

std::size_t PictureRequests::running() const { return state_->handles.size(); }

void showPicture(PictureRequests& requests, const std::weak_ptr<const void>& alive, const Json& source,
                 std::optional<bool> fade, PictureShow how) {
  // Plain images take a number too, so a photo still loading for an earlier source cannot replace
  // them.
  const int request = requests.next();
  const PictureChoice choice = choosePicture(source);
  if (choice.fbid.is_null()) return how.show(choice.spec, fade == true);
  const bool fadePhoto = fade != false;
  requests.fetchPhoto(request, choice.fbid,
                      {.photo =
                           [alive, how, fadePhoto](const Json& spec) {
                             if (alive.expired()) return;
                             how.show(spec, fadePhoto);
                             if (how.photoShown) how.photoShown();
                           },
                       .failed =
                           [alive, how] {
                             if (!alive.expired()) how.show(kPhotoFailedPicture, false);
                           }});
}

}  // namespace morvane
