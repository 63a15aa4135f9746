// The avatar frame against the local server's Graph stand-in: which picture each source shows,
// the photo cache, cancelled and superseded downloads, fill effects, names and mirroring.
#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "server/options.hpp"
#include "src/data/avatar.hpp"
#include "src/ui/picture.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::fileOf;
using Fault = morvane::server::Fault;

// Gives avatar frames their sources and checks which file ends up shown, how many photo requests
// reached the server and what lies in the cache. A photo is shown at once from a young cached
// file, otherwise it is downloaded while the current picture stays. The tests therefore step the
// world until `pendingDownloads` is 0 before they judge the result. Later calls to `setImg` decide
// what a finished download may still show.
constexpr const char* kTutorPic = "img/avatar/tutor/p.png";
// An avatar code that is not found falls back to this picture.
constexpr const char* kUserPic = "img/avatar/user_1/p.png";

class AvatarFrame : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;

  std::shared_ptr<PictureFrame> frame(Json options = Json::object()) {
    return w.make<PictureFrame>("ui.picture", std::move(options));
  }
  // Gives an empty string when the frame holds no image, which the removal test relies on.
  static std::string shown(const PictureFrame& f) { return fileOf(f.pic->img()); }
  static std::string photoOf(const std::string& id) { return "fb_pic/" + id + ".jpg"; }
  // Asks the temporary directory and not the frame, so it can tell a photo that landed from one
  // that is shown.
  static bool photoCached(const std::string& id) {
    return eng::io::exists(eng::io::pathFor(photoOf(id), eng::io::Dir::Temporary));
  }
  // The fault kind is None, so the server still answers properly, just later. That opens a gap in
  // which a test can remove the frame or change its source.
  void delayPhotos(int ms) { w.server.switches().setFault("graph/picture", {.kind = Fault::Kind::None, .delayMs = ms}); }
};

TEST_F(AvatarFrame, EachSourceShowsThePictureItNames) {
  const Json tutorRow = data::findAvatar(*w.ds, "tutor")->toJson();
  // The ids "0", "" and the number 0 count as no social id, so the avatar is used and nothing is
  // requested. A real id wins over an avatar given beside it.
  const struct {
    const char* what;
    Json source;
    std::string picture;
    int photoRequests;
  } cases[] = {
      {"social id \"0\" with an avatar", {{"fbid", "0"}, {"avatar", "tutor"}}, kTutorPic, 0},
      {"empty social id with an avatar", {{"fbid", ""}, {"avatar", "tutor"}}, kTutorPic, 0},
      {"social id 0 (a number) with an avatar", {{"fbid", 0}, {"avatar", "tutor"}}, kTutorPic, 0},
      {"valid social id and an avatar: the photo", {{"fbid", "100001"}, {"avatar", "tutor"}}, photoOf("100001"), 1},
      {"an unknown avatar code", {{"avatar", "no_such_avatar"}}, kUserPic, 0},
      {"an avatar record with its code", {{"avatar", {{"code", "tutor"}}}}, kTutorPic, 0},
      {"an avatar row", tutorRow, kTutorPic, 0},
      {"a path", "img/ui/pic_border.png", "img/ui/pic_border.png", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the log makes the request count belong to this row alone.
    w.requests.clear();
    auto f = frame({{"img", c.source}});
    ASSERT_TRUE(f);
    ASSERT_TRUE(w.stepUntil([&] { return f->pendingDownloads() == 0; }));
    EXPECT_EQ(shown(*f), c.picture);
    EXPECT_EQ(w.requestsFor("/picture"), c.photoRequests);
    // The picture is fitted to 100 x 100 whichever kind of source it came from.
    if (eng::DisplayPtr img = f->pic->img()) {
      EXPECT_DOUBLE_EQ(img->width(), 100);
      EXPECT_DOUBLE_EQ(img->height(), 100);
    }
    f->removeSelf();
  }
}

TEST_F(AvatarFrame, AnImageThatCannotBeMadeLeavesTheSquareAndAFailedPhotoShowsTheStandIn) {
  auto f = frame();
  // The second argument asks for a fade. With no image to fade in, the area must still end opaque,
  // or the square behind would not be seen.
  f->setImg(Json{{"texture", "img/no/such.png"}}, true);
  EXPECT_EQ(f->pic->img(), nullptr);
  EXPECT_DOUBLE_EQ(f->pic->alpha(), 1);  // the area is opaque again, the square shows
  EXPECT_TRUE(f->bg->isVisible());

  w.server.switches().setFault("graph/picture", {.kind = Fault::Kind::Status500});
  f->setImg(Json{{"fbid", "100002"}}, true);
  ASSERT_TRUE(w.stepUntil([&] { return f->pendingDownloads() == 0; }));
  EXPECT_EQ(shown(*f), kPhotoFailedPicture);
  EXPECT_DOUBLE_EQ(f->pic->alpha(), 1);  // at once, no fade
  EXPECT_FALSE(photoCached("100002"));
}

TEST_F(AvatarFrame, AYoungCachedPhotoShowsAtOnceAndAnOldOneIsFetchedAgain) {
  auto f = frame({{"img", {{"avatar", "tutor"}}}});
  f->setImg(Json{{"fbid", "100003"}});
  EXPECT_EQ(shown(*f), kTutorPic);  // the current picture stays until the photo is there
  ASSERT_TRUE(w.stepUntil([&] { return shown(*f) == photoOf("100003"); }));
  ASSERT_EQ(w.requestsFor("100003/picture"), 1);

  const struct {
    const char* what;
    double age;
    std::optional<bool> fade;
    int requests;
    // An alpha of 0 means a fade has just begun on the cached photo. In the last row it is 1
    // because the avatar stays in view while the photo is fetched again.
    double alphaAtOnce;
  } cases[] = {
      {"young, fading by default", 864000 - 60, std::nullopt, 1, 0},
      {"young, without fade", 1, false, 1, 1},
      {"older than the expiry", 864000 + 60, std::nullopt, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Going back to the avatar makes the photo a change of picture again in each row.
    f->setImg(Json{{"avatar", "tutor"}});
    w.sb.rt.engine.wall().advance(c.age);
    f->setImg(Json{{"fbid", "100003"}}, c.fade);
    EXPECT_EQ(w.requestsFor("100003/picture"), c.requests);
    if (c.requests == 1) {
      EXPECT_EQ(shown(*f), photoOf("100003")) << "a cached photo shows in the same frame";
    }
    EXPECT_DOUBLE_EQ(f->pic->alpha(), c.alphaAtOnce);
    ASSERT_TRUE(w.stepUntil([&] { return f->pendingDownloads() == 0 && f->pic->alpha() == 1; }));
    EXPECT_EQ(shown(*f), photoOf("100003"));
  }
}

TEST_F(AvatarFrame, RemovalCancelsEveryDownloadAndNothingIsShownAfterwards) {
  delayPhotos(300);
  auto f = frame();
  f->setImg(Json{{"fbid", "100004"}});
  f->setImg(Json{{"fbid", "100005"}});
  // One frame is stepped so that both requests are with the HTTP layer before the frame is
  // removed.
  w.sb.rt.engine.step(eng::kFrameMs);
  EXPECT_EQ(f->pendingDownloads(), 2u);
  EXPECT_EQ(eng::net::http().pending(), 2u);

  std::weak_ptr<PictureFrame> weak = f;
  f->removeSelf();
  EXPECT_EQ(eng::net::http().pending(), 0u) << "both downloads cancelled, not only the newest";
  // `f` still holds the object after its removal from the stage, so its state can be read.
  EXPECT_EQ(f->pendingDownloads(), 0u);
  // 1000 ms is well past the 300 ms delay, so a download that was not cancelled would have reached
  // the cache by now.
  w.sb.driver.advance(1000);
  EXPECT_FALSE(photoCached("100004"));
  EXPECT_FALSE(photoCached("100005"));
  EXPECT_EQ(shown(*f), "");
}

TEST_F(AvatarFrame, APhotoThatLandsAfterTheSeatChangedHandsIsNotShown) {
  delayPhotos(300);
  auto seat = frame();
  seat->setImg(Json{{"fbid", "100006"}, {"name", "A"}});  // A's photo is slow
  seat->setImg(Json{{"avatar", "tutor"}, {"name", "B"}});  // the seat passes to B
  EXPECT_EQ(shown(*seat), kTutorPic);
  ASSERT_TRUE(w.stepUntil([&] { return seat->pendingDownloads() == 0; }));
  EXPECT_TRUE(photoCached("100006")) << "A's photo still lands in the cache";
  // The extra time would let a late switch or fade show itself, since the download count alone
  // does not prove the picture stayed.
  w.sb.driver.advance(500);
  EXPECT_EQ(shown(*seat), kTutorPic) << "B stays";

  // Two photos in a row: the second one's.
  seat->setImg(Json{{"fbid", "100007"}});
  // The first half left 100006 in the cache, so it shows while 100007 is still loading. When
  // 100007 lands it must not replace the newer choice.
  seat->setImg(Json{{"fbid", "100006"}});  // cached by now: shown at once
  ASSERT_TRUE(w.stepUntil([&] { return seat->pendingDownloads() == 0; }));
  w.sb.driver.advance(500);
  EXPECT_EQ(shown(*seat), photoOf("100006"));
}

TEST_F(AvatarFrame, AFillEffectReachesALatePhotoOnlyWhenNoPictureHadIt) {
  const eng::FillEffect grey{.name = "filter.grayscale"};
  // An empty image pointer gives no effect instead of being dereferenced.
  auto effectOf = [](const eng::DisplayPtr& o) { return o ? o->fill().effect : std::nullopt; };

  // Set while the photo downloads, with nothing shown yet: the photo takes it when it arrives.
  auto waiting = frame();
  waiting->setImg(Json{{"fbid", "100008"}});
  waiting->setFillEffect("filter.grayscale");
  EXPECT_EQ(effectOf(waiting->bg), grey);
  // The square behind takes the effect at once, but the flag turns true only when a picture has
  // received it. While it is false, an arriving photo still gets the effect.
  EXPECT_FALSE(waiting->isEffectSet);
  ASSERT_TRUE(w.stepUntil([&] { return waiting->pendingDownloads() == 0; }));
  EXPECT_EQ(effectOf(waiting->pic->img()), grey);
  EXPECT_TRUE(waiting->isEffectSet);

  // Set while an avatar shows: the avatar has it, the photo that arrives later does not.
  auto shownAvatar = frame({{"img", {{"avatar", "tutor"}}}});
  // The avatar on show uses up the effect here, so the frame does not pass it on to the photo set
  // next.
  shownAvatar->setFillEffect("filter.grayscale");
  EXPECT_EQ(effectOf(shownAvatar->pic->img()), grey);
  shownAvatar->setImg(Json{{"fbid", "200001"}});  // a friend of the graph's, not fetched before
  ASSERT_TRUE(w.stepUntil([&] { return shownAvatar->pendingDownloads() == 0; }));
  EXPECT_EQ(shown(*shownAvatar), photoOf("200001"));
  EXPECT_EQ(effectOf(shownAvatar->pic->img()), std::nullopt);
}

TEST_F(AvatarFrame, NamesShrinkWhenWideAndOnlyThePictureIsMirrored) {
  auto f = frame({{"img", {{"avatar", "tutor"}}}, {"name", {{"nick", ""}, {"name", "阿明"}}}});
  // A nick wins over the name unless it is empty, a plain string is used as it is, and null gives
  // an empty label. The long name drops the size from 14 to 10.5.
  const struct {
    Json name;
    std::string text;
    double size;
  } cases[] = {
      {{{"nick", ""}, {"name", "阿明"}}, "阿明", 14},
      {{{"nick", "小明"}, {"name", "阿明"}}, "小明", 14},
      {"已離開", "已離開", 14},
      {nullptr, "", 14},
      {"一個名字非常非常長的玩家", "一個名字非常非常長的玩家", 10.5},
  };
  for (const auto& c : cases) {
    f->setName(c.name);
    EXPECT_EQ(f->nameLabel->label->text(), c.text);
    EXPECT_DOUBLE_EQ(f->nameLabel->label->style().size, c.size) << c.text;
  }

  f->flipImg();
  EXPECT_LT(f->pic->img()->xScale(), 0);
  // Mirroring belongs to the image object, so even the same avatar set again comes back
  // unmirrored.
  f->setImg(Json{{"avatar", "tutor"}});
  EXPECT_GT(f->pic->img()->xScale(), 0) << "a new picture is not mirrored";
  // This picture cannot be made, so the frame is left without an image and `flipImg` has to cope
  // with that.
  f->setImg(Json{{"texture", "img/no/such.png"}});
  f->flipImg();  // nothing to mirror
  EXPECT_EQ(f->pic->img(), nullptr);
}

}  // namespace
