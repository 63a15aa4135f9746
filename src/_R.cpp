/*
 * Builds the resource manifest as one JSON object out of name lists and small builder functions.
 * Sounds, sheets and particle types each have a section function, and the particle looks come
 * mostly from five families that differ in size, speed, weight or colour. makeResourceManifest
 * assembles a new object on every call, while resourceManifest keeps one per engine, so changes
 * made through its reference last. isManifestMusic asks a new object and is therefore untouched by
 * such changes.
 */
#include "src/_R.hpp"

#include <memory>

#include "engine/core/engine.hpp"

namespace morvane {

namespace {

// Expands the groups into one entry per name: "coin" becomes type "sound", path "audio/coin.mp3",
// preload true, release false. The name is both key and file name, so it must match the mp3 and be
// unique across groups; a repeated name would take the later group's settings.
Json audioSection() {
  // One set of flags shared by all its names. To change the flags of a single track, move its name
  // to another group.
  struct Group {
    const char* type;
    bool preload, release;
    std::vector<const char*> names;
  };
  const Group groups[] = {
      {"sound", true, false, {"click", "click_2", "click_3", "start", "gift", "collect", "coin", "rival_wrong"}},
      {"sound", false, false, {"hit", "blip", "drop", "slice", "impact", "levelup", "close_door", "user_wrong",
                               "user_correct", "rival_correct"}},
      {"music", false, false, {"main"}},
      {"music", false, true, {"fin_win", "fin_lose", "play_1", "play_2", "play_easy_1", "play_boss_1", "play_boss_2",
                              "live_1", "live_2", "pvf_1", "pvf_2", "relax_1", "relax_2", "tech_1", "sport_1",
                              "japan_1", "classical_1", "classical_2", "halloween"}},
  };
  Json out = Json::object();
  for (const Group& g : groups)
    for (const char* n : g.names)
      out[n] = {{"type", g.type}, {"path", std::string("audio/") + n + ".mp3"}, {"preload", g.preload},
                {"release", g.release}};
  return out;
}

// A strip of `count` square frames of `size` pixels, with one looping sequence over all of them.
Json stripSheet(const std::string& file, int size, int count, double timeMs, bool preload = false) {
  // count is used twice, as the number of frames in the picture and as the length of the sequence,
  // which starts at frame 1. With 8 frames the sequence covers 1 to 8.
  Json def = {{"sheet", {{"path", "img/sheet/" + file}, {"width", size}, {"height", size}, {"numFrames", count}}},
              {"seq", Json::array({{{"name", "play"}, {"start", 1}, {"count", count}, {"time", timeMs}}})}};
  // The key is written only when wanted, so a sheet without it is one that did not ask for
  // preloading; "safe" is the one that does.
  if (preload) def["preload"] = true;
  return def;
}

Json sheetSection() {
  Json out = Json::object();
  // Particle types refer to sheets by these keys: coins() names "coin" and sp_halo names "ring".
  // Renaming either key here means renaming it there too.
  out["coin"] = stripSheet("coin.png", 64, 8, 600);
  out["token"] = stripSheet("token.png", 64, 8, 600);
  out["light"] = stripSheet("light.png", 128, 6, 500);
  out["ring"] = stripSheet("ring.png", 128, 8, 400);
  out["answerLight"] = stripSheet("answerLight.png", 128, 6, 450);
  // The strongbox pictures: closed, empty and open with coins for gold (1-3), iron (4-6) and
  // silver (7-9), then the strongbox offered for sale (10).
  out["safe"] = stripSheet("safe.png", 256, 10, 300, true);
  return out;
}

// Looks of the particle types, shared by the families below.
const char* const kFlare = "img/particle/flare_2.png";
const char* const kSmoke = "img/particle/smoke.png";
const char* const kBeam = "img/particle/beam.png";
const char* const kSpark = "img/particle/spark.png";
const char* const kShard = "img/particle/shard.png";

// Additive glow that spreads in all directions. The fade delay follows the lifetime at 40 percent,
// so a life of 500 starts fading at 200 and the default 700 at 280; changing life keeps the
// proportions.
Json flare(double size, Json color, double life = 700) {
  return {{"imagePath", kFlare}, {"size", size}, {"blend", "add"}, {"speed", 20}, {"speedVar", 30},
          {"directionSpread", 360}, {"alphaStart", 0.9}, {"fadeOutSpeed", 1.6}, {"fadeOutDelay", life * 0.4},
          {"scaleStart", 0.6}, {"scaleVar", 0.5}, {"scaleSpeed", 0.4}, {"life", life}, {"colorStart", color}};
}
// The speed variation is 40 percent of the speed, so 220 varies by 88. Lifetime and fade are
// fixed, which means a faster coin travels further rather than living longer.
Json coins(double speed, double weight) {
  return {{"imageSheet", "coin"}, {"size", 28}, {"speed", speed}, {"speedVar", speed * 0.4}, {"directionSpread", 50},
          {"weight", weight}, {"spin", 0}, {"scaleVar", 0.3}, {"life", 1200}, {"fadeOutSpeed", 2}, {"fadeOutDelay", 900}};
}
// Callers choose only size and starting alpha; drift, growth and the 2400 lifetime are common to
// all smoke, so an edit here changes every smoke type at once.
Json smoke(double size, double alpha) {
  return {{"imagePath", kSmoke}, {"size", size}, {"speed", 15}, {"speedVar", 15}, {"directionSpread", 120},
          {"alphaStart", alpha}, {"fadeInSpeed", 2}, {"fadeOutSpeed", 0.6}, {"fadeOutDelay", 800},
          {"scaleSpeed", 0.3}, {"rotationSpread", 360}, {"spin", 20}, {"life", 2400}};
}
// Speed 0 keeps the beam where it was emitted, and it moves only by spinning. anchorY 1 puts the
// anchor at an end of the picture instead of its middle, so the beam sweeps round that end.
Json beam(double size, Json color) {
  return {{"imagePath", kBeam}, {"size", size}, {"blend", "add"}, {"speed", 0}, {"rotationSpread", 360},
          {"spin", 40}, {"alphaStart", 0.7}, {"fadeInSpeed", 1.5}, {"fadeOutSpeed", 1}, {"fadeOutDelay", 1200},
          {"life", 2200}, {"colorStart", color}, {"anchorY", 1}};
}
// The variation is 60 percent of the speed, so 260 varies by 156, a wider spread than coins have.
// faceMotion turns each streak along its path.
Json sparks(double speed, Json color) {
  return {{"imagePath", kSpark}, {"size", 10}, {"blend", "add"}, {"speed", speed}, {"speedVar", speed * 0.6},
          {"directionSpread", 360}, {"faceMotion", true}, {"weight", 1}, {"life", 600}, {"fadeOutSpeed", 2.5},
          {"fadeOutDelay", 250}, {"colorStart", color}};
}

// The keys are the names by which particle types are looked up. A type that fits no family is
// written out in full, and its omitted keys are left to the particle engine's defaults.
Json particleSection() {
  // Three numbers in braces become a JSON array, here red, green and blue from 0 to 1. The value
  // is copied into each type, so types sharing a colour can be changed separately later.
  const Json gold = {1, 0.85, 0.35}, white = {1, 1, 1}, blue = {0.45, 0.75, 1}, violet = {0.75, 0.5, 1},
             red = {1, 0.4, 0.3};
  Json out = Json::object();
  out["answer_electric"] = sparks(260, blue);
  out["answer_flare"] = flare(90, white, 500);
  out["answer_line"] = {{"imagePath", kBeam}, {"size", 6}, {"blend", "add"}, {"speed", 400}, {"emissionLine", 120},
                        {"faceMotion", true}, {"life", 350}, {"fadeOutSpeed", 3}, {"colorStart", white}};
  out["bank_coin"] = coins(220, 4);
  out["bank_flare"] = flare(70, gold);
  out["bet_coin_bottom"] = coins(160, 5);
  out["bet_coin_top"] = coins(260, 5);
  out["bet_flare_bottom"] = flare(60, gold, 500);
  out["bet_flare_top"] = flare(80, gold, 500);
  out["chestFlare"] = flare(120, gold, 900);
  out["clock_beam"] = beam(140, red);
  out["clock_smok"] = smoke(60, 0.5);
  out["fly_coin_gold_flare"] = flare(50, gold, 400);
  out["fly_token_flare"] = flare(50, violet, 400);
  out["gemFlare"] = flare(80, {0.5, 1, 0.85});
  out["lottery_flare"] = flare(100, white, 900);
  out["report_reward_coin"] = coins(300, 6);
  out["report_reward_flare"] = flare(110, gold, 800);
  out["rune_beam_bg"] = beam(220, violet);
  out["rune_smoke_bg"] = smoke(140, 0.35);
  out["rune_smoke_fg"] = smoke(90, 0.55);
  out["safe_coin_close"] = coins(120, 6);
  out["safe_coin_open"] = coins(280, 5);
  out["safe_flare_close"] = flare(90, gold, 500);
  out["safe_flare_open"] = flare(150, gold, 900);
  out["spBeam"] = beam(200, white);
  out["spCloud"] = smoke(160, 0.4);
  out["sp_energy"] = sparks(140, violet);
  out["sp_explosion_1"] = sparks(420, red);
  out["sp_explosion_2"] = sparks(320, gold);
  out["sp_fever"] = flare(70, red, 600);
  out["sp_firework"] = sparks(360, white);
  out["sp_flare"] = flare(100, white);
  // Draws from the sheet "ring" instead of a picture file. With speed 0 it stays in place and is
  // seen only as a ring growing from scale 0.4 while it fades.
  out["sp_halo"] = {{"imageSheet", "ring"}, {"size", 180}, {"blend", "add"}, {"speed", 0}, {"scaleStart", 0.4},
                    {"scaleSpeed", 1.2}, {"fadeOutSpeed", 1.5}, {"life", 700}};
  out["sp_shard"] = {{"imagePath", kShard}, {"size", 18}, {"speed", 300}, {"speedVar", 150}, {"directionSpread", 360},
                     {"spin", 360}, {"rotationSpread", 360}, {"weight", 3}, {"life", 900}, {"fadeOutSpeed", 2},
                     {"fadeOutDelay", 500}};
  out["sp_smoke"] = smoke(110, 0.5);
  // Reuses the beam picture at size 4, stretched out by a long emission line and high speed;
  // unlike answer_line it sets neither blend nor colour.
  out["speed_line"] = {{"imagePath", kBeam}, {"size", 4}, {"speed", 900}, {"emissionLine", 400}, {"alphaStart", 0.6},
                       {"faceMotion", true}, {"life", 300}};
  out["spot_light"] = beam(260, {1, 0.95, 0.8});
  // Gives a list of pictures under "texture" where the other types name one imagePath or
  // imageSheet.
  out["win_confetti"] = {{"texture", {"img/particle/confetti/1.jpg", "img/particle/confetti/5.jpg"}},
                         {"size", 14}, {"speed", 260}, {"speedVar", 120}, {"directionSpread", 70}, {"weight", 2},
                         {"spin", 200}, {"rotationSpread", 360}, {"life", 2600}, {"fadeOutSpeed", 1},
                         {"fadeOutDelay", 1800}};
  out["win_flare"] = flare(130, gold, 1000);
  return out;
}

// Engine service that holds the shared manifest. It starts empty because the engine constructs it;
// resourceManifest fills it on first use.
struct ManifestSlot {
  explicit ManifestSlot(eng::Engine&) {}
  std::unique_ptr<Json> manifest;
};

}  // namespace

Json makeResourceManifest() {
  // The outer braces become an object because every entry is a pair that begins with a string. An
  // inner list of two strings, such as the shaders, becomes an array and not a key with a value.
  return {
      {"shader", {"lib/ui/shader/outline", "lib/ui/shader/glow"}},
      {"audio", audioSection()},
      {"texture", {"img/particle/flare_2.png", "img/particle/spark.png"}},
      {"sheet", sheetSection()},
      {"bitmapFont", {"number", "title", "droid", "mono", "flat", "corpo", "safe"}},
      {"font", {"systemFont", "systemFontBold"}},
      {"particle", particleSection()},
  };
}

// The reference points into the engine's slot, so it must not be kept beyond that engine. A new
// engine has an empty slot and gets an unwalked manifest.
Json& resourceManifest() {
  auto& slot = eng::engine().service<ManifestSlot>();
  if (!slot.manifest) slot.manifest = std::make_unique<Json>(makeResourceManifest());
  return *slot.manifest;
}

bool isManifestMusic(const std::string& name) {
  // Builds the entire manifest for each question, so keep the answer rather than asking every
  // frame. "main" gives true; "coin", a sound, and unknown names give false.
  const Json audio = makeResourceManifest().value("audio", Json::object());
  const auto it = audio.find(name);
  return it != audio.end() && it->is_object() && it->value("type", "") == "music";
}

}  // namespace morvane
