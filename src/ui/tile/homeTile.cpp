/*
 * Turns one table of rows into the loadable tile modules of both home grids. Registration wraps
 * each row in a constructor, which builds the tile on its grid's base class and gives it a tap
 * callback. On entry a refresh reads the badge counts, the lock flag and the boosts anew, while a
 * resize redraws the boost rows alone. The boost list and the tools dialog are worked out by free
 * functions from the user's data at the moment of the call.
 */
#include "src/ui/tile/homeTile.hpp"

#include <array>
#include <optional>

#include "lib/_DS.hpp"
#include "lib/audioEx.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/ext/_BADGE.hpp"

namespace morvane {

namespace {

struct TileSpec {
  const char* module;    // under "src.ui.tile."
  const char* title;
  const char* subtitle;
  const char* picture;
  const char* sound;
  const char* overlay;   // "" for none
  const char* scene;     // "" for none: goes there with slideLeft
  // The counts of these kinds are added into one badge number; with an empty list refresh leaves
  // the badge alone.
  std::vector<const char*> badges;
  const char* lockFlag;  // "" for never
  bool boosts = false;
  // Checked first in a tap: toolsDialog then picks the dialog at that moment, and `overlay` and
  // `scene` are not read.
  bool tools = false;
  const char* align = "";
};

// Built once, on the first call. The rows are positional and may stop early, leaving the rest at
// their defaults, so a new field in the middle would shift the values after it: the tenth value is
// `boosts`, the eleventh `tools`.
const std::vector<TileSpec>& tileSpecs() {
  static const std::vector<TileSpec> specs = {
      {"profile", "履歷", "PROFILE", "img/tile/profile.jpg", "click_3", "dialog.profile", "", {"avatar", "collection"}, ""},
      {"stageList", "挑戰", "CHALLENGE", "img/tile/stageList.jpg", "click", "", "stageList", {}, "", true},
      {"live", "好友對戰", "LIVE", "img/tile/live.jpg", "click_3", "dialog.liveMenu", "", {}, ""},
      {"friendList", "好友", "FRIENDS", "img/tile/friendList.jpg", "click", "", "friendList", {}, ""},
      {"skillList", "知識", "SKILL", "img/tile/book_2.jpg", "click_3", "dialog.skillList", "", {"skill"}, "tutorSkill"},
      {"itemList", "道具", "TOOLS", "img/tile/itemList.jpg", "click_3", "dialog.itemList", "", {"item"}, "tutorItem"},
      {"safeList", "保險箱", "SAFE", "img/tile/safe.jpg", "click_3", "dialog.safeList", "", {}, "tutorSafe"},
      {"shop", "商店", "SHOP", "img/tile/store.jpg", "click_3", "dialog.shop", "", {}, ""},
      {"v2.profile", "履歷", "PROFILE", "img/tile/v2/profile.jpg", "click_3", "dialog.profile", "", {"avatar", "collection"}, ""},
      {"v2.tools", "道具", "TOOLS", "img/tile/v2/tools.jpg", "click_3", "", "", {"skill", "item"}, "", false, true},
      {"v2.friendList", "好友", "FRIENDS", "img/tile/v2/friendList.jpg", "click", "", "friendList", {}, ""},
      {"v2.stageList", "挑戰", "CHALLENGE", "img/tile/v2/stageList.jpg", "click", "", "stageList", {}, "", true, false, "top"},
      {"v2.live", "連線", "LIVE", "img/tile/v2/live.jpg", "click_3", "dialog.liveMenu", "", {}, ""},
  };
  return specs;
}

// A missing or non-numeric entry counts as 0, which activeBoosts takes as a boost that is not
// running.
double buffOf(const Json& buff, const std::string& name) {
  const auto it = buff.find(name);
  return it != buff.end() && it->is_number() ? it->get<double>() : 0;
}

// Since `Base` is a template parameter, its members have to be reached through `this->`; a bare
// name would not be looked up in it.
template <class Base>
class HomeTile : public Base, public HomeTileRefresh {
 public:
  TileSpec spec;
  std::vector<eng::DisplayPtr> boostRows;

  void beforeEnter(Scene&) override { refresh(); }

  void refresh() override {
    double count = 0;
    for (const char* kind : spec.badges) count += BADGE().count(kind);
    if (!spec.badges.empty()) this->showBadge(count);
    if (*spec.lockFlag) {
      // Only 0 locks; any other value unlocks, so a tile follows its flag in both directions from
      // one entry to the next.
      if (userFlag(spec.lockFlag) == 0)
        this->lock();
      else
        this->unlock();
    }
    if (spec.boosts) placeBoosts();
  }

  // The rows hang from the tile's lower edge, so a new height means placing them again, after the
  // base has dealt with the new rectangle.
  void doResize(const TileRect& r) override {
    Base::doResize(r);
    if (spec.boosts) placeBoosts();
  }

  // The highlight goes even when the tile is locked. Of the three targets the first that applies
  // wins: tools, overlay, scene. The result is true on every path.
  bool tap() {
    morvane::hideHighlight(this->shared_from_this());
    if (this->isLocked()) return true;  // a locked tile takes no taps
    AUDIO().play("sound", spec.sound);
    Storyboard& board = storyboard();
    if (spec.tools)
      board.showOverlay("dialog." + toolsDialog());
    else if (*spec.overlay)
      board.showOverlay(spec.overlay);
    else if (*spec.scene) {
      SceneParams params;
      if (spec.boosts) params.data = Json{{"hideHighlight", true}};
      board.gotoScene(spec.scene, {.effect = "slideLeft"}, std::move(params));
    }
    return true;
  }

 private:
  // Rows bottom up, from 4 plus half a row above the inner bottom edge.
  void placeBoosts() {
    // The old rows go before the size check, so calling this repeatedly never doubles them and a
    // tile without a size ends up with none.
    for (auto& row : boostRows) row->removeSelf();
    boostRows.clear();
    const bool wide = IS_WIDE_SCREEN();
    const double rowH = wide ? 23 : 28;
    if (!this->laidOut_) return;  // placed once the grid sizes the tile
    const double inner = this->laidOut_->height - 4;  // the picture's box ends 4 above the tile's edge
    // For a tile 200 high with 28-high rows: inner is 196, the first centre 196 - 4 - 14 = 178,
    // the next 178 - 30 = 148. The first boost of the list is therefore the lowest row.
    double cy = inner - 4 - rowH / 2;
    for (const BoostRow& b : activeBoosts()) {
      auto group = std::make_shared<eng::Group>();
      this->insert(group);
      group->setPosition(6, cy);
      RECT({.set = {.width = 140, .height = rowH, .anchor = eng::Point{0, 0.5},
                    .fillColor = ColorValue{0, 0, 0, this->isV2() ? 0.3 : 0.6}, .parent = group.get()}});
      IMG(ImgOptions{.image = {.texture = ImgTexture(b.pic)},
                     .set = {.x = 17, .xScale = b.scale * (wide ? 0.45 : 0.5), .yScale = b.scale * (wide ? 0.45 : 0.5),
                             .parent = group.get()}});
      LABEL({.text = b.text, .align = "left", .fontSize = "-2", .color = ColorValue{1, 1, 1},
             .set = {.anchor = eng::Point{0, 0.5}, .x = 33, .id = "label", .parent = group.get()}});
      boostRows.push_back(group);
      cy -= rowH + 2;
    }
  }
};

template <class Base>
eng::DisplayPtr makeHomeTile(const TileSpec& spec) {
  auto tile = std::make_shared<HomeTile<Base>>();
  tile->spec = spec;
  // The callback is handed to the tile itself, so a shared pointer in it could keep the tile alive
  // through its own options. Once the tile is gone a release just returns true.
  std::weak_ptr<HomeTile<Base>> weak = tile;
  TileOptions o{.title = _(spec.title), .subtitle = std::string(spec.subtitle),
                .img = Json{{"t", "_IMG"}, {"texture", spec.picture}}, .imgAling = spec.align,
                .onRelease = [weak](eng::TouchEvent&) {
                  if (auto t = weak.lock()) return t->tap();
                  return true;
                }};
  makeTile(tile, std::move(o));
  return tile;
}

}  // namespace

std::vector<BoostRow> activeBoosts() {
  static constexpr std::array<std::array<const char*, 3>, 4> kBoosts = {{{"score", "分數", ""},
                                                                          {"coin", "獎金", ""},
                                                                          {"drop", "獎勵品", ""},
                                                                          {"exp", "經驗值", ""}}};
  std::vector<BoostRow> rows;
  const Json& buff = USER().data().buff;
  DS& ds = singleton<DS>("_DS");
  for (const auto& b : kBoosts) {
    const double count = buffOf(buff, std::string(b[0]) + "_count");
    // Written as a negated test so that NaN is skipped along with zero and negative counts.
    if (!(count > 0)) continue;
    const double id = buffOf(buff, std::string(b[0]) + "_id");
    auto item = std::dynamic_pointer_cast<data::ItemRecord>(ds.find("item", Json(id)));
    // Null for an unknown id and also for a record that is not an ItemRecord.
    if (!item) continue;
    const std::string label = _(b[1]);
    // The item's own `buffType`, not the table row, decides on the percent sign: plus 20 with
    // count 3 reads "+20%:  3次", for a drop "+20:  3次". The casts cut fractions off, so 2.9 shows
    // as 2.
    const std::string text =
        item->effect.buffType == "drop"
            ? _F("%s+%d:  %d次", label, static_cast<long long>(item->effect.plus), static_cast<long long>(count))
            : _F("%s+%d%%:  %d次", label, static_cast<long long>(item->effect.plus), static_cast<long long>(count));
    rows.push_back({text, item->pic.path, item->pic.scale});
  }
  return rows;
}

std::string toolsDialog() {
  const Json& tmp = TMP();
  // The type is tested before the value is read, since get would throw on a non-string. Another
  // dialog's name falls through to the tutorial flags, so the result is one of the three lists in
  // every case.
  if (const auto it = tmp.find("activeDialogNavigatorValue"); it != tmp.end() && it->is_string()) {
    const std::string v = it->get<std::string>();
    if (v == "itemList" || v == "skillList" || v == "safeList") return v;
  }
  if (userFlag("tutorItem") == 1) return "itemList";
  if (userFlag("tutorSkill") == 1) return "skillList";
  return "itemList";
}

void registerHomeTileModules() {
  for (const TileSpec& spec : tileSpecs()) {
    // rfind with start 0 can match only at the very beginning, which makes this a prefix test; it
    // selects the base class for the row.
    const bool v2 = std::string(spec.module).rfind("v2.", 0) == 0;
    registerModule(std::string("src.ui.tile.") + spec.module, [spec, v2] {
      return std::any(UiConstructor([spec, v2](UiRecord&) -> eng::DisplayPtr {
        return v2 ? makeHomeTile<TileV2>(spec) : makeHomeTile<Tile>(spec);
      }));
    });
  }
}

}  // namespace morvane
