// "src.test.unittest.testI18n": `_`, `_F` and `_T` on a translation map given directly.
#include "lib/i18n.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

void useTestLanguage() {
  setLanguage("test", Json{{"測試", "testing"}, {"測試:%s...", "testing:%s..."}, {"_TABLE", {{"a", 1}}}});
}

void test_i18n_1(SelfTestModule&) {
  useTestLanguage();
  assert_(_("測試") == "testing", "_ of a text");
  assert_(_T("_TABLE") == Json{{"a", 1}}, "_T of a table");
  assert_(_F("測試:%s...", "okok") == "testing:okok...", "_F");
  assert_(_("").empty() && _F("").empty(), "an empty text");
  assert_(_T("") == Json::object(), "_T of nothing is an empty record");
  TEST_SUCCESS();
}

void test_i18n_2(SelfTestModule&) {
  useTestLanguage();
  assert_(_("not_found", Json("default")) == "default", "the default text");
  const Json fallback{{"a", 1}, {"b", 2}};
  assert_(_T("not_found", fallback) == fallback, "the default record");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestI18n() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testI18n");
  m->check("test_i18n_1", test_i18n_1);
  m->check("test_i18n_2", test_i18n_2);
  return m;
}

}  // namespace morvane::unittest
