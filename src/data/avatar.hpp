// The avatar table ("avatar", global _AVATAR): every figure that stands for a player or an opponent,
// with its images, bubble offset, colour, boss music and backdrop, chat lines, and for the bosses
// either a price with a gift or a prize.
#pragma once

#include "lib/_DS.hpp"
#include "src/data/table.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Rng;
}

namespace morvane {

// A figure's image: the full body (`model`) or the square portrait (`pic`).
struct AvatarImage {
  std::string path;
  double scale = 1;
  LayoutOffset offset;
  std::string color = "white";
  std::optional<double> rotation;  // degrees; only the full body of one figure sets it
};

// The five kinds of lines of a computer opponent; a list a row leaves out is empty.
struct AvatarChat {
  std::vector<std::string> open, win, draw, lose, last;

  // The list of a kind ("open", "win", "draw", "lose", "last"); an unknown kind gives an empty list.
  const std::vector<std::string>& list(std::string_view kind) const;
  // One line of the kind drawn uniformly, or nothing when the list is empty.
  std::optional<std::string> pick(std::string_view kind, eng::Rng& rng) const;
};

struct AvatarRow : Row {
  std::string name;  // shown name ("" for giveup, "教練" for the coach)
  AvatarImage model;
  AvatarImage pic;
  LayoutOffset dialog;                       // speech-bubble offset from the full body
  std::optional<std::string> article;  // backdrop art code
  int gender = 0;                      // 1 male, 0 female, 8 a deity boss
  std::optional<std::string> music;    // boss music track
  AvatarChat chat;
  std::optional<std::vector<RsEntry>> price;  // two entries: coin, then gem (0 kept)
  std::string desc;                           // the gift's label: "★贈品: ..."
  std::optional<std::vector<RsEntry>> gift;   // granted with a purchase
  std::optional<std::string> prize;           // resource text paid when a deity is beaten
  int status = 0;                             // ownership state, a _DEF status (disabled 0)
  std::string type = "avatar";

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;  // `status` and the base fields
};

// The data set, its rows read from "src/data/avatar.json".
std::unique_ptr<DataSource> makeAvatarSet();

// Registers "avatar" with the registry.
void addAvatarSource(DS& ds);

}  // namespace morvane
