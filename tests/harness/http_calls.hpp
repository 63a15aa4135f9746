// Runs requests to their end for tests: records which callbacks ran, in order, and the event.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/httpEx.hpp"
#include "tests/harness/http_rig.hpp"

namespace morvane::testing {

struct CallRecord {
  std::vector<std::string> order;  // "error", "success", "complete"
  std::optional<HttpEvent> event;  // as onComplete saw it
  bool done() const { return event.has_value(); }
};

// Adds recording callbacks to the options (after any the test set itself).
template <class Options>
Options recorded(Options opt, CallRecord& rec) {
  auto chain = [&rec](HttpCallback inner, const char* name) -> HttpCallback {
    return [&rec, inner = std::move(inner), name](const HttpEvent& e) {
      rec.order.push_back(name);
      if (inner) inner(e);
    };
  };
  opt.onError = chain(std::move(opt.onError), "error");
  opt.onSuccess = chain(std::move(opt.onSuccess), "success");
  opt.onComplete = [&rec, inner = std::move(opt.onComplete)](const HttpEvent& e) {
    rec.order.push_back("complete");
    rec.event = e;
    if (inner) inner(e);
  };
  return opt;
}

// Sends the request, steps until it completes and checks that its outcome callback matched
// `isError` and came before onComplete.
inline HttpEvent requestToEnd(HttpRig& rig, HttpOptions opt, int frameLimit = 900) {
  CallRecord rec;
  httpRequest(recorded(std::move(opt), rec));
  EXPECT_TRUE(rig.stepUntil([&] { return rec.done(); }, frameLimit)) << "no answer";
  if (!rec.event) return {};
  const std::vector<std::string> expected{rec.event->isError ? "error" : "success", "complete"};
  EXPECT_EQ(rec.order, expected);
  return *rec.event;
}

}  // namespace morvane::testing
