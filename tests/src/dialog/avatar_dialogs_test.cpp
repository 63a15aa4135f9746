// The wardrobe and the avatar purchase through the test driver, against the local server: a new
// player's outfits, the stage rule, taps by status, wearing, the badges, lazy drawing, purchases as
// a table, a shortage, a gift that cannot be granted and a double press; screens/avatar-list.png and
// screens/avatar-buy.png.
#include <gtest/gtest.h>

#include <optional>

#include "engine/services/native.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "src/dialog/avatarList.hpp"
#include "tests/src/dialog/collection_world.hpp"

namespace morvane::testing {
namespace {

using data::status::normal;
using data::status::sale;

// Drives the wardrobe and the purchase dialog by display path and checks the outcome in the
// player's record, the badge store and the drawn cells. Every test starts from newPlayer(), may
// put an avatar on sale with offer(), then opens a scene and lets frames run until it has
// appeared, closed or redrawn. The tests work on one signed-in user's record, so the loops remove
// the scenes they opened before the next case resets that record.
constexpr const char* kList = "'src.dialog.avatarList'";
// The quotes keep the dots of the module name inside one path segment; a dot after the closing
// quote steps down to a child object.
constexpr const char* kBuy = "'src.dialog.avatar'";

// "dialog.profile" as the wardrobe sees it: records the codes it is given.
class ProfileStandIn : public Scene, public dialog::HasSetAvatar {
 public:
  using Scene::Scene;
  // A missing code is stored as "", so a call without a code still leaves an entry and can be told
  // from no call.
  void setAvatar(const std::optional<std::string>& code) override { given.push_back(code.value_or("")); }
  std::vector<std::string> given;
};

struct AvatarDialogs : CollectionWorld {
  // Counts runs of the factory below, so a before and after comparison tells a reused profile
  // scene from a newly built one.
  int profilesMade = 0;

  void SetUp() override {
    CollectionWorld::SetUp();
    registerSceneModule("src.dialog.profile", [this] {
      ++profilesMade;
      return storyboard().newScene<ProfileStandIn>();
    });
  }

  std::shared_ptr<data::AvatarRecord> row(const std::string& code) {
    // Hands out the shared record, not a copy: setting its status or gift changes what the
    // wardrobe and the purchase see.
    return rowAs<data::AvatarRecord>(user().ds().find("avatar", code));
  }
  // The record of a new player on this signed-in account.
  void newPlayer() {
    // Both ids are copied out before reset() starts the record over, then put back, so the fresh
    // record still belongs to the signed-in account.
    const Json uid = user().data().attrs.get("uid");
    const Json fbid = user().data().attrs.get("fbid");
    user().reset();
    user().data().attrs.set("uid", uid);
    user().data().attrs.set("fbid", fbid);
    // Badges are kept apart from the record, so they need their own reset; otherwise those of an
    // earlier case would be counted.
    BADGE().reset();
  }
  // Puts the avatar on sale in the record (as `add` does), with `coins` and `gems` to spend.
  void offer(const std::string& code, double coins, double gems = 0) {
    // The balances are set outright after the add, so a purchase starts from exactly these
    // amounts, whatever was held before.
    user().call("add", Json::array({"avatar", code}));
    user().data().setCoin(coins);
    user().data().setGem(gems);
  }
  std::string cell(const std::string& code) const { return std::string(kList) + ".cell_" + code; }
  eng::DisplayPtr cellObject(const std::string& code) { return driver.find(cell(code)); }
  std::shared_ptr<ScrollView> view() {
    auto s = std::dynamic_pointer_cast<dialog::AvatarListScene>(scene("dialog.avatarList"));
    // Null when the wardrobe is not open. A caller that uses the result without a check must have
    // the scene up.
    return s ? s->scrollView : nullptr;
  }
  // An amount that is not a number becomes -1, which cannot be mistaken for holding 0.
  double item(const std::string& code) { return toNumber(user().call("get", Json::array({"item", code}))).value_or(-1); }
  void openBuy(const std::string& code) {
    open("dialog.avatarList");
    // Goes through the wardrobe as a player would, so the purchase opens on top of it and the
    // wardrobe is still there to check afterwards. A failed ASSERT leaves this helper but not the
    // calling test.
    ASSERT_TRUE(tap(cell(code)));
    ASSERT_TRUE(until([&] { return shown("dialog.avatar"); }, 300));
    steps(40);
  }
  void pressBuy() { ASSERT_TRUE(tap(std::string(kBuy) + ".dialog.btnYes", 2)); }
};

using AvatarList = AvatarDialogs;
using AvatarPurchase = AvatarDialogs;

TEST_F(AvatarList, NewPlayerOwnsEightWithTheCheckOnTheFirst) {
  newPlayer();
  open("dialog.avatarList");
  for (int i = 1; i <= 8; ++i) {
    const std::string code = "user_" + std::to_string(i);
    SCOPED_TRACE(code);
    auto c = cellObject(code);
    ASSERT_TRUE(c);
    EXPECT_EQ(picturesNamed(*c, "check.png"), i == 1 ? 1 : 0);
    EXPECT_EQ(picturesNamed(*c, "pic_border_s.png"), 1);
    EXPECT_EQ(picturesNamed(*c, "sale"), 0);
  }
  // An avatar the player was never given has no cell at all, rather than a locked or empty one.
  EXPECT_FALSE(cellObject("ronin"));
  shoot("avatar-list.png");
}

// The stage is written to the record first and the wardrobe opened after it. At stage 3 the
// enforcer stays out of the list, at stage 4 it is there for sale with a badge, and an enforcer
// already owned at stage 9 keeps its status and gets no badge.
TEST_F(AvatarList, StageRuleOffersTheEnforcerOnce) {
  const struct Case {
    const char* what;
    double stage;
    std::optional<int> held;  // the enforcer's status before, when the record holds it
    int statusAfter;          // -1: not in the list
    bool badge;
  } cases[] = {
      {"stage 3", 3, std::nullopt, -1, false},
      {"stage 4", 4, std::nullopt, sale, true},
      {"stage 9, already owned", 9, normal, normal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    newPlayer();
    user().data().stat["stage"] = c.stage;
    if (c.held) {
      // Adding leaves the avatar on sale with a badge. The status is then set by hand and the
      // badge wiped, so a badge found later can only come from opening the wardrobe.
      user().call("add", Json::array({"avatar", "enforcer"}));
      row("enforcer")->status = *c.held;
      BADGE().reset();
    }
    open("dialog.avatarList");
    const auto& list = user().data().avatarList;
    // Compares pointers: the list holds the same record object that the data store returns.
    // Looking it up in the store also gives an id for the badge check when the list lacks the
    // avatar, as at stage 3.
    const auto it = std::find(list.begin(), list.end(), row("enforcer"));
    EXPECT_EQ(it == list.end() ? -1 : (*it)->status, c.statusAfter);
    EXPECT_EQ(BADGE().has("avatar", row("enforcer")->id), c.badge);
    if (c.statusAfter == sale) {
      EXPECT_EQ(picturesNamed(*cellObject("enforcer"), "pic_border_s_sale.png"), 1);
    }
    // The list is sorted by id in place.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->id < b->id; }));
    // Without the removal the next case would meet the wardrobe built for this one.
    storyboard().removeScene("dialog.avatarList");
    steps(5);
  }
}

TEST_F(AvatarList, TapsBySaleStatus) {
  newPlayer();
  offer("apollo", 1000);  // for sale without a price
  open("dialog.avatarList");
  ASSERT_TRUE(tap(cell("apollo")));
  // The refusal for a missing price is a native alert, while a locked avatar further down gets the
  // game's own alert scene, so the two are looked up in different places.
  const eng::Alert* native = eng::native().topAlert();
  ASSERT_TRUE(native);
  EXPECT_EQ(native->message, "很抱歉，此造型暫不開放購買");
  EXPECT_FALSE(scene("dialog.avatar"));
  EXPECT_EQ(row("apollo")->status, sale);
  EXPECT_EQ(user().data().coin(), 1000);
  eng::native().pressAlertButton(1);

  // The status changes under the open wardrobe, after the cell was drawn as owned. The tap still
  // reports a locked avatar, so it goes by the record at that moment and not by the drawing.
  row("user_2")->status = data::status::locked;
  ASSERT_TRUE(tap(cell("user_2")));
  ASSERT_TRUE(until([&] { return shown("dialog.alert"); }, 300));
  EXPECT_EQ(text("'src.dialog.alert'.title"), "造型尚未解鎖");
}

TEST_F(AvatarList, WearingSavesWithoutUploadAndTellsTheProfile) {
  for (const bool profileOpen : {true, false}) {
    SCOPED_TRACE(profileOpen ? "over the profile" : "alone");
    newPlayer();
    // Lets earlier work finish before the counters are read, so that what follows can be put down
    // to the tap.
    settle();
    if (profileOpen) open("dialog.profile");
    const int made = profilesMade;
    const double saveNo = user().data().saveNo;
    const int sent = uploads;
    open("dialog.avatarList");
    ASSERT_TRUE(tap(cell("user_3")));
    ASSERT_TRUE(gone("dialog.avatarList"));
    steps(60);
    EXPECT_EQ(user().data().avatar->code, "user_3");
    EXPECT_GT(user().data().saveNo, saveNo);
    EXPECT_EQ(uploads, sent) << "wearing is sent with the next upload, not now";
    auto profile = std::dynamic_pointer_cast<ProfileStandIn>(scene("dialog.profile"));
    ASSERT_TRUE(profile);
    if (profileOpen) {
      // Comparing the whole list also proves that the open profile was told exactly once.
      EXPECT_EQ(profile->given, std::vector<std::string>{"user_3"});
      EXPECT_EQ(profilesMade, made);
    } else {
      // With no profile below, the wardrobe opens one itself. That new scene gets no setAvatar
      // call, and the factory has run once more.
      EXPECT_TRUE(profile->given.empty());
      EXPECT_EQ(profilesMade, made + 1);
    }
    storyboard().removeScene("dialog.profile");
    steps(5);
  }
}

TEST_F(AvatarList, ClosingClearsTheAvatarBadges) {
  newPlayer();
  offer("ronin", 0);
  offer("lawyer", 0);
  ASSERT_EQ(BADGE().count("avatar"), 2);
  open("dialog.avatarList");
  ASSERT_TRUE(tap(std::string(kList) + ".fullscreenDialog.btnClose"));
  ASSERT_TRUE(gone("dialog.avatarList"));
  EXPECT_EQ(BADGE().count("avatar"), 0);
  // Reading the badges back replaces what is in memory, so the second count fails if the clearing
  // was never saved.
  BADGE().load();  // what the badge file holds
  EXPECT_EQ(BADGE().count("avatar"), 0);
}

TEST_F(AvatarList, DrawsOnlyTheCellsNearTheView) {
  newPlayer();
  auto& list = user().data().avatarList;
  list.clear();
  for (const auto& r : data::rowsAs<data::AvatarRecord>(user().ds().getAll("avatar"))) {
    // Disabled rows are turned to sale before they join the list, which then holds every avatar of
    // the data set and is far longer than the view.
    if (r->status == data::status::disabled) r->status = sale;
    list.push_back(r);
  }
  ASSERT_EQ(list.size(), 91u);
  // Shown directly and advanced by a single frame, so the first count is taken before the delayed
  // cells draw.
  storyboard().showOverlay("dialog.avatarList");
  frame();
  auto v = view();
  ASSERT_TRUE(v);
  const double centre = v->height() / 2;
  // A cell counts as drawn once it has content; the bare cells exist from the start. The distance
  // limit is checked on both counts, so no far cell may draw early or late.
  const auto drawn = [&] {
    int n = 0;
    for (const auto& child : v->groupItem->children())
      if (auto c = std::dynamic_pointer_cast<dialog::GridCell>(child); c && c->content) {
        ++n;
        EXPECT_LE(std::abs(c->y() - centre), 350) << c->id();
      }
    return n;
  };
  const int first = drawn();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 40) << "only the cells within 210 of the centre draw at once";
  steps(120);
  const int later = drawn();
  EXPECT_GT(later, first) << "the cells within 350 follow after a delay";
  EXPECT_LT(later, 91);
}

// Checks the net change in one row each. For ronin 1000 coins become 500 and chest_1 rises by 3;
// miko takes all 100000 coins and raises chatlv by 1; conductor takes 5000 of 6000 coins and ends
// with 3 gems from 2.
TEST_F(AvatarPurchase, Purchases) {
  const struct Case {
    const char* code;
    double coins, gems;
    double coinsAfter, gemsAfter, chatlvRise;
    const char* itemCode;  // an item the gift adds, or none
    double itemRise;
  } cases[] = {
      {"ronin", 1000, 0, 500, 0, 0, "chest_1", 3},
      {"miko", 100000, 0, 0, 0, 1, nullptr, 0},
      {"conductor", 6000, 2, 1000, 3, 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    newPlayer();
    offer(c.code, c.coins, c.gems);
    settle();
    const double chatlv = user().data().attrs.number("chatlv");
    const std::size_t items = user().data().itemList.size();
    const double before = c.itemCode ? item(c.itemCode) : 0;
    const int sent = uploads;
    openBuy(c.code);
    if (std::string(c.code) == "ronin") {
      // 500 coins and 0 gems: only the coins show in the price line.
      auto price = driver.get(std::string(kBuy) + ".dialog.price");
      EXPECT_EQ(picturesNamed(*price, "coin"), 1);
      EXPECT_EQ(picturesNamed(*price, "gem"), 0);
      shoot("avatar-buy.png");
    }
    pressBuy();
    // Read straight after the press and before the dialog has closed: payment and gift belong to
    // the press. The upload comes later and is waited for.
    EXPECT_EQ(user().data().coin(), c.coinsAfter);
    EXPECT_EQ(user().data().gem(), c.gemsAfter);
    EXPECT_EQ(user().data().attrs.number("chatlv"), chatlv + c.chatlvRise);
    EXPECT_EQ(row(c.code)->status, normal);
    if (c.itemCode) {
      EXPECT_EQ(item(c.itemCode), before + c.itemRise);
    } else {
      EXPECT_EQ(user().data().itemList.size(), items) << "no item added";
    }
    ASSERT_TRUE(gone("dialog.avatar"));
    EXPECT_TRUE(until([&] { return uploads > sent; }));
    steps(60);
    auto bought = cellObject(c.code);
    ASSERT_TRUE(bought);
    EXPECT_EQ(picturesNamed(*bought, "pic_border_s_sale.png"), 0);
    EXPECT_EQ(picturesNamed(*bought, "pic_border_s.png"), 1);
    EXPECT_EQ(picturesNamed(*bought, "check.png"), 0) << "buying does not put it on";
    EXPECT_EQ(user().data().avatar->code, "user_1");
    EXPECT_FALSE(view()->isSleeping) << "the wardrobe's view is woken after the purchase";
    storyboard().removeScene("dialog.avatarList");
    steps(5);
  }
}

TEST_F(AvatarPurchase, Refusals) {
  // One coin short: the shortage dialog opens over the purchase, which stays.
  newPlayer();
  // The price is 500, so 499 is the nearest amount that must fail.
  offer("ronin", 499);
  openBuy("ronin");
  pressBuy();
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  EXPECT_TRUE(scene("dialog.avatar"));
  EXPECT_EQ(user().data().coin(), 499);
  EXPECT_EQ(row("ronin")->status, sale);
  storyboard().removeScene("dialog.resourceNotEnough");
  storyboard().removeScene("dialog.avatar");
  storyboard().removeScene("dialog.avatarList");
  steps(5);

  // A gift the record cannot resolve: nothing is paid, nothing granted.
  newPlayer();
  offer("ronin", 1000);
  auto r = row("ronin");
  // The record is shared, so its own gift is kept here and put back at the end.
  const auto gift = r->gift;
  // The good entry comes first on purpose: a grant made entry by entry would add 3 chests before
  // it met the unknown code, and the chest count would show it.
  r->gift = std::vector<RsEntry>{RsEntry::fromJson(Json{{"type", "item"}, {"code", "chest_1"}, {"amount", 3}}),
                                 RsEntry::fromJson(Json{{"type", "item"}, {"code", "no_such_thing"}, {"amount", 1}})};
  const double chests = item("chest_1");
  EXPECT_EQ(dialog::buyAvatar(r).kind, dialog::AvatarPurchase::Kind::refused);
  EXPECT_EQ(user().data().coin(), 1000);
  EXPECT_EQ(item("chest_1"), chests);
  EXPECT_EQ(r->status, sale);
  r->gift = gift;
}

TEST_F(AvatarPurchase, DoublePressPaysOnce) {
  newPlayer();
  // 5000 coins would cover ten purchases, so a shortage cannot hide a second payment. One payment
  // leaves 4500 and 3 more chests; two would leave 4000 and 6 more.
  offer("ronin", 5000);
  const double chests = item("chest_1");
  openBuy("ronin");
  pressTwice(std::string(kBuy) + ".dialog.btnYes");
  steps(3);
  EXPECT_EQ(user().data().coin(), 4500);
  EXPECT_EQ(item("chest_1"), chests + 3);
}

}  // namespace
}  // namespace morvane::testing
