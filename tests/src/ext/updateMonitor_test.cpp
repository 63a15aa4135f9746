/*
 * Runs the update monitor against a local server that hands out a signed Lua package. download()
 * fills downloadData and raises shouldUpdate, update() checks, stores and runs the text and moves
 * it to runningData, and init() does the same from the stored file. The tests judge by three
 * traces: the lines in the rig's log, the file update.es and the two data records. A Rig has to
 * exist before the monitor is used, because it starts the server and installs the key.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "lib/fileSystem.hpp"
#include "src/ext/updateMonitor.hpp"
#include "tests/harness/http_rig.hpp"

namespace {

using morvane::Json;
using morvane::UpdateMonitor;
using morvane::server::Fault;
using morvane::server::UpdateTamper;
using morvane::testing::HttpRig;

// Counted as whole log lines, so both texts must match the monitor's output to the character.
const char* const kSuccess = "[updateMonitor] update...success";
const char* const kSyntax = "下載更新語法錯誤 _M:exec()";

// Lua keeps no key order: records compare without it.
nlohmann::json unordered(const Json& v) { return nlohmann::json::parse(v.dump()); }

// The rig with the development key installed, serving `package` (the game's sample when empty).
struct Rig : HttpRig {
  // The order matters: options() writes the package file before the base is built, the base starts
  // the server that reads it, and only then does this body delete it.
  explicit Rig(const std::string& package = "") : HttpRig(options(package)) {
    if (!package.empty()) std::filesystem::remove(packagePath());  // the server has read it
    morvane::APP().updatePublicKey = morvane::readSettings()["updatePublicKey"].get<std::string>();
  }

  // The process id keeps test processes running side by side from overwriting each other's
  // package.
  static std::string packagePath() {
    return (std::filesystem::temp_directory_path() / ("update_" + std::to_string(::getpid()) + ".lua")).string();
  }
  // Static because it runs while the base class is still to be constructed, when no member may be
  // used.
  static morvane::server::ServerOptions options(const std::string& package) {
    morvane::server::ServerOptions o;
    if (!package.empty()) {
      o.updatePackagePath = packagePath();
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the server opens the file.
      std::ofstream(o.updatePackagePath) << package;
    }
    return o;
  }

  void downloadToEnd(UpdateMonitor& m) {
    m.download();
    EXPECT_TRUE(stepUntil([&] { return !m.isDownloading; }));
  }
  int logged(const std::string& line) const { return static_cast<int>(std::count(rt.log.begin(), rt.log.end(), line)); }
  bool stored() const { return morvane::FILE().exists("update.es", "doc"); }
};

TEST(UpdateMonitor, SampleRunsOnceThenTheNextDownloadAsksWithItsETagAndGets304) {
  Rig rig;
  UpdateMonitor m;
  m.init();  // nothing stored: nothing runs
  EXPECT_FALSE(m.runningData.etag);
  EXPECT_EQ(rig.logged(kSuccess), 0);

  rig.downloadToEnd(m);
  EXPECT_EQ(rig.server.switches().lastUpdateIfNoneMatch(), std::nullopt);
  ASSERT_TRUE(m.shouldUpdate);
  m.update();
  ASSERT_TRUE(m.runningData.content);
  // The ETag moves over only with a package that loaded; the next download sends the running one,
  // not the downloaded one.
  EXPECT_EQ(m.runningData.etag, m.downloadData.etag);
  EXPECT_EQ(rig.logged(kSuccess), 1);
  EXPECT_TRUE(rig.stored());

  // The sample: its version, data version and a product in the catalogue's widget form.
  const Json& pack = m.runningData.content->json();
  EXPECT_EQ(pack["version"], "201803240000");
  EXPECT_EQ(pack["dversion"], 1);
  const Json product = pack["update"]["zh_tw"]["translate"]["_IAP"]["product"]["gem_pack_1"];
  std::ifstream in(std::string(MORVANE_RES_DIR) + "/language/zh_tw/str.json");
  const Json catalogue = Json::parse(in)["_IAP"];
  const Json& styles = catalogue["style"];
  const Json& sample = catalogue["product"].begin().value();
  // Every catalogue key must be present, and the equal size below rules out extra ones, so
  // together they demand the same set of keys.
  for (const auto& [key, value] : sample.items()) EXPECT_TRUE(product.contains(key)) << key;
  EXPECT_EQ(product.size(), sample.size());
  EXPECT_EQ(product["name"], "測試寶石 x7");
  EXPECT_EQ(product["rs"], "gem=8");
  EXPECT_EQ(unordered(product["ios"]), unordered(Json{{"sku", "morvane.ios.gem_pack_1"}, {"price", "60"}}));
  EXPECT_EQ(unordered(product["android"]), unordered(Json{{"sku", "gem_pack_1"}, {"price", "59"}}));
  EXPECT_EQ(product["limit"], 0);
  Json names = Json::array();
  for (const Json& e : product["ui"]) {
    // A size of 1 along with the `s` read below means each entry only names a style and overrides
    // nothing.
    EXPECT_EQ(e.size(), 1u) << e.dump();
    names.push_back(e["s"]);
  }
  EXPECT_EQ(names, Json::parse(R"(["bg_gem", "container_1", "name", "price_bg", "price_txt"])"));
  ASSERT_EQ(product["icon"].size(), 1u);
  const Json& group = product["icon"][0];
  EXPECT_EQ(group["t"], "_GROUP");
  EXPECT_EQ(group["y"], 0);
  ASSERT_EQ(group["1"].size(), 3u);
  EXPECT_EQ(unordered(group["1"][0]), unordered(Json{{"t", "_IMG"}, {"texture", "img/item/gem_2.png"}, {"scale", 0.27}}));
  EXPECT_EQ(group["1"][1], (Json{{"s", "glow"}}));
  EXPECT_EQ(group["1"][2]["s"], "emitter");
  EXPECT_EQ(group["1"][2]["particle"], "gemFlare");
  // Every style named exists, and no key outside the catalogue's description form is used.
  std::function<void(const Json&)> check = [&](const Json& d) {
    // Walks arrays and the values of objects to any depth, so parts nested inside a group are
    // checked too.
    if (d.is_array()) {
      for (const Json& e : d) check(e);
    } else if (d.is_object()) {
      if (d.contains("s")) {
        EXPECT_TRUE(styles.contains(d["s"].get<std::string>())) << d.dump();
      }
      for (const char* bad : {"style", "path", "children"}) EXPECT_FALSE(d.contains(bad)) << d.dump();
      for (const auto& [key, value] : d.items()) check(value);
    }
  };
  check(product["ui"]);
  check(product["icon"]);
  EXPECT_TRUE(m.runningData.content->hasFunction("exec"));

  // Nothing new: the ETag goes with the request, the 304 leaves nothing to run.
  const std::string etag = *m.runningData.etag;
  rig.downloadToEnd(m);
  EXPECT_EQ(rig.server.switches().lastUpdateIfNoneMatch(), etag);
  EXPECT_FALSE(m.shouldUpdate);
  m.update();
  // Still 1: update() after a 304 must not run the same package a second time.
  EXPECT_EQ(rig.logged(kSuccess), 1);
  EXPECT_EQ(m.runningData.etag, etag);

  // A stored ETag that could split header lines is not sent.
  m.runningData.etag = etag + "\r\nX-Extra: 1";
  rig.downloadToEnd(m);
  // The server had last recorded the plain ETag, so its absence now shows that a new request did
  // go out, without the header.
  EXPECT_EQ(rig.server.switches().lastUpdateIfNoneMatch(), std::nullopt);
}

TEST(UpdateMonitor, FailedOrIncompleteAnswersKeepNothing) {
  for (const Fault& fault : {Fault{.kind = Fault::Kind::Body, .body = "return {}"},  // 200 without ETag
                             Fault{.kind = Fault::Kind::Status500}}) {
    Rig rig;
    rig.server.switches().setFault("update/update_data", fault);
    UpdateMonitor m;
    rig.downloadToEnd(m);
    EXPECT_FALSE(m.shouldUpdate);
    EXPECT_FALSE(m.downloadData.etag);
    EXPECT_FALSE(m.downloadData.response);
    // Called although nothing was accepted: update() must then leave both the file and runningData
    // untouched.
    m.update();
    EXPECT_FALSE(rig.stored());
    EXPECT_FALSE(m.runningData.etag);
  }
}

TEST(UpdateMonitor, DownloadDuringADownloadDoesNothing) {
  Rig rig;
  UpdateMonitor m;
  m.download();
  // Comes while the first is still in flight; the server must count one request, and that one must
  // still finish normally.
  m.download();
  EXPECT_TRUE(rig.stepUntil([&] { return !m.isDownloading; }));
  EXPECT_EQ(rig.server.switches().updateRequests(), 1);
  EXPECT_TRUE(m.shouldUpdate);
}

TEST(UpdateMonitor, PackageWithoutExecBecomesTheRunningOne) {
  Rig rig("print('loaded') return { version = 'x' }");
  UpdateMonitor m;
  rig.downloadToEnd(m);
  m.update();
  ASSERT_TRUE(m.runningData.content);
  EXPECT_EQ(m.runningData.content->json(), (Json{{"version", "x"}}));
  // Loading the text runs its top level, so the print appears once even though there is no exec to
  // call.
  EXPECT_EQ(rig.logged("loaded"), 1);
  EXPECT_TRUE(rig.stored());
}

TEST(UpdateMonitor, SyntaxErrorIsStoredLoggedAndTriedAgainAtTheNextInit) {
  Rig rig("return { version = ");
  UpdateMonitor m;
  rig.downloadToEnd(m);
  m.update();
  EXPECT_EQ(rig.logged(kSyntax), 1);
  // The signature covers the text whether or not it parses, so the package is stored before
  // loading fails.
  EXPECT_TRUE(rig.stored());
  EXPECT_FALSE(m.runningData.etag);
  EXPECT_FALSE(m.runningData.content);

  UpdateMonitor next;
  next.init();
  // One line from update() and one from this init(), which reads the same broken text from the
  // file.
  EXPECT_EQ(rig.logged(kSyntax), 2);
  EXPECT_FALSE(next.runningData.etag);
}

TEST(UpdateMonitor, ExecErrorIsLoggedAndThePackageStillRuns) {
  // exec tries to write to the monitor it is given, which raises the error.
  Rig rig("local M = {} function M:exec(monitor) monitor.shouldUpdate = false end return M");
  UpdateMonitor m;
  rig.downloadToEnd(m);
  m.update();
  EXPECT_EQ(rig.logged("下載更新執行錯誤 _M:exec()"), 1);
  // The success line is logged in spite of the error, so it tells that the package was taken over,
  // not that exec finished.
  EXPECT_EQ(rig.logged(kSuccess), 1);
  EXPECT_TRUE(m.shouldUpdate);  // the monitor it got was a read-only copy
  EXPECT_TRUE(m.runningData.etag);
}

// A tampered body or signature, and a release build holding the development key or no key.
TEST(UpdateMonitor, UnverifiedTextIsNeitherStoredNorRun) {
  const std::vector<std::pair<const char*, std::function<void(Rig&)>>> cases = {
      {"body changed", [](Rig& r) { r.server.switches().setUpdateTamper(UpdateTamper::Body); }},
      {"signature changed", [](Rig& r) { r.server.switches().setUpdateTamper(UpdateTamper::Signature); }},
      {"release with the development key", [](Rig&) { morvane::APP().test = false; }},
      {"no key", [](Rig&) { morvane::APP().updatePublicKey.reset(); }},
  };
  for (const auto& [what, setUp] : cases) {
    Rig rig;
    // Applied after the Rig is built, since its constructor installs the key that the last case
    // removes.
    setUp(rig);
    UpdateMonitor m;
    rig.downloadToEnd(m);
    // The download accepts the text in all four cases; the refusal belongs to update(), so without
    // this check the test could pass with nothing to refuse.
    ASSERT_TRUE(m.shouldUpdate) << what;
    m.update();
    EXPECT_FALSE(rig.stored()) << what;
    EXPECT_FALSE(m.runningData.etag) << what;
    EXPECT_EQ(rig.logged("changed"), 0) << what;
    EXPECT_EQ(rig.logged(kSuccess), 0) << what;
  }
}

TEST(UpdateMonitor, InitRunsTheStoredTextOnlyWhileItsSignatureHolds) {
  Rig rig;
  {
    // This monitor ends with the block, so the next one can know the package only from the file.
    UpdateMonitor m;
    rig.downloadToEnd(m);
    m.update();
  }
  UpdateMonitor again;
  again.init();
  EXPECT_TRUE(again.runningData.etag);
  // One run from update() and one from init().
  EXPECT_EQ(rig.logged(kSuccess), 2);

  // Edited on disk: the text no longer matches its signature.
  const morvane::FILE files;
  Json saved = files.loadData("update.es", nullptr, "doc", true, true);
  ASSERT_TRUE(saved.is_object());
  // Only the text is replaced; the signature saved beside it still belongs to the old one.
  saved["response"] = "print('edited') return {}";
  files.saveData("update.es", saved, "doc", true, true);
  UpdateMonitor edited;
  edited.init();
  EXPECT_FALSE(edited.runningData.etag);
  EXPECT_EQ(rig.logged("edited"), 0);
  // Unchanged at 2: neither the edited text nor the earlier package ran.
  EXPECT_EQ(rig.logged(kSuccess), 2);
}

}  // namespace
