// The message dialogs every screen opens: the alert "dialog.alert" (one button), the confirmation
// "dialog.confirm" (two buttons) and the reward popup "dialog.collect" (a picture and "領取"), each
// a band across the screen over a dark backdrop. "dialog.alert2" and "dialog.confirm2" are the same
// dialogs under a second scene id, for a second message while the first is still showing or closing.
//
// Options come as a typed record in SceneParams::options, as a `data` record, or both: the typed
// record (its own defaults where a field is not given) first, then each key of `data` over it,
// nested records (the icon) key by key. The scene keeps the result in `opt.options` and a data view
// of it (without the callbacks) in `opt.data`. Callbacks get the dialog scene; a given `onYes` or
// `onNo` replaces the dialog's own closing, so the callback calls `hide` when it wants it closed.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

using DialogCallback = std::function<void(Scene& dialog)>;

// A picture: `texture` (or `path`) at `wh` × `wh`; a field left out takes the dialog's default.
struct IconOption {
  std::optional<std::string> texture = {}, path = {};
  std::optional<double> wh = {};
};

struct AlertOptions {
  std::string title = "";
  std::optional<std::string> msg = {};
  std::string desc = "";  // the message line when `msg` is absent
  IconOption icon = {};   // default "img/head/smile.png", 32
  std::string btnTextYes = "確認";
  DialogCallback onYes = {}, onComplete = {};
  bool isAutoCancel = true;  // a backdrop tap presses the button
  bool isBackExit = false;   // the back key ends the app
  std::string bg = "skies", bgDir = "tb_lr";
};

struct ConfirmOptions {
  std::string title = "";
  std::optional<std::string> msg = {};
  std::string desc = "";
  IconOption icon = {};  // default "img/head/smile.png", 32
  std::string btnTextYes = "確定", btnTextNo = "取消";
  DialogCallback onYes = {}, onNo = {}, onComplete = {};
  bool isAutoCancel = true;  // a backdrop tap presses the left button
  std::string bg = "skies", bgDir = "tb_lr";
};

struct CollectOptions {
  std::string title = "";
  std::string msg = "";
  IconOption icon = {};  // default "img/icon/gem.png", 48
  double number = 0;     // above 0: "+number" rises after the tap
  bool showLight = true;
  std::string soundOpen = "gift", soundClose = "collect";
  std::string btnText = "領取";
  DialogCallback onYes = {}, onComplete = {};
  std::string bg = "red_1", bgDir = "tb_lr";
};

// The options of a dialog as the scene merged them; null when the scene is not that dialog.
const AlertOptions* alertOptions(const Scene& dialog);
const ConfirmOptions* confirmOptions(const Scene& dialog);
const CollectOptions* collectOptions(const Scene& dialog);

// The same merge the dialogs use, exposed for callers and tests: typed record, then `data`.
AlertOptions mergeAlertOptions(const SceneParams& params);
ConfirmOptions mergeConfirmOptions(const SceneParams& params);
CollectOptions mergeCollectOptions(const SceneParams& params);

ScenePtr makeAlert();
ScenePtr makeConfirm();
ScenePtr makeCollect();

// Registers "src.dialog.alert", "src.dialog.alert2", "src.dialog.confirm", "src.dialog.confirm2"
// and "src.dialog.collect".
void registerMessageDialogs();

}  // namespace morvane::dialog
