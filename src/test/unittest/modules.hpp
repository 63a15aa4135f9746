// The self-check modules built in this folder, each made fresh by its factory.
#pragma once

#include <memory>
#include <string>

#include "src/test/unittest/selfTest.hpp"

namespace morvane::unittest {

std::shared_ptr<SelfTestModule> makeTestVantleEx();
std::shared_ptr<SelfTestModule> makeTestFileSystem();
std::shared_ptr<SelfTestModule> makeTestI18n();
std::shared_ptr<SelfTestModule> makeTestCowork();
std::shared_ptr<SelfTestModule> makeTestHttp();
std::shared_ptr<SelfTestModule> makeTestEncrypt();
std::shared_ptr<SelfTestModule> makeTestData();
std::shared_ptr<SelfTestModule> makeTestDS();
std::shared_ptr<SelfTestModule> makeTestImg();
std::shared_ptr<SelfTestModule> makeTestFacebook();
std::shared_ptr<SelfTestModule> makeTestMemory();
std::shared_ptr<SelfTestModule> makeTestStoryBoard();
std::shared_ptr<SelfTestModule> makeTestDialog();
std::shared_ptr<SelfTestModule> makeTestDialog2();
std::shared_ptr<SelfTestModule> makeTestAvatar();
std::shared_ptr<SelfTestModule> makeTestUI();
std::shared_ptr<SelfTestModule> makeTestScene();
std::shared_ptr<SelfTestModule> makeTestSession();
std::shared_ptr<SelfTestModule> makeTestUser();

// What the checks that open screens load first: the session record, the language "zh_tw", the
// bitmap fonts "title" and `font`, and with `levelupSound` the sound "levelup".
void prepareScreenChecks(const std::string& font, bool levelupSound);

// One round of a memory check: the fixture scene at `path` shown and hidden as a warm-up, then
// again measured; asserts the growth and the listener counts.
void checkFixtureRound(SelfTestModule& m, const std::string& path);

// The widget fixtures and the demonstration scenes "test.unittest.testLayout", "testMotion" and
// "testSlideView".
void registerSelfTestScenes();

}  // namespace morvane::unittest
