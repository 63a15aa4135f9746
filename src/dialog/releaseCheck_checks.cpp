// The checks of the release checklist. Each check writes its name to the console first; except
// where a check says otherwise it stops at its first failure and skips its pass line.
#include <map>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/io/files.hpp"
#include "engine/services/ads.hpp"
#include "engine/text/utf8.hpp"
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_IAP.hpp"
#include "src/_USER.hpp"
#include "src/data/article.hpp"
#include "src/data/avatar.hpp"
#include "src/data/collection.hpp"
#include "src/data/room.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"
#include "src/dialog/releaseCheck.hpp"
#include "src/ext/updateMonitor.hpp"

namespace morvane::dialog {

namespace {

// Runs the release checks over the sources given to the constructor and reports through ok and
// fail, which pass each line on to write_. The checks run in a fixed order, and a failure in one
// does not keep the next from running; an exception from write_ does end the run. pass decides the
// verdict, while failures_ lets a check tell whether it failed along the way. Product tests throw
// Failed, which checkIap turns into a failure line. checkAvatar compares the typed records with
// the raw rows, because those show which fields were written.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Numbers come back as text, so a numeric field can be compared and printed like a string. A
// missing key, a record that is not an object and a value of another type all give an empty
// string.
std::string str(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return {};
}

// Null and false count as absent, but 0 and an empty string count as present. A record that is not
// an object has no fields at all.
bool present(const Json& record, const char* key) {
  return record.is_object() && record.contains(key) && !record[key].is_null() && record[key] != false;
}

int width(const std::string& text) { return eng::utf8::displayWidth(text, true); }

// The raw rows of a loaded data set (as its file or fixture wrote them), by position from 1.
Json rawRow(DS& ds, std::string_view set, int id) {
  // The position counts from 1, so id 3 reads init[2]. An unloaded set, an init that is not an
  // array or an id out of range gives a null Json, which callers must test for before reading
  // fields.
  const DataSource* source = ds.loaded(set);
  if (!source || !source->init.is_array() || id < 1 || id > static_cast<int>(source->init.size())) return nullptr;
  return source->init[static_cast<std::size_t>(id - 1)];
}

// A failure inside a check: the line's text.
struct Failed {
  std::string text;
};

}  // namespace

bool releaseUpdateKey(const std::optional<std::string>& key) {
  return key && !key->empty() && !isDevelopmentUpdateKey(*key);
}

// The service lookups may find nothing, and the run still goes ahead. Without a user record ds
// stays null, which makes the avatar, collection and stage checks fail; without "_RULE" the rules
// stay null and stage levels fail. The pointers are borrowed, so what they point to must outlive
// the checker.
ReleaseSources currentReleaseSources() {
  ReleaseSources s;
  s.app = &APP();
  if (AudioService* audio = findAUDIO()) s.audio = audio->pathList;
  s.catalogue = findIAP() ? findIAP()->getSpec() : catalogueSpec();
  if (User* user = findUserRecord()) {
    s.user = user;
    s.ds = &user->ds();
  }
  if (globals().peek("_RULE")) s.rules = &data::RULE();
  s.exists = [](const std::string& path) { return fileLayer().exists(path, "res"); };
  return s;
}

ReleaseChecker::ReleaseChecker(ReleaseSources sources, std::function<void(const CheckLine&)> write)
    : s_(std::move(sources)), write_(std::move(write)) {}

void ReleaseChecker::ok(const std::string& text) { write_({text, true}); }

// The flag and the counter are updated before write_ is called, because the dialog's writer may
// wait a frame or throw to end the run.
void ReleaseChecker::fail(const std::string& text) {
  pass = false;
  ++failures_;
  ps("[releaseCheck] failure:", text);
  write_({text, false});
}

// An empty path counts as a missing file, and so does every path when no exists function was
// supplied.
bool ReleaseChecker::file(const std::string& path) const { return !path.empty() && s_.exists && s_.exists(path); }

void ReleaseChecker::run() {
  checkDebug();
  ok("");
  checkAudio();
  checkAds();
  checkIap();
  checkAvatar();
  checkCollection();
  checkStage();
  ok("");
  // pass may already be false before the first check, since the dialog sets it from its own flag.
  // The verdict can therefore be a failure although this run wrote no other red line.
  if (pass) ok(_("檢查結束...成功!!"));
  else fail(_("檢查結束...失敗!!"));
}

void ReleaseChecker::checkDebug() {
  ps("check_debug...");
  const AppConfig& a = *s_.app;
  // Unlike the checks that stop early, this one writes a line for each setting, so one run shows
  // all the wrong flags. s_.app must be set, as it is dereferenced here and in checkAds.
  const auto flag = [&](bool good, const std::string& name) {
    if (good) ok(name + "...PASS!!");
    else fail(name + "...ERROR!!");
  };
  flag(!a.debug, "_APP.debug=false");
  flag(a.test != true, "_APP.test~=true");
  flag(a.speed == 1, "_APP.speed=1");
  flag(a.startup == "loading", "_APP.startup=loading");
  flag(a.isProductionUrl(a.url.api), "_APP.url.api=production_url");
  flag(releaseUpdateKey(a.updatePublicKey), "_APP.updatePublicKey");
}

void ReleaseChecker::checkAudio() {
  ps("check_audio...");
  // Sounds are checked before music, and the first missing file ends both loops. The label's two
  // placeholders take the name and then the path.
  for (const auto& [kind, list, label] :
       {std::tuple{"sound", &s_.audio.sound, "錯誤: 音效找不到\n(sound=%s)\n%s\n"},
        std::tuple{"music", &s_.audio.music, "錯誤: 音樂找不到\n(music=%s)\n%s\n"}})
    for (const auto& [name, path] : *list)
      if (!file(path)) {
        ps("[releaseCheck]", kind, name, path);
        return fail(_F(label, name, path));
      }
  ok(_("檢查 audio...PASS!!"));
}

void ReleaseChecker::checkAds() {
  ps("check_ads...");
  const AppConfig& a = *s_.app;
  // An ads level of 1 fails outright, before any network is looked at.
  if (a.lv.ads == 1) return fail("_APP.lv=1...ERROR!!");
  for (const char* os : {"android", "ios"}) {
    const Json networks = a.ads.is_object() ? a.ads.value(os, Json::object()) : Json::object();
    if (!networks.is_object()) continue;
    for (auto it = networks.begin(); it != networks.end(); ++it) {
      const Json& n = *it;
      // Only enabled networks are examined; one without an "enabled" field counts as disabled.
      if (!n.is_object() || n.value("enabled", false) != true) continue;
      const std::string key = it.key();
      const std::string head = std::string("\n錯誤:ads ERROR!!\n_APP.ads.") + os + "." + key;
      if (n.contains("expire") && n["expire"] == 1) {
        ps("[releaseCheck] ads", os, key, n.dump());
        return fail(head + ".expire=1");
      }
      const std::string path = str(n, "path");
      // Both start false, so an exception halfway leaves the part not yet found marked as missing.
      // If the plugin is found and loading the adapter throws, plugin stays true and the adapter
      // failure below is the one reported.
      bool plugin = false, adapter = false;
      try {
        plugin = eng::adPlugins().find(path) != nullptr;
        adapter = hasModule("src.ext.ads." + key) && loadModule("src.ext.ads." + key).has_value();
      } catch (...) {
        rethrowIfUnwind();  // a module that does not load is a finding, not the end of the run
      }
      if (!plugin) {
        ps("[releaseCheck] ads", os, key, path);
        return fail(head + ".path=" + path);
      }
      if (!adapter) {
        ps("[releaseCheck] ads", os, key);
        return fail("\n錯誤:ads ERROR!!\nsrc.ads." + key + " not found");
      }
    }
  }
  ok(_("檢查廣告...PASS!!"));
}

namespace {

// The style names an element refers to that the catalogue lacks; the first one, if any.
std::optional<std::string> missingStyle(const Json& element, const Json& styles) {
  // Absent and empty names are passed over. If the catalogue has no style object, any name given
  // counts as missing.
  for (const char* key : {"s", "style"}) {
    const std::string name = str(element, key);
    if (!name.empty() && !(styles.is_object() && styles.contains(name))) return name;
  }
  return std::nullopt;
}

void checkProduct(const std::string& id, const Json& p, const Json& styles) {
  const std::string head = "\n錯誤:_IAP!!\n";
  // Throwing on the first missing field also protects the lines after it: p["android"] and
  // p["ios"] are read on a const Json, where operator[] requires the key to exist. Keep each
  // parent's test ahead of the tests of its fields.
  const auto need = [&](bool ok, const std::string& what) {
    if (!ok) throw Failed{head + what + " not found, id: " + id};
  };
  need(present(p, "name"), "product.name");
  need(present(p, "rs"), "product.rs");
  need(present(p, "android"), "product.android");
  need(present(p["android"], "sku"), "product.android.sku");
  need(present(p["android"], "price"), "product.android.price");
  need(present(p, "ios"), "product.ios");
  need(present(p["ios"], "sku"), "product.ios.sku");
  need(present(p["ios"], "price"), "product.ios.price");
  const std::string android = str(p["android"], "sku"), ios = str(p["ios"], "sku");
  // Ids starting with coin_ or gem_ are exempt from having the id inside their skus. For another
  // id such as "pack_a", both skus must contain "pack_a".
  if (!id.starts_with("coin_") && !id.starts_with("gem_")) {
    if (!has(android, id)) throw Failed{head + "android.sku~=id, \nid: " + id + ", \nsku: " + android};
    if (!has(ios, id)) throw Failed{head + "ios.sku~=id, \nid: " + id + ", \nsku: " + ios};
  }
  // The two skus must differ, and the iOS one must contain "ios". These two rules hold for the
  // coin_ and gem_ products as well.
  if (ios == android) throw Failed{head + "ios.sku==android.sku, \nid: " + id + ", \nsku: " + ios};
  if (!has(ios, "ios")) throw Failed{head + "ios.sku 名稱沒有 ios, \nid: " + id + ", \nsku: " + ios};
  const std::vector<RsEntry> rs = DS::parseRs(p["rs"]);
  for (const char* part : {"ui", "icon"}) {
    const bool isUi = std::string_view(part) == "ui";
    need(present(p, part), std::string("product.") + part);
    const Json& elements = p[part];
    if (!elements.is_array()) continue;
    for (const Json& e : elements) {
      if (str(e, "s") == "desc") {
        const std::string text = str(e, "text");
        for (const RsEntry& entry : rs) {
          // An entry without an amount counts as 1. For an amount of 5, a ui text may say "x5" or
          // "x 5", while an icon text has to say "x5". Each entry of rs is looked for in every
          // "desc" element.
          const std::string amount = numberToText(entry.amount.value_or(1));
          if (has(text, "x" + amount) || (isUi && has(text, "x " + amount))) continue;
          if (isUi) throw Failed{"\n錯誤:_IAP!! rs數量錯誤\n id: " + id + "\n text:" + text + " ->" + amount};
          throw Failed{"\n錯誤:_IAP!! rs數量錯誤\n id: " + id + "\n text:" + text};
        }
      }
      if (auto name = missingStyle(e, styles)) throw Failed{head + "style not found, id: " + *name};
    }
  }
  // These values are set before the trial build: width and tag_x are fixed, name and price come
  // from the product.
  VAR("width", 100);
  VAR("name", p["name"]);
  VAR("price", p["android"]["price"]);
  VAR("tag_x", 0);
  auto group = std::make_shared<eng::Group>();
  try {
    // Building the ui for real finds layouts that the field tests above cannot judge. The group is
    // only a trial and is never put on a screen here. An exception that rethrowIfUnwind lets
    // through becomes a finding that names the product.
    toui(group.get(), p["ui"], nullptr, styles);
  } catch (...) {
    rethrowIfUnwind();
    group->removeSelf();
    throw Failed{head + "product.ui build failed, id: " + id};
  }
  group->removeSelf();
}

}  // namespace

void ReleaseChecker::checkIap() {
  ps("check_iap...");
  const Json& c = s_.catalogue;
  const Json styles = c.is_object() ? c.value("style", Json::object()) : Json::object();
  const Json products = c.is_object() ? c.value("product", Json::object()) : Json::object();
  if (products.is_object())
    for (auto it = products.begin(); it != products.end(); ++it) {
      // checkProduct returns nothing on success and throws Failed at its first finding. Only that
      // type is caught here, so another exception leaves the check.
      try {
        checkProduct(it.key(), *it, styles);
      } catch (const Failed& f) {
        ps("[releaseCheck] _IAP", it.key(), it->dump());
        return fail(f.text);
      }
    }
  ok(_("檢查 _IAP...PASS!!"));
}

namespace {

// The display names getRsInfo gives for a resource value, one per entry ("" for none).
std::vector<std::string> infoNames(User* user, const Json& rs) {
  // Without a user the list is empty. The prize check then finds no blank name to complain about,
  // while the gift check misses the name it looks up and fails.
  std::vector<std::string> names;
  if (!user) return names;
  const Json info = user->call("getRsInfo", Json::array({rs}));
  if (info.is_array())
    for (const Json& i : info) names.push_back(str(i, "name"));
  return names;
}

}  // namespace

void ReleaseChecker::checkAvatar() {
  ps("check_avatar...");
  if (!s_.ds) return fail("\n錯誤:avatar 索引錯誤!!\navatar=nil");
  const Rows& rows = s_.ds->getAll("avatar");
  // Missing chat kinds are reported without returning, so the count taken here is what tells the
  // last line whether to write the pass.
  const int before = failures_;
  for (const RowPtr& row : rows) {
    auto a = rowAs<data::AvatarRecord>(row);
    if (!a) continue;
    // The typed id serves as the position in the raw rows, so the two must agree; an id with no
    // object at that position is an index error.
    const Json raw = rawRow(*s_.ds, "avatar", a->id);
    if (!raw.is_object()) return fail("\n錯誤:avatar 索引錯誤!!\navatar=" + a->name);
    // A figure without lines (the players' own) says nothing in a match; the empty seat never wins
    // or loses, so it needs only the kinds it uses.
    const bool speaks = raw.contains("chat");
    const Json chat = speaks ? raw["chat"] : Json::object();
    const bool emptySeat = a->code == "giveup";
    for (const char* kind : {"open", "win", "draw", "lose", "last"}) {
      if (!speaks) break;
      if (emptySeat && (std::string_view(kind) == "win" || std::string_view(kind) == "lose")) continue;
      if (!chat.is_object() || !chat.contains(kind)) {
        fail(_F("錯誤:avatar 對話檢查錯誤(%s):", kind) + a->code);
        continue;
      }
      const Json& lines = chat[kind];
      // Result lines (win, lose, draw) may be 18 wide, open and last 30. A line of width 19
      // therefore fails under "win" and passes under "open".
      const int limit = (std::string_view(kind) == "win" || std::string_view(kind) == "lose" ||
                         std::string_view(kind) == "draw")
                            ? 18
                            : 30;
      // A kind may hold one line or an array of lines; a single one is wrapped so that both go
      // through the same loop. A value that is not a string becomes "" and fails the lower limit.
      for (const Json& l : lines.is_array() ? lines : Json::array({lines})) {
        const std::string line = l.is_string() ? l.get<std::string>() : std::string();
        const int w = width(line);
        if (w <= 0)
          return fail(_F("\n錯誤:avatar 對話檢查錯誤!!\navatar=%s對話長度低於限制(%d/18)\n%s", a->code, w, line));
        if (w > limit)
          return fail(_F(limit == 18 ? "\n錯誤:avatar 對話檢查錯誤!!\navatar=%s\n對話長度超過限制(%d/18)\n%s"
                                     : "\n錯誤:avatar 對話檢查錯誤!!\navatar=%s\n對話長度超過限制(%d/30)\n%s",
                         a->code, w, line));
      }
    }
    if (!file(a->pic.path)) return fail("\n錯誤:avatar pic 錯誤!!\navatar=" + a->code + "\navatar.pic.path=" + a->pic.path);
    if (!file(a->model.path))
      return fail("\n錯誤:avatar model 錯誤!!\navatar=" + a->code + "\navatar.model.path=" + a->model.path);
    // An avatar may do without an article, but one that is named must be found and its file must
    // exist.
    if (a->article) {
      auto art = data::findArticle(*s_.ds, *a->article);
      if (!art) return fail("\n錯誤:avatar article 錯誤!!\navatar=" + a->code + "\navatar.article=" + *a->article);
      if (!file(art->path))
        return fail("\n錯誤:avatar article 錯誤!!\navatar=" + a->code + "\navatar.article.path=" + art->path);
    }
    if (a->music && !file("audio/" + *a->music + ".mp3"))
      return fail("\n錯誤:avatar music 錯誤!!\navatar=" + a->code + "\navatar.music=" + *a->music);
    if (a->prize)
      for (const std::string& name : infoNames(s_.user, *a->prize))
        if (name.empty()) return fail("\n錯誤:avatar.prize 錯誤!!\nvatar=" + a->name + ", prize=");
    if (a->gift) {
      const std::string giftText = str(raw, "gift");
      // Names are matched to the parsed gift entries by index. A list shorter than the gift yields
      // an empty name, which fails.
      const std::vector<std::string> names = infoNames(s_.user, raw.contains("gift") ? raw["gift"] : Json(giftText));
      std::string expected;
      for (std::size_t i = 0; i < a->gift->size(); ++i) {
        const RsEntry& e = (*a->gift)[i];
        const std::string name = i < names.size() ? names[i] : std::string();
        if (name.empty()) return fail("\n錯誤:avatar.gift 錯誤!!\navatar=" + a->name + ", gift=");
        // The expected text grows from entry to entry, and desc must contain it unbroken and in
        // the same order. For a skill A followed by an item B with amount 3, the first round looks
        // for "A+" and the second for "A+Bx3".
        if (e.type == "attr" || e.type == "skill") expected += name + "+";
        else expected += name + "x" + numberToText(e.amount.value_or(1));
        if (!has(a->desc, expected))
          return fail("\n錯誤:avatar.desc 錯誤!!\navatar=" + a->name + "\ngift=" + giftText + "\ndesc=" + a->desc);
      }
    }
  }
  // A missing chat kind does not stop the check, but it still fails it.
  if (failures_ == before) ok(_F("檢查 _AVATAR(%d)...PASS!!", static_cast<int>(rows.size())));
}

}  // namespace morvane::dialog
