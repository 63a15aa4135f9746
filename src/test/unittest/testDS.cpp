// "src.test.unittest.testDS": the data store on a scratch set that lives only in memory, and the
// resource texts. The scratch set is loaded with its rows as a module, dropped with `remove`,
// brought back with `reload` and looked up with `loaded`.
#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// The helper layer's `_TMP` global holds short-lived values, so the scratch set publishes its rows
// under a name of its own.
const char* const kSet = "_TMP_DS";

// Needs the "_DS" global in place before a check runs.
DS& ds() { return *findGlobal<DS>("_DS"); }

// Builds the scratch set in code, with its rows given as JSON and published under kSet. Without an
// index argument the index stays empty; the caller passes ownership of the result on to the store.
std::unique_ptr<DataSource> rows(Json init, DataIndex index = {}) {
  auto set = std::make_unique<DataSource>();
  set->global = {kSet};
  set->init = std::move(init);
  set->index = std::move(index);
  return set;
}

Json lettered(const std::vector<const char*>& values) {
  Json out = Json::array();
  // Ids start at 1 while positions start at 0: {"a", "b"} becomes id 1 with v "a" and id 2 with v
  // "b".
  for (std::size_t i = 0; i < values.size(); ++i) out.push_back({{"id", i + 1}, {"v", values[i]}});
  return out;
}

void test_rows(SelfTestModule&) {
  ds().reload(kSet, rows(lettered({"a", "b", "c"})));
  assert_(ds().published(kSet) != nullptr, "the rows are published");
  for (int i = 1; i <= 3; ++i) assert_(ds().get(kSet, i, "id") == i, "row " + std::to_string(i));
  assert_(!ds().get(kSet, 4), "no fourth row");
  assert_(ds().getAll(kSet).size() == 3, "getAll");
  // Writes to the row itself, past the store; get must read that same row and not a copy. Row 1 is
  // at position 0.
  ds().getAll(kSet)[0]->setField("v", "a1");
  assert_(ds().get(kSet, 1, "v") == "a1", "a change in the rows shows through get");
  ds().set(kSet, 2, "v", "b1");
  assert_(ds().get(kSet, 2, "v") == "b1", "set shows through get");
  // An unknown set raises, whereas a missing row in a known set, as id 4 above, gives an empty
  // value.
  assert_error([] { ds().getAll("not_found"); }, "getAll of an unknown set");
  assert_error([] { ds().get("not_found", 1, "id"); }, "get of an unknown set");
  ds().remove(kSet);
  assert_(ds().loaded(kSet) == nullptr && ds().published(kSet) == nullptr, "removed and unpublished");
  TEST_SUCCESS();
}

void test_get_by_field(SelfTestModule&) {
  Json init = Json::array();
  const char* codes[] = {"A", "B", "C", "D", "E"};
  for (int i = 0; i < 5; ++i) init.push_back({{"id", i + 1}, {"code", codes[i]}});
  // The same rows and questions run twice, so lookup through the index and lookup without it must
  // agree. The index maps a code to its id, "C" to 3, not to a position counted from 0.
  for (bool indexed : {false, true}) {
    DataIndex index;
    if (indexed)
      for (int i = 0; i < 5; ++i) index.code[codes[i]] = i + 1;
    ds().reload(kSet, rows(init, index));
    const std::string how = indexed ? " with the index" : " without an index";
    const RowPtr a = ds().getByField(kSet, "code", "A"), b = ds().getByField(kSet, "code", "B");
    assert_(a && a->id == 1 && b && b->id == 2, "getByField A and B" + how);
    assert_(!ds().getByField(kSet, "code", "Z"), "getByField Z" + how);
    auto def = std::make_shared<JsonRow>();
    // No row has the id 32; what is compared, though, is the pointer, so the very same object has
    // to come back.
    def->id = 32;
    assert_(ds().getByField(kSet, "code", "Z", def) == def, "getByField Z with the default" + how);
    const RowPtr fa = ds().find(kSet, "A"), fb = ds().find(kSet, "B");
    assert_(fa && fa->id == 1 && fb && fb->id == 2, "find A and B" + how);
    assert_(ds().find(kSet, "Z", def) == def && !ds().find(kSet, "Z"), "find Z" + how);
  }
  ds().remove(kSet);
  TEST_SUCCESS();
}

void test_reload(SelfTestModule&) {
  ds().reload(kSet, rows(lettered({"a", "b", "c"})));
  ds().remove(kSet);
  // New values under the same ids: reading "a" instead of "a1" would mean that rows had outlived
  // remove.
  ds().load(kSet, rows(lettered({"a1", "b1", "c1"})));
  assert_(ds().get(kSet, 1, "v") == "a1" && ds().get(kSet, 2, "v") == "b1", "the new rows");
  assert_(!ds().get(kSet, 4), "no fourth row");
  // at() checks the position, so with three rows it raises before field() is called.
  assert_error([] { ds().getAll(kSet).at(5)->field("v"); }, "a field of the sixth row");
  ds().remove(kSet);
  TEST_SUCCESS();
}

void test_not_saved(SelfTestModule&) {
  const FILE files = fileLayer();
  ds().reload(kSet, rows(lettered({"a"})));
  const std::string file = kSet, es = std::string(kSet) + ".es";
  assert_(!files.exists(file, "doc") && !files.exists(es, "doc"), "no file before save");
  // The set came from memory; save must leave no file under either name, plain or with ".es".
  ds().save(kSet);
  assert_(!files.exists(file, "doc") && !files.exists(es, "doc"), "no file after save");
  ds().remove(kSet);
  TEST_SUCCESS();
}

void test_parse_rs(SelfTestModule&) {
  // Any count other than one gives a default entry, so a wrongly split text fails the comparisons
  // below instead of reading past the list.
  auto one = [](const char* text) {
    const auto e = DS::parseRs(text);
    return e.size() == 1 ? e[0] : RsEntry{};
  };
  // Without a "#" the type doubles as the code.
  RsEntry coin = one("coin=1");
  assert_(coin.type == "coin" && coin.code == "coin" && coin.amount == 1, "coin=1");
  RsEntry key = one("item#key=1");
  assert_(key.type == "item" && key.code == "key" && key.amount == 1, "item#key=1");
  // "~" fills min and max, while "<" fills limit.
  RsEntry range = one("card#movies=1~10");
  assert_(range.type == "card" && range.code == "movies" && range.min == 1 && range.max == 10, "card#movies=1~10");
  RsEntry limit = one("card#movies<2");
  assert_(limit.type == "card" && limit.code == "movies" && limit.limit == 2, "card#movies<2");
  const auto two = DS::parseRs("coin=1,gem=2");
  assert_(two.size() == 2 && two[0].type == "coin" && two[0].amount == 1 && two[1].type == "gem" && two[1].amount == 2,
          "coin=1,gem=2");
  TEST_SUCCESS();
}

void test_to_rs(SelfTestModule&) {
  using O = std::optional<double>;
  // Columns: type, code, amount, min, max, limit, expected text. The ends of a range are put in
  // order, so min 2 and max 1 give "1~2", and equal ends stay a range, "2~2".
  const std::vector<std::tuple<const char*, Json, O, O, O, O, const char*>> rows = {
      {"coin", nullptr, 1, {}, {}, {}, "coin=1"},
      {"item", "map", 1, {}, {}, {}, "item#map=1"},
      {"item", "map", {}, 1, 2, {}, "item#map=1~2"},
      {"item", "map", {}, 2, 1, {}, "item#map=1~2"},
      {"item", "map", {}, 2, 2, {}, "item#map=2~2"},
      {"item", "map", {}, {}, {}, 5, "item#map<5"},
  };
  for (const auto& [type, code, amount, min, max, limit, want] : rows)
    assert_(DS::toRs(type, code, amount, min, max, limit) == want, std::string("toRs ") + want);
  // Only logged: no expected text is fixed for this combination.
  logText("toRs of a maximum without a minimum: " + DS::toRs("item", "map", std::nullopt, std::nullopt, 2));
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestDS() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testDS");
  m->check("test_rows", test_rows);
  m->check("test_get_by_field", test_get_by_field);
  m->check("test_reload", test_reload);
  m->check("test_not_saved", test_not_saved);
  m->check("test_parse_rs", test_parse_rs);
  m->check("test_to_rs", test_to_rs);
  return m;
}

}  // namespace morvane::unittest
