// "src.test.unittest.testUser": the player record's contracts: levels and their prizes, skills,
// collection series, amounts and their bounds, payments, shortages, new defaults, packing and the
// saved file. It works on the record in memory and on files in the runner's snapshot folder.
#include <chrono>
#include <random>

#include "lib/_DS.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/c1.hpp"
#include "src/data/item.hpp"
#include "src/data/safe.hpp"
#include "src/data/skill.hpp"
#include "src/data/stage.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Drives the one shared player record through its named calls (add, set, get, paid and so on) and
// compares what the record, its lists and the data-set rows then show. Small helpers wrap those
// calls, and tests read the result back through several routes, because the same amount can be
// reached as an attribute, through `get` or as a row. State carries over from test to test, so a
// test begins with a reset or sets the amounts it depends on. The packing and saving tests reset
// between writing and loading, so that the values they find can come from the stored copy alone.
User& user() { return USER(); }
// Tests call this again after a reset or a load instead of going on with a reference taken before
// it.
UserRecord& rec() { return USER().data(); }
// A value that does not convert to a number counts as 0, so a missing field and a field holding 0
// look the same here. Where the difference matters, as in test_user_version_upgrade, the test asks
// attrs.has instead.
double num(const Json& v) { return toNumber(v).value_or(0); }

// `get` of the record with its arguments.
double held(const Json& args) { return num(user().call("get", args.is_array() ? args : Json::array({args}))); }
// An array is taken as the whole argument list, and a single value is wrapped into a list of one.
// To pass a list as one argument it must therefore be nested in another array, as
// test_user_add_set does.
void add(const Json& args) { user().call("add", args.is_array() ? args : Json::array({args})); }
void put(const Json& args) { user().call("set", args.is_array() ? args : Json::array({args})); }

// Experience is fed in steps whose totals land on known levels: 10 gives level 2, 110 level 4 and
// 310 level 5. Both numbers are compared after each step, and the prizes of levels 4 and 5 are
// read as item amounts.
void test_user_add_exp(SelfTestModule&) {
  const auto expect = [](double exp, double lv, const std::string& step) {
    assert_(rec().exp() == exp, step + ": exp " + numberToText(rec().exp()));
    assert_(rec().lv() == lv, step + ": lv " + numberToText(rec().lv()));
  };
  user().reset();
  expect(0, 1, "fresh");
  add(Json::array({"exp", 10}));
  expect(10, 2, "add 10");
  // Setting replaces the total where adding would make it 20, so both experience and level must
  // stay as they were.
  put(Json::array({"exp", 10}));
  expect(10, 2, "set 10");
  // 10 + 100 = 110 moves the level from 2 to 4 in one call, passing level 3 on the way.
  add(Json::array({"exp", 100}));
  expect(110, 4, "add 100");
  assert_(held("item#booster_ans") == 2, "two answer boosters at level 4");
  add(Json::array({"exp", 200}));
  expect(310, 5, "add 200");
  assert_(held("item#booster_score") == 2, "two score boosters at level 5");
  // Going from level 1 to 5 in a single call must grant the prizes of the levels in between,
  // whether the total was added or set. The reset gives both operations the same start, so
  // boosters from the earlier steps cannot satisfy the check.
  for (const char* op : {"add", "set"}) {
    user().reset();
    user().call(op, Json::array({"exp", 310}));
    expect(310, 5, std::string(op) + " 310 on a fresh record");
    assert_(held("item#booster_ans") == 2 && held("item#booster_score") == 2,
            std::string(op) + " 310: every level prize on the way");
  }
  TEST_SUCCESS();
}

void test_user_add_skill(SelfTestModule&) {
  user().reset();
  // The row is looked up after the reset and then watched directly, so that changes made through
  // `add` and `set` can be seen on the row as well as through `get`.
  auto math = rowAs<data::SkillRecord>(user().ds().find("skill", "math"));
  assert_(math != nullptr, "the math skill row");
  assert_(held("skill#math") == 0 && math->amount.get() == 0 && math->status == data::status::normal, "fresh math");
  add("skill#math=1");
  assert_(math->amount.get() == 1 && math->status == data::status::levelup, "one point levels the card up");
  assert_(held("skill#math") == 1, "skill#math reads 1");
  // The mark left by the add is cleared by hand. Otherwise the next check could not tell an old
  // levelup status from one newly made by the set.
  math->status = data::status::normal;
  put("skill#math=1");
  assert_(math->amount.get() == 1 && math->status == data::status::normal, "setting the same amount marks nothing");
  TEST_SUCCESS();
}

double piecesOwned() {
  // Counts the entries of the collection table, not their amounts; without such a table the answer
  // is 0.
  const Json* ids = rec().attrs.table("collection");
  return ids ? static_cast<double>(ids->size()) : 0;
}

void test_user_add_collection(SelfTestModule&) {
  user().reset();
  // Clears whatever the defaults give, so that the one gem expected at the end is the grant
  // itself.
  rec().setGem(0);
  // Adds and sets are mixed because completing a series must pay out through either operation.
  const std::vector<std::pair<const char*, const char*>> steps = {
      {"add", "hunting"}, {"add", "shogi"}, {"set", "xiangqi"}, {"add", "watch"}, {"set", "gameboy"}};
  double expected = 0;
  for (const auto& [op, series] : steps) {
    // A series has four pieces, with arguments such as "collection#hunting_1=1" up to
    // "collection#hunting_4=1".
    for (int piece = 1; piece <= 4; ++piece)
      user().call(op, Json::array({std::string("collection#") + series + "_" + std::to_string(piece) + "=1"}));
    expected += 4;
    const std::string step = std::string(op) + " " + series;
    assert_(piecesOwned() == expected, step + ": pieces " + numberToText(piecesOwned()));
    // Four pieces are worth ten pearls: after the third series 12 pieces are owned, and 12 / 4 *
    // 10 = 30 pearls are due.
    assert_(held("item#pearl") == expected / 4 * 10, step + ": pearls " + numberToText(held("item#pearl")));
  }
  assert_(rec().gem() == 1, "the fifth series grants a gem");
  TEST_SUCCESS();
}

// The four readings of coin or gem.
void expectHolding(const char* code, double value) {
  // The field itself is the reference; `get` must agree with it when given the code alone, the
  // code twice, or the type "item" followed by the code.
  const std::string c = code;
  assert_(num(rec().attrs.get(c)) == value, c + " field");
  assert_(held(c) == value, "get " + c);
  assert_(held(Json::array({c, c})) == value, "get " + c + ", " + c);
  assert_(held(Json::array({"item", c})) == value, "get item, " + c);
}

void test_user_add_set(SelfTestModule&) {
  user().reset();
  // 1e19 is above the signed 64-bit limit of about 9.2e18, and the gem amount below is above the
  // unsigned one of about 1.8e19. Passing either through such an integer would spoil it, while a
  // double brings back the same value, so the exact comparison holds.
  put(Json::array({"coin", 1e19}));
  expectHolding("coin", 1e19);
  put(Json::array({"gem", 8.888888888888889e19}));
  expectHolding("gem", 8.888888888888889e19);
  put(Json::array({"coin", 0}));
  put(Json::array({"gem", 0}));
  expectHolding("coin", 0);
  expectHolding("gem", 0);
  // Both amounts stand at 0 here, so a removal of 999999 must stop at 0 instead of leaving a debt.
  add(Json::array({"coin", -999999}));
  add(Json::array({"gem", -999999}));
  assert_(rec().coin() == 0 && rec().gem() == 0, "never below 0");
  const Json entry{{"type", "item"}, {"code", "coin"}, {"amount", 1}};
  Json removal = entry;
  removal["amount"] = -1;
  // Six spellings of the same change, each paired with its opposite: code and amount, type with
  // code and amount, a text, a record keyed by code, an entry, and a list of entries.
  const std::vector<std::pair<Json, Json>> forms = {
      {Json::array({"coin", 1}), Json::array({"coin", -1})},
      {Json::array({"item", "coin", 1}), Json::array({"item", "coin", -1})},
      {Json::array({"coin=1"}), Json::array({"coin=-1"})},
      {Json::array({Json{{"coin", 1}}}), Json::array({Json{{"coin", -1}}})},
      {Json::array({entry}), Json::array({removal})},
      {Json::array({Json::array({entry})}), Json::array({Json::array({removal})})},
  };
  // The coins are at 0 before the loop and each pair returns them there, so every form is tried
  // from the same start.
  for (const auto& [plus, minus] : forms) {
    add(plus);
    assert_(rec().coin() == 1, "add " + plus.dump());
    add(minus);
    assert_(rec().coin() == 0, "remove " + minus.dump());
  }
  for (const char* code : {"coin", "gem"}) {
    // The outer array is the argument list and the inner one the list of entries. With no amount
    // given, the entry must count as 0 and not as 1.
    add(Json::array({Json::array({Json{{"type", "item"}, {"code", code}}})}));
    assert_(num(rec().attrs.get(code)) == 0, std::string("an entry without an amount adds no ") + code);
  }
  TEST_SUCCESS();
}

bool broke(const Json& args) { return user().call("checkBroken", args).get<bool>(); }

// There is no reset here; the coins are set before each case, and they are the only amount the
// test reads.
void test_user_check_broken(SelfTestModule&) {
  rec().setCoin(0);
  // The removal finds nothing to take, so the balance stays at 0, and asking about the same cost
  // must then report broke.
  add("coin=-10");
  assert_(rec().coin() == 0 && broke(Json::array({"coin=-10"})), "no coins left: broke");
  rec().setCoin(100);
  add("coin=-10");
  assert_(rec().coin() == 90 && !broke(Json::array({"coin=-10"})), "90 left: not broke");
  rec().setCoin(0);
  // The answer of `paid` is true for the payment that 0 coins cannot cover and false for the one
  // taken from 100. It therefore has to be read like the broke answer above, not as a sign of
  // success.
  assert_(user().call("paid", Json::array({"coin=10", true})) == true && rec().coin() == 0, "paying with 0 coins");
  rec().setCoin(100);
  assert_(user().call("paid", Json::array({"coin=10", true})) == false && rec().coin() == 90, "paying 10 of 100");
  TEST_SUCCESS();
}

void expectShortage(const Json& result, std::size_t at, const char* code, double amount) {
  // A missing list falls back to an empty one, so the size check reports it before anything is
  // indexed. `at` counts from 0, while the messages count from 1.
  const Json& shortage = result.value("shortage", Json::array());
  assert_(shortage.is_array() && shortage.size() > at, "shortage entry " + std::to_string(at + 1));
  assert_(shortage[at].value("code", "") == code && num(shortage[at].value("amount", Json())) == amount,
          "shortage " + std::to_string(at + 1) + ": " + shortage[at].dump());
}

// A shortage is expected as a negative amount, what is held minus what is asked: 0 - 10 = -10
// coins.
void test_user_resource_diff(SelfTestModule&) {
  rec().setCoin(0);
  const Json one = user().call("checkResourceEnough", Json::array({"coin", 10}));
  // The fallback is true, so a result without an answer fails here instead of passing for "not
  // enough".
  assert_(one.value("isEnough", true) == false, "10 coins are not enough");
  expectShortage(one, 0, "coin", -10);
  put("coin=0, gem=0");
  // One text asks for two resources, and the shortages must come back in the order asked: coin
  // first, gem second.
  const Json two = user().call("checkResourceEnough", Json::array({"coin=100, gem=10"}));
  assert_(two.value("isEnough", true) == false, "100 coins and 10 gems are not enough");
  expectShortage(two, 0, "coin", -100);
  expectShortage(two, 1, "gem", -10);
  TEST_SUCCESS();
}

// Imitates a program version that brings new attributes by adding two defaults to the shared
// definition, then takes them out again.
void test_user_version_upgrade(SelfTestModule&) {
  user().reset();
  assert_(!rec().attrs.has("a") && !rec().attrs.has("b"), "fresh: a and b absent");
  user().getAttrDefine()["a"] = 1;
  user().getAttrDefine()["b"] = 2;
  user().reset();
  // The outcome is kept and asserted after the two erases. An assertion that stopped the test at
  // this point would leave a and b among the defaults for later tests.
  const bool added = num(rec().attrs.get("a")) == 1 && num(rec().attrs.get("b")) == 2;
  user().getAttrDefine().erase("a");
  user().getAttrDefine().erase("b");
  assert_(added, "new defaults reach a fresh record");
  // Erasing the defaults does not by itself clear the record just built from them, so one more
  // reset is made before looking for a and b.
  user().reset();
  assert_(!rec().attrs.has("a") && !rec().attrs.has("b"), "removed again: absent");
  TEST_SUCCESS();
}

// Eight values from different places of the record: two attributes, two fields of the bank table
// and fields of four list rows. readRestored fills them by position, so the order here and there
// must match.
struct Restored {
  double coin, gem, limit, speed, correct, wrong, lv, amount;
};
Restored readRestored() {
  const UserRecord& r = rec();
  // Without a bank table limit and speed read 0, which the comparison with 999 after loading would
  // catch. The lists need at least two rows.
  const Json* bank = r.attrs.table("bank");
  return {r.coin(), r.gem(), bank ? num(bank->value("limit", Json())) : 0, bank ? num(bank->value("speed", Json())) : 0,
          r.c1.at(0)->correct, r.c1.at(1)->wrong, r.skillList.at(0)->lv.get(), r.skillList.at(1)->amount.get()};
}

void test_user_restore(SelfTestModule&) {
  user().reset();
  UserRecord& r = rec();
  r.setCoin(999);
  r.setGem(999);
  (*r.attrs.table("bank"))["limit"] = 999;
  (*r.attrs.table("bank"))["speed"] = 999;
  r.c1.at(0)->correct = 999;
  r.c1.at(1)->wrong = 999;
  r.skillList.at(0)->lv.set(999);
  r.skillList.at(1)->amount.set(999);
  // Packed before the reset; the reset then wipes the 999s, and the checks on `fresh` prove that
  // it did, so the values found after loading must come from the packed copy.
  const Json packed = user().pack();
  user().reset();
  const Json& def = user().getAttrDefine();
  const Restored fresh = readRestored();
  assert_(fresh.coin == num(def["coin"]) && fresh.gem == num(def["gem"]), "default coin and gem");
  assert_(fresh.limit == num(def["bank"]["limit"]) && fresh.speed == num(def["bank"]["speed"]), "default bank");
  assert_(fresh.correct == 0 && fresh.wrong == 0 && fresh.lv == 0 && fresh.amount == 0, "fresh rows");
  user().load(packed);
  const Restored back = readRestored();
  assert_(back.coin == 999 && back.gem == 999 && back.limit == 999 && back.speed == 999 && back.correct == 999 &&
              back.wrong == 999 && back.lv == 999 && back.amount == 999,
          "the packed record brings back all eight values");
  TEST_SUCCESS();
}

// A flag that is absent also reads 0.
double firstPlay() { return num(rec().flag.value("firstPlay", Json())); }

void test_user_restore_2(SelfTestModule&) {
  user().reset();
  assert_(firstPlay() == 0, "fresh flag 0");
  rec().flag["firstPlay"] = 1;
  Json packed = user().pack();
  user().reset();
  assert_(firstPlay() == 0, "fresh again 0");
  user().load(packed);
  assert_(firstPlay() == 1, "loaded 1");
  // The flag is 1 from the load before. Loading a pack without a flag list must bring back the
  // default, not leave that 1 standing.
  packed.erase("flag");
  user().load(packed);
  assert_(firstPlay() == 0, "without a flag list the default 0");
  TEST_SUCCESS();
}

// The sanitizer build's bound; a plain build saves well inside it.
constexpr double kSaveLimitMs = 100;

void test_user_save_performance(SelfTestModule&) {
  user().reset();
  // A steady clock is used because changes of the system time do not affect it. Nothing but the
  // save stands between the two readings.
  const auto began = std::chrono::steady_clock::now();
  const bool saved = user().save();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  // Printed ahead of the assertions, so the time is on record even when one of them fails.
  ps("[testUser] save:", numberToText(ms), "ms");
  assert_(saved, "the record is saved");
  assert_(ms < kSaveLimitMs, "a save took " + numberToText(ms) + " ms");
  TEST_SUCCESS();
}

// The record's rows by kind, as the data sets hold them.
template <class R>
std::vector<std::shared_ptr<R>> setRows(const char* name) {
  return data::rowsAs<R>(user().ds().getAll(name));
}

// Writes `v` into every field the record reads from the data-set rows (and `statusV` into the
// statuses), and each flag and statistic.
void writeRows(double v, int statusV) {
  // Changes go to the data-set rows, not through the record's lists, so expectRecordShows can
  // prove that the lists follow them. Flags and statistics are left alone; the save test writes
  // those through rec().
  for (auto& c : setRows<data::CategoryRecord>("c1")) c->correct = v, c->wrong = v;
  for (auto& s : setRows<data::SkillRecord>("skill")) {
    s->correct.set(v), s->wrong.set(v), s->amount.set(v), s->lv.set(v);
    s->status = statusV;
  }
  for (auto& i : setRows<data::ItemRecord>("item")) i->amount.set(v);
  for (auto& a : setRows<data::AvatarRecord>("avatar")) a->status = statusV;
  for (auto& s : setRows<data::SafeRecord>("safe")) s->coin = v;
  for (auto& s : setRows<data::StageRecord>("stage")) {
    // The counters here are integers. Callers pass whole numbers from 1 to 100, so the casts lose
    // nothing.
    s->play = static_cast<int>(v), s->win = static_cast<int>(v), s->status = statusV;
    for (auto& q : s->quest) q->play = static_cast<int>(v), q->win = static_cast<int>(v), q->status = statusV;
  }
}

// Whether the record's lists show `v` (`statusV` for the statuses) in every field.
void expectRecordShows(double v, int statusV, const std::string& step, bool stages) {
  const UserRecord& r = rec();
  for (const auto& c : r.c1) assert_(c->correct == v && c->wrong == v, step + ": c1 " + c->code);
  for (const auto& s : r.skillList)
    assert_(s->correct.get() == v && s->wrong.get() == v && s->amount.get() == v && s->lv.get() == v &&
                s->status == statusV,
            step + ": skill " + s->code);
  for (const auto& i : r.itemList) assert_(i->amount.get() == v, step + ": item " + i->code);
  for (const auto& a : r.avatarList) assert_(a->status == statusV, step + ": avatar " + a->code);
  // A safe is compared twice, in the record's list and in the data-set row with the same id, since
  // both must show the amount.
  for (const auto& s : r.safeList) {
    auto row = rowAs<data::SafeRecord>(user().ds().find("safe", s->id));
    assert_(row && s->coin == v && row->coin == v, step + ": safe " + s->code);
  }
  // The save test turns this off after a load, where the stage rows are left out of the
  // comparison.
  if (stages)
    for (const auto& s : r.stageList) {
      assert_(s->play == v && s->win == v && s->status == statusV, step + ": stage " + s->code);
      for (const auto& q : s->quest) assert_(q->play == v && q->win == v && q->status == statusV, step + ": quest");
    }
}

// Every flag at `v`; every statistic at `v` but those named in `except` (name to value; a negative
// value: not checked).
void expectFlagsAndStats(double v, const std::map<std::string, double>& except, const std::string& step) {
  for (const auto& [name, value] : rec().flag.items()) assert_(num(value) == v, step + ": flag " + name);
  for (const auto& [name, value] : rec().stat.items()) {
    // With {"stage", 1} a fresh record must show 1 for that statistic and 0 for the others; with
    // {"stage", -1} the entry is found and its value passed over.
    const auto e = except.find(name);
    if (e != except.end()) {
      if (e->second >= 0) assert_(num(value) == e->second, step + ": stat " + name);
    } else {
      assert_(num(value) == v, step + ": stat " + name + " " + value.dump());
    }
  }
}

// Statuses take only the values a row can hold (1 to 8): a saved status outside them does not load.
int statusOf(int n) { return 1 + (n - 1) % data::status::levelup; }

void test_user_save_load(SelfTestModule&) {
  // The seed differs from run to run, so the row values written before the save vary, while the
  // saved ones are the round number.
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> pick(1, 100);
  // Each round saves its own number, so a load that returned the file of the round before would
  // show r - 1.
  for (int r = 1; r <= 10; ++r) {
    const std::string round = "round " + std::to_string(r);
    user().reset();
    assert_(rec().coin() == num(user().getAttrDefine()["coin"]), round + ": default coin");
    const int v = pick(random);
    writeRows(v, statusOf(v));
    expectRecordShows(v, statusOf(v), round + " rows", true);
    // Writing the rows must not disturb flags or statistics, which still hold their fresh values:
    // 0, and 1 for the stage.
    expectFlagsAndStats(0, {{"stage", 1}}, round + " fresh");

    rec().setCoin(r);
    // Replaces the random values before saving. Statuses wrap within 1 to 8: round 8 gives 1 + 7 %
    // 8 = 8, and round 9 gives 1 + 8 % 8 = 1.
    writeRows(r, statusOf(r));
    for (auto& [name, value] : rec().flag.items()) value = r;
    for (auto& [name, value] : rec().stat.items()) value = r;
    assert_(user().save(), round + ": saved");

    // Empties the record in memory, and the checks below confirm it, so what load() shows next
    // must have come from the saved file.
    user().reset();
    const UserRecord& fresh = rec();
    for (const auto& c : fresh.c1) assert_(c->correct == 0 && c->wrong == 0, round + ": fresh c1");
    for (const auto& s : fresh.skillList)
      assert_(s->correct.get() == 0 && s->wrong.get() == 0 && s->status == data::status::normal &&
                  s->amount.get() == 0 && s->lv.get() == 0,
              round + ": fresh skill " + s->code);
    // A fresh safe holds its full size, not 0 like the other amounts.
    for (const auto& s : fresh.safeList) assert_(s->coin == s->size, round + ": a new safe is full");
    for (const auto& i : fresh.itemList) assert_(i->amount.get() == 0, round + ": fresh item");
    for (const auto& s : fresh.stageList)
      for (const auto& q : s->quest) assert_(q->play == 0 && q->win == 0, round + ": fresh quest");
    expectFlagsAndStats(0, {{"stage", 1}}, round + " after reset");

    user().load();
    assert_(rec().coin() == r, round + ": loaded coin");
    assert_(!rec().safeList.empty(), round + ": safes");
    auto firstSafe = rowAs<data::SafeRecord>(user().ds().find("safe", rec().safeList.front()->id));
    assert_(rec().safeList.front()->coin == r && firstSafe && firstSafe->coin == r, round + ": first safe");
    expectRecordShows(r, statusOf(r), round + " loaded", false);
    // The statistics stage and quest are not compared after a load; the rest must read the round
    // number.
    expectFlagsAndStats(r, {{"stage", -1}, {"quest", -1}}, round + " loaded");
  }
  TEST_SUCCESS();
}

}  // namespace

// Nothing else in this file calls the tests, so a new one must be added here. It shares the record
// with the others and should reset it or set what it reads.
std::shared_ptr<SelfTestModule> makeTestUser() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testUser");
  m->check("test_user_add_exp", test_user_add_exp);
  m->check("test_user_add_skill", test_user_add_skill);
  m->check("test_user_add_collection", test_user_add_collection);
  m->check("test_user_add_set", test_user_add_set);
  m->check("test_user_check_broken", test_user_check_broken);
  m->check("test_user_resource_diff", test_user_resource_diff);
  m->check("test_user_version_upgrade", test_user_version_upgrade);
  m->check("test_user_restore", test_user_restore);
  m->check("test_user_restore_2", test_user_restore_2);
  m->check("test_user_save_performance", test_user_save_performance);
  m->check("test_user_save_load", test_user_save_load);
  return m;
}

}  // namespace morvane::unittest
