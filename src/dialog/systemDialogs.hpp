// The dialogs of the player's own settings: the nickname "dialog.nick", the live-room password
// "dialog.system.password", the rating funnel "dialog.rating.rating_1" to "rating_3" and the web
// view "dialog.webView". Each is an overlay that removes itself once hidden.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/storyboardEx.hpp"
#include "src/dialog/message.hpp"

namespace morvane {
class PictureFrame;
}

namespace morvane::dialog {

// A scene that shows the player's own picture frame (the profile): the nickname dialog renames it.
class HasOwnPicture {
 public:
  virtual ~HasOwnPicture() = default;
  virtual std::shared_ptr<PictureFrame> ownPicture() = 0;
};

struct WebViewOptions {
  std::string title = "使用說明";
  std::optional<std::string> url = {};  // absent: the API base + "help/zh_tw/"
  std::optional<std::string> path = {};  // a local file, loaded instead of `url`
  std::string dir = "doc";               // of `path`: "doc", "res" or "tmp"
  DialogCallback onClose = {};           // given: "關閉" calls it instead of closing
};
// The web view's options as the scene merged them (`url` holds the address loaded); null for
// another scene.
const WebViewOptions* webViewOptions(const Scene& dialog);

ScenePtr makeNick();
ScenePtr makePassword();
ScenePtr makeWebView();

// Registers "src.dialog.nick", "src.dialog.system.password", "src.dialog.webView" and the three
// dialogs of the rating funnel.
void registerSystemDialogs();

}  // namespace morvane::dialog
