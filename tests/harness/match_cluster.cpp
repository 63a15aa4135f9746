/*
 * Runs several game clients in one process, each with an engine of its own, against one local
 * server and one room hub. step() moves them all by the same frame. Calls such as NET() or APP()
 * work on the current engine, so code that touches a client first makes that client's engine
 * current. Commands, HTTP requests and selected room operations land in the client's run log with
 * the frame number, while run(), tap() and the dialog helpers act for one client.
 */
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/real_lobby.hpp"
#include "tests/harness/real_fin.hpp"
#include "tests/harness/real_room.hpp"

#include <optional>

#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/message.hpp"
#include "src/login.hpp"
#include "src/ui/loading.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

namespace {

// The room layer's view of a client's match record: the fields the layer reads and writes.
class RecordView : public NetMatch {
 public:
  // Keeps a reference to the client's pointer, not a copy, so a record put in its place later is
  // the one read and written. The pointer must outlive this view and must not be null when get()
  // or set() runs.
  explicit RecordView(std::shared_ptr<GameRecord>& game) : game_(game) {}

  Json get(std::string_view f) const override {
    const GameRecord& g = *game_;
    // An empty seat becomes JSON null, as do an unset optional and an unknown field name below, so
    // the reader sees an absent value and not an empty object or an error.
    auto seat = [](const std::shared_ptr<PlayerRecord>& p) -> Json {
      return p ? Json{{"uid", p->uid}, {"fbid", p->fbid}, {"name", p->name}, {"avatar", p->avatar}} : Json();
    };
    auto opt = [](const auto& v) -> Json { return v ? Json(*v) : Json(); };
    if (f == "mode") return g.mode;
    if (f == "pa") return seat(g.pa);
    if (f == "pb") return seat(g.pb);
    if (f == "host") return g.host ? Json{{"uid", g.host->uid}, {"name", g.host->name}} : Json();
    if (f == "aa") return answerListToJson(g.aa);
    if (f == "ab") return answerListToJson(g.ab);
    if (f == "au") return answerListToJson(g.au);
    if (f == "giveup") return opt(g.giveup);
    if (f == "noresponse") return opt(g.noresponse);
    if (f == "host_rematch") return opt(g.host_rematch);
    if (f == "pa_rematch") return opt(g.pa_rematch);
    if (f == "pb_rematch") return opt(g.pb_rematch);
    if (f == "banUserList") return Json(g.banUserList);
    return nullptr;
  }

  // Takes fewer fields than get() gives: mode, the seats and the host are read-only here, and a
  // write to them or to an unknown name is dropped.
  void set(std::string_view f, Json v) override {
    GameRecord& g = *game_;
    // A value of the wrong type clears the field, so writing null unsets giveup or a rematch
    // answer. A boolean is not a number and clears a rematch answer as well.
    auto text = [&v]() -> std::optional<std::string> {
      return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
    };
    auto flag = [&v]() -> std::optional<int> { return v.is_number() ? std::optional(v.get<int>()) : std::nullopt; };
    if (f == "aa") g.aa = answerListFromJson(v);
    else if (f == "ab") g.ab = answerListFromJson(v);
    else if (f == "au") g.au = answerListFromJson(v);
    else if (f == "giveup") g.giveup = text();
    else if (f == "noresponse") g.noresponse = text();
    else if (f == "host_rematch") g.host_rematch = flag();
    else if (f == "pa_rematch") g.pa_rematch = flag();
    else if (f == "pb_rematch") g.pb_rematch = flag();
    else if (f == "banUserList" && v.is_object()) {
      // Replaces the whole list, and an entry becomes true only for a JSON true. A value that is
      // not an object leaves the list as it was.
      g.banUserList.clear();
      for (const auto& [who, on] : v.items()) g.banUserList[who] = on.is_boolean() && on.get<bool>();
    }
  }

 private:
  std::shared_ptr<GameRecord>& game_;
};

// The room ops a client writes or sends, for the run log.
bool loggedRoomOp(const std::string& op) {
  return op == "updateProperties" || op == "lock" || op == "unlock" || op == "sendRoomChat" ||
         op == "sendPrivateChat" || op == "createRoom" || op == "joinAndSubscribe" || op == "deleteRoom";
}

}  // namespace

Net& ClusterClient::net() {
  eng::CurrentEngine current(*engine);
  return NET();
}

void ClusterClient::installMatchEngine() {
  eng::CurrentEngine current(*engine);
  data::addGameDataSets(ds);
  data::loadRule();
  matchEngine = morvane::installMatchEngine(ds, game, series);
}

User& ClusterClient::installUser() {
  eng::CurrentEngine current(*engine);
  User& user = loadUser(ds);
  user.load();
  // Set after load(), so the cluster's uid wins over whatever the load brought.
  user.data().attrs.set("uid", uid);
  return user;
}

MatchCluster::MatchCluster(ClusterOptions options) : options_(std::move(options)), server_(options_.server) {
  hub_ = std::make_unique<eng::rooms::Hub>(eng::rooms::CoreOptions{
      .apiKey = "key",
      .secret = "secret",
      .authenticate = [](const std::string& uid, const std::string& did) { return did == "did-" + uid; },
      .clock = [this] { return nowMs_ / 1000; },
      .roomId = [n = std::make_shared<int>(0)] {
        // Numbers rooms from 1 and pads to twelve digits, so the first is room000000000001. The
        // min keeps the subtraction from wrapping round for longer numbers. The count sits behind
        // a shared pointer, so copies of this callback go on with the same sequence.
        const std::string digits = std::to_string(++*n);
        return "room" + std::string(12 - std::min<std::size_t>(12, digits.size()), '0') + digits;
      }});
  hub_->observe([this](const std::string& uid, const std::string& text) {
    // Text that is not JSON parses to a discarded value instead of throwing, and the check below
    // then skips it.
    const Json msg = Json::parse(text, nullptr, false);
    if (!msg.is_object() || !msg.value("op", Json()).is_string()) return;
    const std::string op = msg["op"];
    if (!loggedRoomOp(op)) return;
    for (auto& c : clients_)
      if (c->uid == uid) {
        Json entry{{"frame", frame_}, {"room", op}};
        for (const char* key : {"set", "remove", "properties", "text", "keys"})
          if (msg.contains(key)) entry[key] = msg[key];
        c->runLog.push_back(std::move(entry));
      }
  });
  // The match screens open the real alert and confirmation; the other overlays are stand-ins.
  dialog::registerMessageDialogs();
  // The real re-login scene, where a refused room sign-in goes, with its spinner.
  registerLoadingModule();
  registerReloginScene();
  registerStandInScreens();
}

MatchCluster::~MatchCluster() {
  // Each client ends with its own engine current: its services may reach the engine as they go.
  while (!clients_.empty()) {
    // Taken out of clients_ before it is destroyed, so a room message observed during the teardown
    // finds only whole clients.
    std::unique_ptr<ClusterClient> c = std::move(clients_.back());
    clients_.pop_back();
    eng::CurrentEngine current(*c->engine);
    c.reset();
  }
}

ClusterClient& MatchCluster::add(const std::string& uid) {
  auto owned = std::make_unique<ClusterClient>();
  ClusterClient& c = *owned;
  c.uid = uid;
  // The seed follows the client's place in the cluster, so clients differ from one another but a
  // rerun with the same options gets the same seeds.
  c.engine = std::make_unique<eng::Engine>(eng::EngineOptions{.virtualClock = true, .seed = options_.seed + clients_.size()});
  // The vector holds pointers, so c stays valid when later clients make it grow; the observers
  // below rely on that.
  clients_.push_back(std::move(owned));
  eng::CurrentEngine current(*c.engine);
  c.engine->wall().set(options_.wallClock);
  // Catch the frames the client missed: every client shows one frame clock.
  if (nowMs_ > 0) c.engine->step(nowMs_);

  const Json dev = readSettings();
  AppConfig& app = loadApp(Json{{"test", true}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
  app.speed = 1;
  app.env = "local";
  app.url.api = server_.apiBase();
  app.url.lookup = server_.origin() + "/";
  app.tessel = {"key", "secret"};
  setLogOutput([&c](const std::string& line) { c.log.push_back(line); });
  loadHelperLayer();
  // The client is in clients_ by now, so the - 1 gives its engine's seed again: with base 7 the
  // second client had 7 + 1 above and gets 7 + 2 - 1 here.
  c.engine->rng().seed(options_.seed + clients_.size() - 1);  // the helper layer seeds from the wall clock
  c.roots = std::make_unique<TempRoots>();
  c.driver = std::make_unique<eng::Driver>(*c.engine);

  loadCmd().observer = [&c, this](const std::string& target, const Command& cmd) {
    c.runLog.push_back(Json{{"frame", frame_}, {"cmd", cmd.action()}, {"target", target}});
  };
  loadHttp();
  eng::net::http().observer = [&c, this](const std::string& method, const std::string& url) {
    // Without the server's origin, whose port differs between runs.
    const std::string origin = server_.origin();
    // rfind with start 0 matches at the front alone, so only a leading origin is cut and other
    // addresses are logged whole.
    const std::string path = url.rfind(origin, 0) == 0 ? url.substr(origin.size()) : url;
    c.runLog.push_back(Json{{"frame", frame_}, {"http", method + " " + path}});
  };
  loadStoryboard();
  loadBot();
  Net& net = loadNet();
  net.tessel().client->useHub(hub_.get());
  net.tessel().hooks.playerUid = [uid] { return uid; };
  // Has to agree with the hub's authenticate callback: uid u1 signs in with did-u1, and anything
  // else is refused.
  net.tessel().hooks.credential = [uid] { return "did-" + uid; };
  c.game = std::make_shared<GameRecord>();
  c.game->uid = uid;
  declareGlobal("_GAME", c.game);
  c.netMatch = std::make_unique<RecordView>(c.game);
  net.game = [&c] { return c.netMatch.get(); };
  if (options_.realRoom) useRealRoom();
  if (options_.realLobby) useRealLobby();
  if (options_.realFin) useRealFin();
  if (options_.realBox) useRealBox();
  return c;
}

void MatchCluster::step(double ms) {
  for (auto& c : clients_) {
    eng::CurrentEngine current(*c->engine);
    // Waits for requests in flight before virtual time moves, so a slow server thread does not run
    // a request into its time-out.
    if (auto* http = c->engine->findService<eng::net::Http>()) http->settle(APP().expire.http);
  }
  // Time and hub go ahead of the clients: tick() sees the new time, and the clients then step
  // through the same frame in the order they were added.
  nowMs_ += ms;
  ++frame_;
  hub_->tick();
  for (auto& c : clients_) {
    eng::CurrentEngine current(*c->engine);
    c->engine->step(ms);
  }
}

void MatchCluster::advance(double ms, double frameMs) {
  const double target = nowMs_ + ms;
  // Makes whole frames only, and at least one: advance(100, 30) makes four and ends at 120 ms. The
  // small margin keeps a rounding error in the sum from adding a frame.
  do step(frameMs);
  while (nowMs_ + 1e-9 < target);
}

bool MatchCluster::stepUntil(const std::function<bool()>& done, int limit, double frameMs) {
  // The condition is asked before the first step, so one that already holds costs no frame, and
  // once more after the last.
  for (int i = 0; i < limit && !done(); ++i) step(frameMs);
  return done();
}

Json MatchCluster::run(ClusterClient& c, const std::function<Json()>& f, int limit) {
  // Shared with the task, which may outlive this call: after a time-out it can still end in a
  // later frame and write its result.
  auto out = std::make_shared<std::optional<Json>>();
  with(c, [&] { SYNC([out, f] { *out = f(); }, "cluster:run"); });
  stepUntil([&] { return out->has_value(); }, limit);
  // If f has not ended within the limit, the caller gets this error value, not an exception.
  return out->value_or(Json{{"isError", true}, {"error", "cluster_run_timeout"}});
}

bool MatchCluster::tap(ClusterClient& c, const std::string& idPath) {
  return with(c, [&] { return c.driver->tap(idPath); });
}

Json MatchCluster::openDialog(ClusterClient& c, const std::string& name) {
  return with(c, [&] {
    ScenePtr s = storyboard().getScene(name);
    const bool open = s && (s->lifecycle == SceneDef::showing || s->lifecycle == SceneDef::shown);
    // Null stands both for a scene that cannot be found and for one that is neither opening nor
    // open.
    return open ? s->opt.data : Json(nullptr);
  });
}

bool MatchCluster::closeDialog(ClusterClient& c, const std::string& name) {
  const auto state = [&] {
    return with(c, [&] {
      ScenePtr s = storyboard().getScene(name);
      // A scene that cannot be found counts as dead, so the last wait below also accepts one that
      // was removed altogether.
      return s ? s->lifecycle : SceneDef::dead;
    });
  };
  // The dialog may still be opening when this is called, so the tap waits until it is fully shown.
  // A false result means that it did not open, could not be tapped or did not close, with up to
  // 120 frames for each wait.
  if (!stepUntil([&] { return state() == SceneDef::shown; }, 120)) return false;
  // getScene() is not null here: state() has just seen the scene shown, and no frame has run
  // since.
  if (!tap(c, "'" + with(c, [&] { return storyboard().getScene(name)->id(); }) + "'.btnYes")) return false;
  return stepUntil([&] { return state() == SceneDef::dead; }, 120);
}

}  // namespace morvane::testing
