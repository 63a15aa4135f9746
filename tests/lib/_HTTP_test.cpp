/*
 * Drives the one slot that HTTP() returns through requests, downloads, cancels and early failures
 * against the rig's test server. Starting a call marks the slot as waiting and gives control back;
 * the outcome arrives while the test steps the engine. So a test starts a call, steps until a
 * condition holds, and then reads isWaiting, slot.event and what its callbacks noted down. Because
 * the slot is shared state, the tests keep asking whether it is idle again, which is what lets the
 * next call start.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/http_calls.hpp"

namespace {

using morvane::DownloadOptions;
using morvane::HttpEvent;
using morvane::HttpOptions;
using morvane::HttpSlot;
using morvane::Json;
using morvane::testing::HttpRig;
using Fault = morvane::server::Fault;

constexpr const char* kRequestTwice = "http:request()不可同時呼叫多次, 請以 httpRequest() 取代";
constexpr const char* kDownloadTwice = "http:download()不可同時呼叫多次, 請以 httpDownload() 取代";

// Status 0 with isError false and isCancelled true tells a cancel apart from a failed call. Both
// lastNetwork fields must be cleared as well, so that no stale handle is left in the slot.
void expectCancelRecord(const HttpSlot& slot) {
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.phase, "canceled");
  EXPECT_EQ(slot.event.status, 0);
  EXPECT_FALSE(slot.event.isError);
  EXPECT_TRUE(slot.event.isCancelled);
  EXPECT_EQ(slot.lastNetworkHandle, 0u);
  EXPECT_FALSE(slot.lastNetworkOpt);
}

class Slot : public ::testing::Test {
 protected:
  HttpRig rig{morvane::testing::delaySecond(50)};
  // Members are initialised in the order they are declared, so the rig exists before HTTP() is
  // called. Keep it above this line.
  HttpSlot& slot = morvane::HTTP();
};

TEST_F(Slot, ATaskWaitsForTheReplyWhichIsInTheEventBeforeOnCompleteRuns) {
  EXPECT_EQ(slot.event.phase, "init");
  std::vector<std::string> seen;
  Json echoed;
  // This fault is a refusal inside a reply that does arrive, so the test expects isFailed to be
  // true while isError stays false.
  rig.server.switches().setFault("_test/test_http.php", {.kind = Fault::Kind::Code2, .error = "user_not_found"});
  // WAIT suspends its caller, so the body runs as a task under SYNC. It gets as far as "waiting"
  // at once; the other three entries need the engine to step.
  morvane::SYNC([&] {
    const auto started = slot.request({.url = rig.selfTest(),
                                       .data = Json{{"idx", 1}},
                                       .json = true,
                                       .onSuccess = [&](const HttpEvent&) {
                                         // onSuccess runs here although the server answered with
                                         // an error code: it means that a reply came, not that the
                                         // server agreed. The slot is still waiting at this point.
                                         seen.push_back(slot.isWaiting ? "success while waiting" : "?");
                                       },
                                       .onComplete = [&](const HttpEvent& e) {
                                         // By now the slot is idle and already holds the outcome.
                                         // A download orders this the other way round and is still
                                         // waiting in its onComplete.
                                         seen.push_back(!slot.isWaiting && slot.event.isFailed == e.isFailed ? "complete idle" : "?");
                                       }});
    seen.push_back(slot.isWaiting && slot.lastNetworkHandle == started->handle && slot.lastNetworkOpt ? "waiting" : "?");
    morvane::WAIT(slot);
    seen.push_back("resumed");
  });
  ASSERT_TRUE(rig.stepUntil([&] { return seen.size() == 4; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"waiting", "success while waiting", "complete idle", "resumed"}));
  EXPECT_TRUE(slot.event.isFailed);
  EXPECT_FALSE(slot.event.isError);
  EXPECT_EQ(slot.event.error, "user_not_found");
  EXPECT_EQ(slot.lastNetworkHandle, 0u);
  EXPECT_FALSE(slot.lastNetworkOpt);
}

TEST(SlotRules, ASecondCallWhileOneIsPendingIsRefusedInEveryBuild) {
  for (const bool debug : {true, false}) {
    // Each pass builds its own rig, so the refusal is tried once with debug on and once with it
    // off, and has to be the same in both.
    HttpRig rig{morvane::testing::delaySecond(50), debug};
    HttpSlot& slot = morvane::HTTP();
    slot.request({.url = rig.selfTest(), .data = Json{{"delay", 2}}});
    EXPECT_EQ(morvane::testing::errorOf([&] { slot.request({.url = rig.selfTest()}); }), kRequestTwice) << debug;
    // The pending call is a request, yet a download is refused too, with its own text: both kinds
    // share the one waiting state.
    EXPECT_EQ(morvane::testing::errorOf([&] { slot.download({.url = rig.selfTest(), .path = "x"}); }), kDownloadTwice);
    EXPECT_TRUE(slot.isWaiting) << "the refused call leaves the pending one alone";
    ASSERT_TRUE(rig.stepUntil([&] { return !slot.isWaiting; }));
    EXPECT_FALSE(slot.event.isError) << slot.event.error;
  }
}

TEST_F(Slot, CancelStopsThePendingRequestAndResetsTheSlot) {
  for (const bool byHandle : {true, false}) {
    int reported = 0;
    const auto started = slot.request({.url = rig.selfTest(),
                                       .data = Json{{"delay", 4}},
                                       .onComplete = [&](const HttpEvent&) { ++reported; }});
    ASSERT_TRUE(started);
    rig.rt.engine.advance(100);
    // Handle 0 stands for whatever the slot is waiting for, so both passes must end in the same
    // record.
    slot.cancel(byHandle ? started->handle : 0);
    expectCancelRecord(slot);
    // These steps give a late reply the chance to show up. The count of 0 pending calls then
    // proves that the request was dropped from the network layer and not just kept from reporting.
    for (int i = 0; i < 30; ++i) rig.rt.engine.step();
    EXPECT_EQ(reported, 0) << "a cancelled request never reports";
    EXPECT_EQ(eng::net::http().pending(), 0u);
  }
}

TEST_F(Slot, CallsThatEndBeforeTheNetworkLeaveTheSlotIdle) {
  // A url of blanks counts as empty. The call throws, and still leaves an error code in the event
  // for code that reads the slot.
  EXPECT_EQ(morvane::testing::errorOf([&] { slot.request({.url = "   "}); }), "[http] url為空字串");
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.error, "url_is_nil");

  eng::net::setConnection({.isConnected = false});
  // Being offline is an ordinary outcome: no exception, an empty return value and the reason in
  // the event.
  EXPECT_FALSE(slot.request({.url = "http://game.example/x"}));
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.error, "no_internet_connection_with_wifi");

  // The connection is still off here, but the blank url is what gets reported.
  EXPECT_EQ(morvane::testing::errorOf([&] { slot.download({.url = " ", .path = "coin.png"}); }),
            "[http] url 或 path 或 dir 為空字串");
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.error, "url_or_path_or_dir_is_nil");
}

TEST_F(Slot, FoundationEveryEarlyDownloadFailureLeavesTheSlotIdle) {
  const std::string url = rig.selfTest("download=1");
  // "url" is a directory name that getDir() knows, so nothing is thrown, but a download cannot be
  // stored there. An unknown name such as "home", further down, throws instead.
  EXPECT_NO_THROW(slot.download({.url = url, .path = "coin.png", .dir = "url"}));
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.error, "invalid_path");
  slot.download({.url = url, .path = "../coin.png"});
  EXPECT_FALSE(slot.isWaiting);
  EXPECT_EQ(slot.event.error, "invalid_path");
  EXPECT_EQ(morvane::testing::errorOf([&] { slot.download({.url = url, .path = "coin.png", .dir = "home"}); }),
            "getDir()參數必須為\"doc\"或\"res\"或\"tmp\"或\"url\"或\"nil\"");
  EXPECT_FALSE(slot.isWaiting);
  // The exception of onBefore passes through to the caller. The slot must be idle even so, or the
  // next call would be refused as a second one.
  EXPECT_THROW(slot.download({.url = url, .path = "coin.png", .onBefore = [](DownloadOptions&) {
                                throw std::runtime_error("caller fault");
                              }}),
               std::runtime_error);
  EXPECT_FALSE(slot.isWaiting);

  slot.download({.url = url, .path = "coin.png"});  // and the slot still serves
  ASSERT_TRUE(rig.stepUntil([&] { return !slot.isWaiting; }));
  EXPECT_EQ(slot.event.phase, "ended");
}

TEST_F(Slot, ADownloadLeavesItsEventAndTellsItsStart) {
  std::vector<std::string> seen;
  slot.download({.url = rig.selfTest("download=1"),
                 .path = "coin.png",
                 .onComplete = [&](const HttpEvent& e) {
                   // For a download the event is already filled in when onComplete runs, but
                   // isWaiting drops only afterwards.
                   seen.push_back(slot.isWaiting && slot.event.path == e.path ? "complete while waiting" : "?");
                 },
                 .onDownload = [&](const HttpEvent& start) {
                   seen.push_back(slot.event.handle == start.handle && start.handle != 0 ? "started" : "?");
                 }});
  EXPECT_TRUE(slot.isWaiting);
  ASSERT_TRUE(rig.stepUntil([&] { return !slot.isWaiting; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"started", "complete while waiting"}));
  EXPECT_FALSE(slot.event.isError);
  EXPECT_FALSE(slot.event.cached);
  EXPECT_EQ(slot.event.phase, "ended");
}

TEST_F(Slot, AnOutcomeOfAnEarlierUseLeavesTheCurrentOneAlone) {
  // cancel() does not stop a download; when it ends later it must not end the request that now waits.
  slot.download({.url = rig.selfTest("download=1&delay=2"), .path = "coin.png"});
  slot.cancel();
  slot.request({.url = rig.selfTest(), .data = Json{{"delay", 10}, {"idx", 2}}, .json = true});
  // Two calls are out at first. The download has the shorter delay, 2 against 10, so a count of 1
  // marks the moment when it has ended and the request has not. An event still in phase "init"
  // shows that the old outcome was not written over the new call.
  ASSERT_TRUE(rig.stepUntil([&] { return eng::net::http().pending() == 1; }));
  EXPECT_TRUE(slot.isWaiting);
  EXPECT_EQ(slot.event.phase, "init");
  ASSERT_TRUE(rig.stepUntil([&] { return !slot.isWaiting; }));
  // The index was sent as the number 2 and comes back as text.
  EXPECT_EQ((*slot.event.json)["data"]["idx"], "2");
}

TEST_F(Slot, ACallbackThatThrowsStillLeavesTheSlotIdle) {
  // The exception ends up in the engine's count of unhandled errors, and the reply stays in the
  // event with status 200.
  slot.request({.url = rig.selfTest(), .onSuccess = [](const HttpEvent&) { throw std::runtime_error("caller fault"); }});
  ASSERT_TRUE(rig.stepUntil([&] { return !slot.isWaiting; }, 300)) << "a task waiting on the slot would hang";
  EXPECT_EQ(rig.rt.engine.unhandledErrorCount(), 1u);
  EXPECT_EQ(slot.event.status, 200);
}

}  // namespace
