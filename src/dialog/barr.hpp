// "dialog.barr": the speak panel of the online rooms. A grid of ready-made phrases for the user's
// role, the phase of the match and the tab the line is aimed at, and a text field for a free line.
// A chosen or typed line goes to the room as a bullet comment.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text_entry.hpp"
#include "lib/base.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/data/barr.hpp"

namespace morvane::dialog {

// The panel's parameters with their defaults. `role` is accepted and not read: the phrases follow
// the match record's own view of the user.
struct BarrParams {
  std::string state = "lobby";       // "lobby", "room" or "fin"
  std::optional<std::string> mode;   // the intermission's "explain" or "next_round"
  int limit = 30;                    // characters of a line
  std::string tag = "mid";           // a player's first tab
};
BarrParams barrParams(const Json& data);

// A typed line as it may go to every user: line breaks, tabs, emoji and the bidirectional
// overrides removed.
std::string cleanBarrText(std::string_view text);

class BarrPanel : public Scene {
 public:
  static constexpr double kWidth = 300, kHeight = 300, kTypingHeight = 110;
  static constexpr double kRowGap = 40, kPopMs = 500;

  explicit BarrPanel(Storyboard& board);

  BarrParams params;
  std::string role;  // "player", "host" or "audience", from the match record
  std::vector<std::string> tabIds;
  std::map<std::string, std::shared_ptr<eng::Group>> tabById;
  std::string activeTabId;
  bool typing = false;

  std::shared_ptr<eng::Rect> backdrop, panelBg;
  std::shared_ptr<eng::Group> panel, tabs, grid, input, typingGroup;
  std::shared_ptr<eng::Rect> pointer;
  std::shared_ptr<Label> title, placeholder, counter;
  eng::DisplayPtr btnCancel;
  std::shared_ptr<eng::TextField> field;

  // The phrases of a tab (entries [text] or [text, bubble]); empty when the table has none.
  Json phrasesOf(const std::string& tab) const;
  // Makes the tab active; `animate` on a tap. An active tab again does nothing more.
  void activateTab(const std::string& tab, bool animate);
  // Sends one line: `entry` is a text or a phrase entry [text, bubble].
  void sendBarr(const Json& entry, const Json& bubble = nullptr);
  void startTyping();
  void stopTyping();
  void close();

 protected:
  void onFinalize() override;

 private:
  void build();
  void buildTabs();
  void buildGrid(const Json& list, bool animate);
  void onEditing();
  void sendTyped();
  void removeField();
  // Runs a switch between choosing and typing under the screen lock.
  void runSwitch(std::function<void(BarrPanel&)> step);
  TaskRef switch_;
  std::shared_ptr<data::Barr> table_;
};

ScenePtr makeBarr();

}  // namespace morvane::dialog
