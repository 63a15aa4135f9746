// The scene of "dialog.loginFacebook", shared by its flow (loginFacebook.cpp) and its choice
// between the device's record and the cloud record (loginFacebook_choice.cpp).
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/cowork.hpp"
#include "lib/result.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/ui/loading.hpp"

namespace morvane::dialog {

class LoginFacebookScene : public Scene {
 public:
  using Scene::Scene;

  LoginFacebookOptions callbacks;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<Spinner> spinner;
  std::shared_ptr<eng::Group> btnOk;
  std::shared_ptr<eng::Group> choice;  // the line, "取消" and the two cards while offered
  TaskRef flow, choiceTask;
  bool closing = false;  // set once the dialog began to close

  void build();
  void runFlow();
  // Whether the flow may go on: the dialog is shown and not closing.
  bool live() const;
  void setEvent(const ResultRecord& r);
  // The message of the failure in place of the spinner, and "確認".
  void showError(const ResultRecord& r);
  void pressOk();
  // The callback when given, else the dialog closes.
  void finish(const std::function<void(Scene&)>& callback);
  Json fbData() const;
  // A backup of the device's record, then the link that takes the cloud record; false (the error
  // shown) when either fails or the dialog is closing.
  bool restore();
  // The link that writes the device's record over the cloud record.
  bool overwrite();

  void showChoice(const SyncSide& device, const SyncSide& cloud);
  void cancelChoice();
};

}  // namespace morvane::dialog
