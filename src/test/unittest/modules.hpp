// The self-check modules built in this folder, each made fresh by its factory.
#pragma once

#include <memory>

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

}  // namespace morvane::unittest
