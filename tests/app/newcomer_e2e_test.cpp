// A newcomer's first run, whole: a fresh phone against the seeded local server, loading, the intro's
// guest start, the tutorial match won against a coach who misses, the results, the home's bank
// step; then a second start that goes straight home. Writes screens/newcomer-1-loading.png to
// newcomer-6-home.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "lib/fileSystem.hpp"
#include "lib/worker.hpp"
#include "server/database.hpp"
#include "src/_USER.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/home.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "tests/app/newcomer_road.hpp"
#include "tests/harness/screenshot.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

const char* const kShots[][2] = {{"loading", "newcomer-1-loading.png"},  {"intro", "newcomer-2-intro.png"},
                                 {"tutor-1", "newcomer-3-tutor-you.png"}, {"fin-tutor", "newcomer-4-fin-tutor.png"},
                                 {"home-bank", "newcomer-5-home-bank.png"}, {"home", "newcomer-6-home.png"}};

struct FirstRun {
  std::vector<std::string> runLog;
  std::vector<std::string> seen;  // the checkpoints passed
};

Json savedFile(const char* name) { return fileLayer().loadData(name, nullptr, "doc", true, false); }

// Plays the first run on a fresh server and folder; with `shots`, writes the screenshots.
FirstRun play(bool shots) {
  FirstRun out;
  test::LocalServerFixture server{newcomerServerOptions()};
  server.switches().setReplayScenario("all_wrong");
  TempFolder folder;
  auto started = std::make_unique<NewcomerPhone>(server, folder.path());
  NewcomerPhone& phone = *started;
  double tutorialReward = -1;
  const std::string stop = playFirstRun(phone, [&](const std::string& point) {
    out.seen.push_back(point);
    if (shots)
      for (const auto& s : kShots)
        if (point == s[0]) {
          EXPECT_TRUE(writeScreenshot(phone.renderer, s[1]));
        }
    if (point == "intro") {
      EXPECT_TRUE(phone.logged("[loading] preload tutor...")) << "the tutorial's questions are fetched";
      const auto requested = [&phone](const std::string& path) {
        return std::any_of(phone.runLog.begin(), phone.runLog.end(),
                           [&path](const std::string& l) { return l.find(path) != std::string::npos; });
      };
      EXPECT_TRUE(requested("session/check_recovery.php")) << "no saved session: the server is asked";
      EXPECT_TRUE(requested("/quiz/"));
      EXPECT_TRUE(phone.driver.get("'src.intro'.btnSigninFB")->isVisible());
      EXPECT_TRUE(phone.driver.get("'src.intro'.btnSigninGuest")->isVisible());
    } else if (point == "room") {
      // Signed in as a new guest, merged, uploaded and saved, no question asked on the way.
      EXPECT_FALSE(storyboard().getScene("dialog.confirm"));
      const Session& s = SESSION();
      EXPECT_EQ(s.isLogin, 1);
      EXPECT_TRUE(s.game && s.game->isTutor);
      EXPECT_TRUE(savedFile("_SESSION.es").is_object());
      EXPECT_TRUE(savedFile("_USER.es").is_object());
      server::Database db(server.dataDir() + "/server.sqlite");
      EXPECT_TRUE(db.one("SELECT uid FROM accounts WHERE uid = ?", {static_cast<std::int64_t>(std::stoll(s.uid))}))
          << "the server holds the new guest";
    } else if (point == "gift") {
      EXPECT_EQ(USER().data().coin(), 200 + tutorialReward) << "the gift's offer pays nothing";
    } else if (point == "home-bank") {
      EXPECT_EQ(USER().data().flag.value("firstPlay", 0.0), 1);
      tutorialReward = USER().data().coin() - 200;
    }
  });
  EXPECT_EQ(stop, "");
  if (!stop.empty()) {
    for (std::size_t i = phone.log.size() > 40 ? phone.log.size() - 40 : 0; i < phone.log.size(); ++i)
      std::cerr << phone.log[i] << "\n";
    return out;
  }

  // The idle home after the first run.
  User& user = USER();
  const Json& flag = user.data().flag;
  EXPECT_EQ(flag.value("firstPlay", 0.0), 1);
  EXPECT_EQ(flag.value("tutorBank", 0.0), 1);
  EXPECT_EQ(flag.value("tutorNewsLevelup", 0.0), 1);
  EXPECT_EQ(flag.value("tutorItem", 0.0), 0) << "no item step";
  EXPECT_EQ(user.data().attrs.get("series"), Json::array()) << "no collection news";
  EXPECT_GT(tutorialReward, 0);
  EXPECT_EQ(user.data().coin(), 200 + tutorialReward + 30) << "the bank paid its full limit";
  std::shared_ptr<StatusBar> bar = findStatusBar();
  EXPECT_TRUE(bar && bar->isVisible());
  if (bar) {
    EXPECT_EQ(bar->groupCoin->text->text(), numberToText(user.data().coin()));
  }
  EXPECT_EQ(storyboard().getScene("src.home") ? dynamic_cast<HomeScene*>(storyboard().getScene("src.home").get())
                                                   ->layout->tile.size()
                                              : 0u,
            5u);
  const JobRef bank = worker().getJob("bank");
  EXPECT_TRUE(bank && bank->status == "running" && bank->amount == 0 && bank->limit == 30);
  // The device's record is the server's.
  phone.stepUntil([] { return !recordChannel(USER()).isBusy(); }, 600);
  server::Database db(server.dataDir() + "/server.sqlite");
  const auto row = db.one("SELECT userdata FROM accounts WHERE uid = ?", {static_cast<std::int64_t>(std::stoll(SESSION().uid))});
  EXPECT_TRUE(row && row->at(0));
  if (row && row->at(0)) {
    // Each copy sent takes the device's next record number, so only that number differs.
    Json held = Json::parse(*row->at(0)), saved = savedFile("_USER.es");
    EXPECT_GT(held.value("saveNo", 0.0), saved.value("saveNo", 0.0));
    held.erase("saveNo");
    saved.erase("saveNo");
    EXPECT_EQ(held, saved);
  }
  out.runLog = phone.runLog;

  // A second start on the same phone goes home directly.
  started.reset();
  NewcomerPhone again(server, folder.path());
  EXPECT_TRUE(again.reachMain("src.home"));
  again.advance(2000);
  for (const char* scene : {"src.intro", "src.room", "dialog.tutor"})
    EXPECT_FALSE(std::any_of(again.runLog.begin(), again.runLog.end(),
                             [scene](const std::string& l) { return l.find(scene) != std::string::npos; }))
        << scene;
  return out;
}

TEST(NewcomerE2E, FirstRunFromLoadingToTheIdleHomeTwiceAlike) {
  const FirstRun first = play(true);
  ASSERT_FALSE(HasFailure());
  EXPECT_FALSE(first.runLog.empty());
  // The stage and results tutorials take their taps where their scripts are registered.
  const auto saw = [&first](const char* point) {
    return std::find(first.seen.begin(), first.seen.end(), point) != first.seen.end();
  };
  EXPECT_EQ(saw("tutor-3"), hasModule("src.ext.tutor.tutor_pve"));
  EXPECT_EQ(saw("fin-tutor"), hasModule("src.ext.tutor.tutor_fin"));
  const FirstRun second = play(false);
  EXPECT_EQ(first.seen, second.seen);
  EXPECT_EQ(first.runLog, second.runLog);
}

}  // namespace
}  // namespace morvane::testing
