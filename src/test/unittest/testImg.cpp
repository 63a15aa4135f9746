// "src.test.unittest.testImg": images and dynamic holders from every kind of source, made in the
// runner scene, looked at 10 ms later and removed at once. The report box is hidden meanwhile.
#include "lib/cowork.hpp"
#include "lib/ui/_IMG.hpp"
#include "src/test/unittest/all.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

const char* const kLaunch = "img/launch.jpg";

struct Source {
  const char* name;
  ImgSource source;
  bool makes;  // whether an image can be made from it
};

std::vector<Source> sources() {
  return {
      {"not_found", {.path = "not_found"}, false},
      {"path", {.path = kLaunch}, true},
      {"path in res", {.dir = "res", .path = kLaunch}, true},
      {"file", {.file = kLaunch}, true},
      {"file in res", {.dir = "res", .file = kLaunch}, true},
      {"texture", {.texture = ImgTexture(kLaunch)}, true},
      {"sheet coin", {.sheetName = "coin", .idx = 1}, true},
  };
}

eng::Group* scene() { return findRunner().get(); }

// Makes the image in the runner scene, waits, checks it and removes it.
void look(const Source& s, bool dynamic, double waitMs) {
  eng::DisplayPtr made = IMG({.image = s.source, .dynamic = dynamic, .set = {.parent = scene()}});
  WAIT(waitMs);
  const std::string what = std::string(s.name) + (dynamic ? " (dynamic)" : " (static)");
  if (dynamic) {
    auto holder = std::dynamic_pointer_cast<ImgHolder>(made);
    assert_(holder != nullptr, what + ": a holder");
    assert_(bool(holder->img()) == s.makes, what + (s.makes ? ": holds the image" : ": holds no image"));
  } else {
    assert_(bool(made) == s.makes, what + (s.makes ? ": an image" : ": nothing is made"));
    if (made) assert_(!std::dynamic_pointer_cast<ImgHolder>(made), what + ": a plain image, not a holder");
  }
  if (made) made->removeSelf();
}

void test_img_static(SelfTestModule&) {
  for (int round = 0; round < 10; ++round)
    for (const Source& s : sources()) look(s, false, 10);
  TEST_SUCCESS();
}

void test_img_dynamic(SelfTestModule&) {
  auto empty = std::dynamic_pointer_cast<ImgHolder>(IMG({.dynamic = true}));
  assert_(empty && !empty->img(), "a holder without a source holds nothing");
  if (empty) empty->removeSelf();
  for (int round = 0; round < 10; ++round) {
    bool first = round == 0;
    for (const Source& s : sources()) {
      look(s, true, first ? 50 : 10);  // the first dynamic image is given longer
      first = false;
    }
  }
  TEST_SUCCESS();
}

void test_img_opt(SelfTestModule&) {
  for (int round = 0; round < 10; ++round) {
    auto placed = std::dynamic_pointer_cast<ImgHolder>(IMG(
        {.image = {.texture = ImgTexture(kLaunch)}, .dynamic = true,
         .set = {.x = 10, .y = 10, .rotation = 10, .parent = scene()}}));
    WAIT(10);
    assert_(placed && placed->x() == 10 && placed->y() == 10 && placed->rotation() == 10, "placement goes to the holder");
    const eng::DisplayPtr img = placed->img();
    assert_(img && img->x() == 0 && img->y() == 0 && img->rotation() == 0, "the image sits at the holder's origin");
    placed->removeSelf();

    auto looked = std::dynamic_pointer_cast<ImgHolder>(IMG(
        {.image = {.path = kLaunch}, .dynamic = true,
         .set = {.w = 100, .h = 100, .x = 0, .y = 0, .tint = ColorValue{1, 0, 0, 1}, .rotation = 45,
                 .parent = scene()}}));
    WAIT(10);
    assert_(looked && looked->img(), "a holder with its image under the look options");
    looked->removeSelf();
  }
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestImg() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testImg");
  m->isTextBoxVisible = false;
  m->check("test_img_static", test_img_static);
  m->check("test_img_dynamic", test_img_dynamic);
  m->check("test_img_opt", test_img_opt);
  return m;
}

}  // namespace morvane::unittest
