// The picture of a player frame, chosen from a source as `setImg` takes it: a player record
// ({fbid, avatar}), {avatar}, an avatar row (it carries `pic`) or an image description of the
// dynamic image (a path text, or a record with path and dir, texture or sheet). A valid social id
// asks the social client for the photo; every other source names an image at once.
//
// Each request gets a number. Only the newest request's outcome reaches the frame: a photo that
// lands after the frame was given another source is not shown (its file still lands in the photo
// cache). The frame cancels every download still running when it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lib/base.hpp"

namespace morvane {

// What a source names: the social id of a photo, or (without one) the image to show.
struct PictureChoice {
  Json fbid = nullptr;  // a valid social id (text or number), else null
  Json spec = nullptr;
};
PictureChoice choosePicture(const Json& source);

class Facebook;
// The social client "_FACEBOOK" when it is loaded, else null.
Facebook* findFacebook();

// The image of an avatar code: its row's `pic`; an unknown code gives the row "user_1".
Json avatarPicture(const std::string& code);

inline constexpr const char* kPhotoFailedPicture = "img/avatar/giveup/p.jpg";
inline constexpr const char* kFallbackAvatar = "user_1";

class PictureRequests {
 public:
  struct Outcome {
    std::function<void(const Json& spec)> photo;  // the downloaded (or cached) photo's file
    std::function<void()> failed;                 // no photo could be had
  };

  PictureRequests();
  PictureRequests(const PictureRequests&) = delete;
  PictureRequests& operator=(const PictureRequests&) = delete;

  // Starts a new request; from now on the outcomes of older ones are ignored.
  int next();
  // Asks for the photo of request `n` (100 x 100): the outcome runs at once for a cached photo or
  // an id the social client refuses, else when the download ends; only while `n` is the newest
  // request and this object lives.
  void fetchPhoto(int n, const Json& fbid, Outcome outcome);
  // Cancels every download still running, through the HTTP client.
  void cancelAll();
  // The downloads still running.
  std::size_t running() const;

 private:
  struct State {
    int current = 0;
    std::map<int, std::uint64_t> handles;  // request number -> download handle
  };
  std::shared_ptr<State> state_;
};

// How a frame puts a chosen picture in place.
struct PictureShow {
  std::function<void(const Json& spec, bool fade)> show;  // an image description, faded in or not
  std::function<void()> photoShown = {};                  // after a social photo was put in place
};
// `setImg` of the frames that show players: the source's image at once (faded in with `fade` true);
// a social photo when it lands, faded in unless `fade` is false; the give-up picture, not faded, when
// no photo can be had. Only the newest request of `requests` reaches the frame, and only while
// `alive` holds.
void showPicture(PictureRequests& requests, const std::weak_ptr<const void>& alive, const Json& source,
                 std::optional<bool> fade, PictureShow how);

}  // namespace morvane
