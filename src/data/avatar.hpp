// The avatar table (data set "avatar", global "_AVATAR"): every figure that stands for a player or an
// opponent, with its images, bubble offset, colour, boss music and backdrop, its chat lines, and for
// the bosses either a price with a gift or a prize. The rows are the player's avatar rows: `status`
// is the player's ownership state.
#pragma once

#include "src/data/data_rows.hpp"

#include <vector>

namespace eng {
class Rng;
}

namespace morvane::data {

// The five kinds of lines of a computer opponent; a list a row leaves out is empty.
struct AvatarChat {
  std::vector<std::string> open, win, draw, lose, last;

  // The list of a kind ("open", "win", "draw", "lose", "last"); an unknown kind gives an empty list.
  const std::vector<std::string>& list(std::string_view kind) const;
  // One line of the kind drawn uniformly, or nothing when the list is empty.
  std::optional<std::string> pick(std::string_view kind, eng::Rng& rng) const;
};

struct AvatarRecord : Row {
  std::string type = "avatar";
  std::string name;  // shown through the text lookup ("" for giveup, "教練" for the coach)
  Picture model;     // full body: `offset` and `color` always set, `rotation` where the row has one
  Picture pic;       // square portrait
  std::array<double, 2> dialog{0, 0};  // speech-bubble offset from the full body
  std::optional<std::string> article;  // backdrop art code
  int gender = 0;                      // 1 male, 0 female, 8 a deity boss
  std::optional<std::string> music;    // boss music track
  AvatarChat chat;
  std::optional<std::vector<RsEntry>> price;  // two entries: coin, then gem (0 kept)
  std::string desc;                           // the gift's label: "★贈品: ..."
  std::optional<std::vector<RsEntry>> gift;   // granted with a purchase
  std::optional<std::string> prize;           // resource text paid when a deity is beaten
  int status = status::disabled;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;  // `status` and the base fields
};

class AvatarSet : public DataSource {
 public:
  AvatarSet();                    // the rows of the data file
  explicit AvatarSet(Json rows);  // given rows
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

// The loaded avatar row of a code, loading the set on first use; none for an unknown code.
std::shared_ptr<AvatarRecord> findAvatar(DS& ds, std::string_view code);

}  // namespace morvane::data
