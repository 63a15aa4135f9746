// "src.test.unittest.testCowork": the task scheduler, timers and the cancelling of a request.
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// The counter is shared, so tasks still pending when an assertion throws keep a valid target. 1000
// tasks adding 10 each must reach exactly 10000.
void test_wait_1(SelfTestModule&) {
  auto counter = std::make_shared<int>(0);
  for (int i = 0; i < 1000; ++i)
    SYNC([counter] {
      for (int k = 0; k < 10; ++k) ++*counter;
    });
  // Nothing has waited since the loop, so no task can have run yet; the cancel cases below rely on
  // this delayed start.
  assert_(*counter == 0, "a started task runs on a later frame");
  WAIT([counter] { return *counter < 10000; });
  assert_(*counter == 10000, "every task counted ten times");
  WAIT(500);
  TEST_SUCCESS();
}

void test_wait_2(SelfTestModule&) {
  auto flags = std::make_shared<std::pair<bool, bool>>(false, false);
  timer::delay(50, [flags](const eng::TimerEvent&) { flags->first = true; });
  timer::delay(200, [flags](const eng::TimerEvent&) { flags->second = true; });
  assert_(!flags->first && !flags->second, "no timer fired at once");
  // 100 ms lies between the two delays, 50 and 200; the further 250 ms make 350, past both.
  WAIT(100);
  assert_(flags->first && !flags->second, "only the 50 ms timer after 100 ms");
  WAIT(250);
  assert_(flags->first && flags->second, "both timers after 350 ms");
  TEST_SUCCESS();
}

// Tasks that cancel themselves hold a weak reference to their own record, so none outlives its
// case.
// One case of test_cancel: `setUp` starts what it starts with x (starting at 1), the check then
// waits `waitMs`; `expected` is x afterwards (nothing: logged only).
struct CancelCase {
  const char* name;
  std::function<void(std::shared_ptr<int> x)> setUp;
  double waitMs;
  std::optional<int> expected;
};

std::vector<CancelCase> cancelCases() {
  using X = std::shared_ptr<int>;
  return {
      {"1", [](X x) {
         TaskRef t = SYNC([x] { WAIT(10); *x = 2; });
         WAIT(5);
         // Cancelled after 5 of its 10 ms, the task must never reach the write, so x stays 1.
         CANCEL(t);
       }, 20, 1},
      {"2", [](X x) {
         TaskRef t = SYNC([x] { WAIT(10); *x = 2; });
         WAIT(5);
         CANCEL(t);
         CANCEL(t);
       }, 30, 1},
      {"3", [](X x) {
         auto self = std::make_shared<std::weak_ptr<SyncTask>>();
         *self = SYNC([x, self] {
           WAIT(10);
           // Cancelling the running task itself must not return: if the three writes behind it
           // ran, x would end at 4.
           CANCEL(self->lock());
           *x = 2, *x = 3, *x = 4;
         });
       }, 20, 1},
      {"4", [](X x) {
         auto self = std::make_shared<std::weak_ptr<SyncTask>>();
         *self = SYNC([x, self] {
           WAIT(5);
           try {
             // The cancel sits in a try block whose handler takes std::exception; x staying 1
             // shows that the writes behind it are not reached even so.
             CANCEL(self->lock());
             *x = 2, *x = 3, *x = 4;
             throw std::runtime_error("an expression that fails");
           } catch (const std::exception&) {
           }
         });
       }, 10, 1},
      {"5", [](X x) {
         auto self = std::make_shared<std::weak_ptr<SyncTask>>();
         *self = SYNC([x, self] {
           try {
             *x = 2;
             WAIT(5);
             CANCEL(self->lock());
             *x = 3, *x = 4;
           } catch (const std::exception&) {
           }
         });
       }, 10, std::nullopt},
      {"6", [](X x) {
         auto self = std::make_shared<std::weak_ptr<SyncTask>>();
         *self = SYNC([x, self] {
           WAIT(10);
           CANCEL(self->lock());
           CANCEL(self->lock());
           *x = 2;
         });
       }, 20, 1},
      {"7", [](X x) {
         auto self = std::make_shared<std::weak_ptr<SyncTask>>();
         *self = SYNC([x, self] {
           // Merely building a function that could cancel must not cancel anything. The check
           // reads x after 5 ms, within the task's own 10 ms wait, and only logs it.
           auto unused = [self] { CANCEL(self->lock()); };
           (void)unused;
           WAIT(10);
           *x = 2, *x = 3;
         });
       }, 5, std::nullopt},
      {"8", [](X x) {
         TaskRef outer = SYNC([x] {
           WAIT(10);
           SYNC([x] { WAIT(10); *x = 3; });
           *x = 2;
         });
         // setUp has not waited, so the outer task is cancelled before its first line and the
         // nested task is never started.
         CANCEL(outer);
       }, 30, 1},
      {"9", [](X x) {
         auto inner = std::make_shared<TaskRef>();
         TaskRef outer = SYNC([x, inner] {
           *inner = SYNC([x] { WAIT(10); *x = 3; });
           WAIT(10);
           *x = 2;
         });
         CANCEL(outer);
         // The outer task never ran, so this holder is still an empty TaskRef, which CANCEL has to
         // accept.
         CANCEL(*inner);
       }, 50, 1},
      {"10", [](X x) {
         auto inner = std::make_shared<TaskRef>();
         TaskRef outer = SYNC([x, inner] {
           *inner = SYNC([x] { WAIT(50); *x = 3; });
           WAIT(20);
           *x = 2;
         });
         // Unlike case 9, the outer task gets time to start the inner one, so both are cancelled
         // in the middle of their waits of 20 and 50 ms, then once more.
         WAIT(10);
         CANCEL(outer);
         CANCEL(*inner);
         CANCEL(outer);
         CANCEL(*inner);
       }, 100, 1},
      {"11", [](X x) {
         auto outer = std::make_shared<std::weak_ptr<SyncTask>>();
         *outer = SYNC([x, outer] {
           auto inner = std::make_shared<std::weak_ptr<SyncTask>>();
           *inner = SYNC([x, outer, inner] {
             // Both holders are filled by now, since a started task runs on a later frame than the
             // SYNC that returned it. The inner task stops the outer in its 20 ms wait, then
             // itself, so neither 2 nor 3 is written.
             CANCEL(outer->lock());
             CANCEL(inner->lock());
             WAIT(50);
             *x = 3;
           });
           WAIT(20);
           *x = 2;
         });
       }, 100, 1},
  };
}

void test_cancel(SelfTestModule&) {
  for (const CancelCase& c : cancelCases()) {
    auto x = std::make_shared<int>(1);
    c.setUp(x);
    // Apart from case 7 the wait outlasts the tasks' own waits, so a task that survived its cancel
    // would have changed x by now.
    WAIT(c.waitMs);
    if (c.expected)
      assert_(*x == *c.expected, std::string("test_cancel case ") + c.name + ": x is " + std::to_string(*x));
    else
      logText(std::string("test_cancel case ") + c.name + ": x " + std::to_string(*x));
  }
  TEST_SUCCESS();
}

// A slow answer of the self-check endpoint cancelled before it arrives.
void test_cowork_cancel_http(SelfTestModule&) {
  // Held by reference, so the event read at the end is the slot's own, as the cancel left it.
  HttpSlot& slot = HTTP();
  const auto started = slot.request({.url = APP().url.test + "test_http.php", .data = Json{{"delay", 5}}});
  assert_(started.has_value(), "the request started");
  WAIT(50);
  slot.cancel(started->handle);
  WAIT(50);
  assert_(slot.event.status == 0, "status 0 after the cancel");
  assert_(slot.event.phase == "canceled", "phase canceled");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestCowork() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testCowork");
  m->check("test_wait_1", test_wait_1);
  m->check("test_wait_2", test_wait_2);
  m->check("test_cancel", test_cancel);
  m->check("test_cowork_cancel_http", test_cowork_cancel_http);
  return m;
}

}  // namespace morvane::unittest
