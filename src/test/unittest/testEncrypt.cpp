// "src.test.unittest.testEncrypt": the saved-file cipher, an encrypted request round trip through
// the self-check endpoint, and saved-data files with their backups.
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cipher.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Runs the cipher three ways: directly on text, through a request whose payload travels encrypted,
// and through files saved with and without enciphering. Each path compares what comes back with
// what went in. The random texts feed both the direct and the file check. The request check uses
// the shared slot one request at a time, and the file check reuses one file name and its backup,
// so its fixed cases start by clearing both.
const std::string kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&/()=";
const std::string kPunctuation = "<{~`=!@#$%^&*()_+}>";

// A text of a length drawn from [minLength, maxLength], each character drawn from the alphabet.
std::string randomText(int minLength, int maxLength) {
  // With a minimum of 0 the draw can be 0; the loop then does not run and the result is the empty
  // text.
  const auto n = dice(minLength, maxLength);
  std::string s;
  s.reserve(static_cast<std::size_t>(n));
  // The alphabet has 71 characters (10 digits, 52 letters, 9 signs), so 70 is its last index.
  // Adding or removing a character means changing this bound too.
  for (std::int64_t i = 0; i < n; ++i) s += kAlphabet[static_cast<std::size_t>(dice(0, 70))];
  return s;
}

// The decoded result is optional, and an absent one is unequal to every text, so a failed decode
// cannot pass for the empty text.
bool roundTrips(const std::string& text) { return opensslDecode(opensslEncode(std::string_view(text))) == text; }

void test_encode_decode(SelfTestModule&) {
  // An empty optional is no input at all and has to give no result, whereas the empty text below
  // is real input that has to survive the round trip.
  assert_(!opensslEncode(std::optional<std::string_view>()), "encoding nothing gives nothing");
  assert_(opensslDecode(opensslEncode(0.0)) == "0", "the number 0 comes back as the text 0");
  assert_(roundTrips(""), "the empty text");
  for (int i = 0; i < 10; ++i) assert_(roundTrips(randomText(0, 2000)), "a random text of up to 2000");
  for (int i = 0; i < 10; ++i) assert_(roundTrips(randomText(1000, 10000)), "a random text of 1000 to 10000");
  Json list = Json::array();
  for (int n = 1; n <= 10; ++n) {
    list.push_back(n);
    const auto back = opensslDecode(opensslEncode(std::string_view(list.dump())));
    // Parsing runs with exceptions off: bad text gives a value that is not an array, so the
    // assertion reports it. For n = 3 the text is [1,2,3] and a size of 3 is expected.
    const Json decoded = back ? Json::parse(*back, nullptr, false) : Json();
    assert_(decoded.is_array() && decoded.size() == static_cast<std::size_t>(n), "a JSON list of " + std::to_string(n));
  }
  TEST_SUCCESS();
}

// One encrypted GET with the payload; the reply's envelope (present even when it counts as an error).
Json sendEncrypted(const std::optional<Json>& payload) {
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.test + "test_http.php", .data = payload, .json = true, .encrypt = true});
  WAIT(slot);
  // The slot's event belongs to this request only once WAIT has returned. A reply without JSON
  // becomes null here.
  return slot.event.json ? *slot.event.json : Json();
}

void test_ssl_http(SelfTestModule&) {
  assert_(sendEncrypted(std::nullopt).value("code", Json()) == 1, "no payload: code 1");
  for (const Json& p : {Json(1), Json(-1), Json(0), Json(1e21), Json(""), Json("okok"), Json(kPunctuation)})
    assert_(sendEncrypted(p).value("code", Json()) == 0, "a payload that is not a record: " + p.dump());
  assert_(sendEncrypted(Json::object()).value("data", Json()).is_object(), "an empty record");
  const Json ab = sendEncrypted(Json{{"a", 1}, {"b", 2}}).value("data", Json());
  assert_(ab.is_object() && ab.value("a", Json()) == 1 && ab.value("b", Json()) == 2, "a = 1 and b = 2");
  // The fallback is null, which is unequal to the empty text, so a field dropped on the way fails
  // this check.
  assert_(sendEncrypted(Json{{"a", ""}}).value("data", Json()).value("a", Json()) == "", "a = the empty text");
  // A field that holds nothing comes back without a value.
  assert_(sendEncrypted(Json{{"a", nullptr}}).value("data", Json::object()).value("a", Json()).is_null(), "a = nothing");
  // Zero, a negative, a number beyond the 64-bit integers, punctuation and non-ASCII text each
  // make the trip inside a record.
  for (const Json& a : {Json(0), Json(1), Json(-1), Json(1e21), Json(kPunctuation), Json("測試")}) {
    const Json echoed = sendEncrypted(Json{{"a", a}}).value("data", Json()).value("a", Json());
    assert_(echoed == a, "a = " + a.dump() + " came back as " + echoed.dump());
  }
  TEST_SUCCESS();
}

void test_save_load_data(SelfTestModule&) {
  const FILE files = fileLayer();
  const char* name = "_test.es";
  const char* bk = "_test.es.bk";
  // Results are ignored, since either file may be absent.
  auto clear = [&] {
    files.delete_(name, "doc");
    files.delete_(bk, "doc");
  };
  // Reads the text as stored, without the parsing and deciphering of loadData. A missing file
  // reads as empty, which also differs from the plain text, so the "not plain" assertions need the
  // exists checks made before them.
  auto raw = [&](const char* file) { return files.load(file, "doc").value_or(""); };

  clear();
  files.saveData(name, nullptr, "doc", false, false);
  assert_(files.exists(name, "doc") && raw(name) == "null", "nothing saved as null");
  // The stored null counts as data: the load has to return it and not the fallback "default".
  assert_(files.loadData(name, "default", "doc", false, false).is_null(), "nothing loaded back");

  clear();
  // Files hold JSON, so the expected content is abc inside quotes, five characters.
  const std::string abc = Json("abc").dump();
  files.saveData(name, "abc", "doc", false, true);
  assert_(files.exists(name, "doc") && raw(name) == abc, "abc saved plain");
  assert_(files.exists(bk, "doc") && raw(bk) == abc, "the backup holds the same");
  // With the main file gone, only the backup can supply the value in the load below.
  files.delete_(name, "doc");
  assert_(!files.exists(name, "doc"), "the main file deleted");
  assert_(files.loadData(name, nullptr, "doc", false, true) == "abc", "read back from the backup");

  clear();
  files.saveData(name, "def", "doc", true, false);
  assert_(files.exists(name, "doc") && raw(name) != Json("def").dump(), "def saved enciphered");
  assert_(files.loadData(name, nullptr, "doc", true, false) == "def", "def read back");

  clear();
  files.saveData(name, "abc", "doc", true, true);
  assert_(files.exists(name, "doc") && files.exists(bk, "doc"), "file and backup");
  assert_(raw(name) != abc && raw(bk) != abc, "neither is plain");
  files.delete_(name, "doc");
  assert_(files.loadData(name, nullptr, "doc", true, true) == "abc", "read back from the enciphered backup");

  // There is no clear between passes, so each save also has to replace the file and backup of the
  // pass before.
  for (int i = 0; i < 10; ++i) {
    const std::string text = randomText(1000, 4000);
    files.saveData(name, text, "doc", true, true);
    assert_(files.loadData(name, nullptr, "doc", true, true) == text, "a random text saved and read back");
  }
  clear();
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestEncrypt() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testEncrypt");
  m->check("test_encode_decode", test_encode_decode);
  m->check("test_ssl_http", test_ssl_http);
  m->check("test_save_load_data", test_save_load_data);
  return m;
}

}  // namespace morvane::unittest
