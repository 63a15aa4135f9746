// "src.test.unittest.testFacebook": the social client against the network: the test person's
// profile picture fetched and then served from the cache, an id without a picture failing, and the
// sign-in with its profile and the friend list, fetched and then cached.
#include <memory>

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// The chain of picture calls: each starts from the completion of the one before. It ends at the
// third completion, or at a completion whose assertion failed (the failure is counted and the
// chain goes no further), so the check's wait cannot outlive it.
struct PictureChain {
  bool ended = false;
};

template <class Body>
HttpCallback chainStep(const std::shared_ptr<PictureChain>& chain, Body body) {
  return [chain, body](const HttpEvent& e) {
    try {
      body(e);
    } catch (...) {
      chain->ended = true;
      throw;
    }
  };
}

void test_get_pic(SelfTestModule&) {
  Facebook& fb = FACEBOOK();
  const std::string person = APP().fbid_1;  // the test person, whose picture exists
  const PicPathInfo info = fb.getPicPathInfo(person);
  assert_(info.path.has_value(), "the test person's id is usable: " + person);
  const std::string path = *info.path;
  const std::string dir = info.dir;
  const FILE files = fileLayer();
  files.delete_(path, dir);
  assert_(!files.exists(path, dir), "no cached picture before the check");

  auto chain = std::make_shared<PictureChain>();
  const PictureOptions unknown{.onComplete = chainStep(chain, [chain](const HttpEvent& e) {
    chain->ended = true;
    assert_(e.isError, "an id without a picture completes with an error");
    TEST_SUCCESS();
  })};
  const PictureOptions again{.onComplete = chainStep(chain, [&fb, path, dir, unknown](const HttpEvent& e) {
    const FILE layer = fileLayer();
    assert_(!e.isError && e.cached, "the second call is served from the cache");
    assert_(layer.exists(path, dir), "the cached picture is still there");
    layer.delete_(path, dir);
    assert_(!layer.exists(path, dir), "the cached picture deleted");
    fb.getPicture("1", unknown);
  })};
  const PictureOptions first{.onComplete = chainStep(chain, [&fb, person, again](const HttpEvent& e) {
    assert_(!e.isError && !e.cached, "the first call downloads the picture: " + e.error);
    assert_(fileLayer().exists(e.path, e.dir), "a file at the event's path");
    fb.getPicture(person, again);
  })};
  fb.getPicture(person, first);
  WAIT([chain] { return !chain->ended; });
}

void test_login(SelfTestModule&) {
  Facebook& fb = FACEBOOK();
  const FacebookResult signedIn = fb.login();
  assert_(!signedIn.isError, "login: " + signedIn.error);
  assert_(signedIn.data && signedIn.data->is_object(), "login gives the profile");
  for (const char* field : {"id", "name", "token_for_business", "locale", "gender", "timezone"})
    assert_(signedIn.data->contains(field), std::string("the profile's ") + field);
  // The second call is served from the friend-list cache.
  for (const char* which : {"fetched", "cached"}) {
    const FacebookResult friends = fb.getFriendList();
    assert_(!friends.isError, std::string("friend list (") + which + "): " + friends.error);
    assert_(friends.data.has_value(), std::string("friend list (") + which + ") has data");
  }
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestFacebook() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testFacebook");
  m->check("test_get_pic", test_get_pic);
  m->check("test_login", test_login);
  return m;
}

}  // namespace morvane::unittest
