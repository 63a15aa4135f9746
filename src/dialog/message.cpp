#include "src/dialog/message.hpp"

namespace morvane::dialog {

void registerMessageDialogs() {
  // The second ids are the same dialogs: one instance each, so two messages can overlap.
  for (const char* path : {"src.dialog.alert", "src.dialog.alert2"}) registerSceneModule(path, makeAlert);
  for (const char* path : {"src.dialog.confirm", "src.dialog.confirm2"}) registerSceneModule(path, makeConfirm);
  registerSceneModule("src.dialog.collect", makeCollect);
}

}  // namespace morvane::dialog
