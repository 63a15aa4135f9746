// A client runtime wired to the local game server on loopback: a fresh engine with the
// configuration (its url bases pointed at the server), fresh file roots, the `_HTTP` slot and
// `_SERVER` loaded, and a bounded way to step frames until answers arrive.
#pragma once

#include <functional>
#include <string>

#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/_SERVER.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace morvane::testing {

// Server options where one second of the self-check endpoint's `delay` lasts `ms`.
inline server::ServerOptions delaySecond(int ms) {
  server::ServerOptions o;
  o.delaySecondMs = ms;
  return o;
}

struct HttpRig {
  // The server outlives the engine: the client's kept-alive connections close first, so the server
  // stops at once instead of waiting for them.
  test::LocalServerFixture server;
  Runtime rt;
  TempRoots roots;

  explicit HttpRig(server::ServerOptions options = {}, bool debug = true, double speed = 1)
      : server(std::move(options)), rt(debug, speed) {
    AppUrls& url = APP().url;
    url.api = server.apiBase();
    url.test = url.api + "_test/";
    url.log = url.api + "log/";
    loadHttp();
    loadServer();
  }

  // The self-check endpoint, with an optional query.
  std::string selfTest(const std::string& query = "") const {
    return APP().url.test + "test_http.php" + (query.empty() ? "" : "?" + query);
  }

  // With `settleHttp`, each frame first waits (in real time, up to the request time-out) for the
  // transfers in flight, so a loaded machine cannot let a request's virtual time-out pass while the
  // server thread is still answering. Tests of time-outs leave it off.
  bool settleHttp = false;
  void step(double frameMs = eng::kFrameMs) {
    if (settleHttp)
      if (auto* http = rt.engine.findService<eng::net::Http>()) http->settle(APP().expire.http);
    rt.engine.step(frameMs);
  }

  // Steps frames until `done` holds, at most `limit` of them; whether it came to hold.
  bool stepUntil(const std::function<bool()>& done, int limit = 900) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }
};

}  // namespace morvane::testing
