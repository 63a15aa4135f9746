/*
 * Builds a complete client on a virtual clock and drives it frame by frame against the local
 * server. The constructor loads the layers in order: engine and configuration, helper layer, file
 * roots, command and HTTP services, session, then the scenes. After that, control goes through
 * step(), which lets HTTP transfers settle before it moves the engine; stepUntil, advance and run
 * are loops on top of it. Operations that may wait run inside a task, while the caller keeps
 * stepping until their result is there.
 */
#include "tests/harness/stage_client.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/core/device.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_HTTP.hpp"
#include "lib/_NET.hpp"
#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/data/data_sets.hpp"
#include "src/ext/pve/pve.hpp"
#include "src/dialog/message.hpp"
#include "src/login.hpp"
#include "src/ui/loading.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_fin.hpp"
#include "tests/harness/real_room.hpp"

namespace morvane::testing {

namespace {

// Runs a session operation that may wait: in the calling task, or in a task of its own.
std::function<void()> sessionCall(const char* name) {
  // Whether a task is running is decided when the service is called, not when this function is
  // made. Only the pointer `name` is captured, so it must outlive the result; the callers here
  // pass literals.
  return [name] {
    const auto call = [name] { SESSION().call(name); };
    if (inTask()) call();
    else SYNC(call, std::string("stage_client:") + name);
  };
}

}  // namespace

TempFolder::TempFolder() {
  // mkdtemp writes the chosen name over the X's, hence a mutable string rather than a constant.
  std::string dir = (std::filesystem::temp_directory_path() / "morvane-stage-XXXXXX").string();
  if (!::mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
  path_ = dir;
}

TempFolder::~TempFolder() {
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

StageClient::StageClient(test::LocalServerFixture& server, const std::string& folder, StageClientOptions options)
    : server_(server), engine_(std::make_unique<eng::Engine>(eng::EngineOptions{.virtualClock = true, .seed = options.seed})) {
  engine_->wall().set(options.wallClock);
  // Only the cipher key and its IV are taken from the settings; the test flag comes from the
  // options and the URLs from the server.
  const Json dev = readSettings();
  AppConfig& app = loadApp(Json{{"test", options.debug}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
  app.speed = 1;
  app.env = "local";
  app.url.api = server.apiBase();
  app.url.test = app.url.api + "_test/";
  app.url.log = app.url.api + "log/";
  // Without the server's port and the folder's name, which differ between runs.
  setLogOutput([this, folder](const std::string& line) {
    std::string kept = line;
    // Erases each occurrence, searching again after every cut. The empty check keeps the loop
    // finite: an empty string would be found at 0 for ever.
    for (const std::string& part : {server_.origin(), folder})
      for (std::size_t at; !part.empty() && (at = kept.find(part)) != std::string::npos;) kept.erase(at, part.size());
    log.push_back(std::move(kept));
  });
  loadHelperLayer();
  engine_->rng().seed(options.seed);  // the helper layer seeds from the wall clock
  log.clear();

  for (const char* sub : {"/documents", "/temporary"}) std::filesystem::create_directories(folder + sub);
  eng::io::setRoots({folder + "/documents", MORVANE_RES_DIR, folder + "/temporary"});
  eng::device().setDeviceId("device-a");
  driver_ = std::make_unique<eng::Driver>(*engine_);

  // From here on commands are noted with the frame time; the requests follow through the HTTP
  // observer below.
  loadCmd().observer = [this](const std::string&, const Command& c) {
    runLog.push_back(Json{{"at", now()}, {"cmd", c.action()}});
  };
  loadHttp();
  eng::net::http().observer = [this](const std::string& method, const std::string& url) {
    // Without the server's origin, whose port differs between runs.
    const std::string origin = server_.origin();
    // A URL that does not start with the server's origin is noted whole.
    runLog.push_back(Json{{"at", now()}, {"http", method + " " + (url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url)}});
  };
  loadServer();
  data::addGameDataSets(ds_);
  session_ = &loadSession(ds_);
  loadStoryboard();
  loadBot();
  loadNet();

  // The referee and outcome calls go through sessionCall because they may wait; logEvent is called
  // directly.
  standInSetup().fin = [](match::FinScreen& fin) {
    fin.services.refereeGame = sessionCall("refereeGame");
    fin.services.fin = sessionCall("fin");
    fin.services.logEvent = [] { USER().call("logEvent"); };
  };
  dialog::registerMessageDialogs();  // the real alert and confirmation; the other overlays are stand-ins
  // The real re-login scene, where a refused room sign-in goes, with its spinner.
  registerLoadingModule();
  registerReloginScene();
  registerStandInScreens();
  if (options.realRoom) useRealRoom();
  if (options.realFin) useRealFin();
  pve::registerPveModules();
  registerSceneModule("src.home", [] { return storyboard().newScene<Scene>(); });
}

// Members go in reverse order of declaration, so the driver and the data sets are destroyed before
// the engine. `log` and `runLog` are declared ahead of it and outlast it.
StageClient::~StageClient() = default;

// The account fields are set after load(), so that what it reads cannot replace them. If the login
// does not finish within run()'s limit, the error object is no string and get throws.
std::string StageClient::signIn() {
  Session& s = *session_;
  s.load();
  s.uid = "5";
  s.did = "tester5";
  s.isLogin = 1;
  s.env = "local";
  return run([&] { return Json(s.login().result); }).get<std::string>();
}

// Settling comes before the frame, so an answer that has arrived is there for this step. With no
// HTTP service in the engine, the frame is simply stepped.
void StageClient::step(double ms) {
  if (auto* http = engine_->findService<eng::net::Http>()) http->settle(APP().expire.http);
  engine_->step(ms);
}

void StageClient::openTaipeiMatch() {
  storyboard().gotoScene("home");
  step();
  GameOptions o;
  o.mode = "pve";
  o.stage = "taipei";
  session().match().initGame(o);
  // Merged after initGame, so these three values are laid over the rule of the game just set up.
  game().rule.merge(Json{{"round", 5}, {"time", 10}, {"bet", 100}});
  storyboard().showOverlay("dialog.match");
}

// `done` is tested before each step and once more at the end, so it must bear repeated calls. If
// it holds at the start, no frame is stepped.
bool StageClient::stepUntil(const std::function<bool()>& done, int limit, double frameMs) {
  for (int i = 0; i < limit && !done(); ++i) step(frameMs);
  return done();
}

// Moves in whole frames and may overshoot: advance(100, 30) steps at 0, 30, 60 and 90 and ends at
// 120. The small tolerance avoids an extra frame when rounding leaves the clock just short of the
// end.
void StageClient::advance(double ms, double frameMs) {
  const double end = now() + ms;
  while (now() + 1e-9 < end) step(frameMs);
}

Json StageClient::run(const std::function<Json()>& f, int limit) {
  // The result is shared with the task, which may still be running after a timeout. What `f`
  // captures by reference has no such protection. The optional also lets a null Json count as
  // finished.
  auto out = std::make_shared<std::optional<Json>>();
  SYNC([out, f] { *out = f(); }, "stage_client:run");
  stepUntil([&] { return out->has_value(); }, limit);
  return out->value_or(Json{{"isError", true}, {"error", "stage_client_run_timeout"}});
}

// Turns "src.home" into "home"; gives an empty string when there is no main scene.
std::string StageClient::current() {
  const auto main = storyboard().getScene("#main");
  const std::string id = main ? main->id() : "";
  return id.rfind("src.", 0) == 0 ? id.substr(4) : id;
}

bool StageClient::tapOption(const std::string& text) { return tapRoomOption(*driver_, text); }

}  // namespace morvane::testing
