// "ui.fin.buttons": the results' button bar, built by `show` for the mode and the user's role:
// stage (tutorial end, boss retry or beaten, new opponent, back to the stages or home), duel and
// live (rematch, room settings for the host, speak, leave with the series record). The rematch
// button runs the results scene's hook `btnRematch`; the rematch negotiation is the plug-ins'.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class ResultButtons : public eng::Group, public match::FinScreen::RematchButtons {
 public:
  static constexpr double kHeight = 42, kGap = 8;

  match::FinScreen* fin = nullptr;  // the scene whose hooks and thread the buttons use
  std::map<std::string, std::shared_ptr<RoundButton>> buttons;  // by id
  std::shared_ptr<Label> lblRematch;

  // Builds the mode's row, applies the connection state, places the bar and fades it in.
  void show();
  void hide();
  void showPveTutor();
  void showPveBoss();
  void showPvePlayer();
  void showPvf();
  void showLive();

  // The bar's height above the bottom of the safe area for the record's mode.
  static double lift(const std::string& mode, bool wide);

  void setLabel(const std::string& which, const std::string& text) override;
  void setVisible(const std::string& which, bool visible) override;
  void reset(const std::string& which) override;

 private:
  struct Spec {
    std::string id = "", text = "", icon = "";
    double width = 80;
    bool kept = false;  // stays pressed after release
    std::function<void()> onRelease = {};
  };
  void row(const std::vector<Spec>& specs);
  static Spec backToStages();
  static Spec backHome();
  void applyConnection();
  void roomRow(bool live);
  void leave(bool live);
  void leaveNow(const std::string& scene);
};

void registerResultButtonsModule();

}  // namespace morvane
