// The results scene's decorations: "ui.fin.bg" (background and win flare), "ui.fin.title",
// "ui.fin.labelWin", "ui.fin.crown", "ui.fin.broke" (the bankrupt stamp), "ui.fin.confetti" and
// "ui.fin.combo" (the streak line). Each reads the match record and finds the player cards `p1` and
// `p2` beside it in its parent, the scene's root group.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class SessionGame;

// A sibling of `part` in its parent by id, or null.
eng::DisplayPtr finSibling(const eng::DisplayObject& part, const std::string& id);
// "p1" or "p2" for the record's winner, "" without one.
std::string finWinnerSide();
// The match engine the results read (streaks, seats, series): the room ports' when set, else the
// session's; null without either.
SessionGame* finMatchEngine();
// The series tally {total, <uid>: wins}; an empty record without an engine.
Json finSeries();

class FinBackground : public eng::Group, public match::FinScreen::Bg {
 public:
  std::shared_ptr<eng::Rect> fill;
  std::shared_ptr<EmitterWidget> flare;
  void show(double time = 700);
  void hide();
  // Moves the flare to the winner's card and starts it; nothing without a winner.
  void showFlare();
  void hideFlare() override;

 protected:
  void onFinalize() override;

 private:
  eng::TweenHandle fade_;
};

class FinTitle : public eng::Group {
 public:
  std::shared_ptr<eng::Rect> band;
  std::shared_ptr<Label> label;
  // The text, or the result title of the record.
  void show(const std::optional<std::string>& text = std::nullopt);
  void hide();
};

class WinLabel : public eng::Group {
 public:
  std::shared_ptr<BitmapLabel> label;
  void show();
  void hide();
};

class Crown : public eng::Group {
 public:
  eng::DisplayPtr image;
  void play();
  void hide();

 private:
  std::string side_;
};

class BrokeStamp : public eng::Group {
 public:
  void show();
  void hide();
};

class Confetti : public eng::Group {
 public:
  std::shared_ptr<EmitterWidget> emitter;
  double rate = 7;
  void hide();
};

class StreakLine : public eng::Group {
 public:
  std::shared_ptr<Label> label;
  std::shared_ptr<eng::RoundedRect> band;
  // The line's text for the record ("" when nothing is shown).
  static std::string textFor(const GameRecord& g);
  void show();
  void hide();
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
};

// Makes the seven modules loadable by `_UI`.
void registerFinDecorModules();

}  // namespace morvane
