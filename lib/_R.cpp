/*
 * Loads textures, image sheets and particle types on demand and hands the same object to later
 * callers that use the same name. Textures carry a reference count; a built sheet holds one such
 * reference, noted in sheetTexture_, and gives it back in releaseSheet. Sheets rest on textures
 * and particle types may rest on sheets, so preloadAll walks those manifest sections in that
 * order. loadR declares the cache and installs the hooks through which particles and bitmap fonts
 * take their images from it.
 */
#include "lib/_R.hpp"

#include <algorithm>

#include "engine/bmfont/bmfont.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/particles.hpp"
#include "lib/audioEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/timing.hpp"
#include "lib/ui/shader/shader.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr double kWarmSize = 24;


std::vector<eng::SheetFrame> framesOf(const Json& list) {
  std::vector<eng::SheetFrame> out;
  for (const Json& f : list)
    out.push_back({f.value("x", 0.0), f.value("y", 0.0), f.value("width", 0.0), f.value("height", 0.0)});
  return out;
}

}  // namespace

TextureRef TextureRef::fromJson(const Json& ref) {
  if (ref.is_string()) return {ref.get<std::string>()};
  return {ref.value("path", std::string()), ref.value("dir", std::string("res"))};
}

// Anything but an array gives no sequences; that covers the null which preloadSheet stores when it
// gets options without seq.
std::vector<eng::SpriteSequence> sheetSequences(const Json& seq) {
  std::vector<eng::SpriteSequence> out;
  if (!seq.is_array()) return out;
  for (const Json& s : seq) {
    eng::SpriteSequence q{.name = s.value("name", std::string()), .start = s.value("start", 1),
                          .count = s.value("count", 1), .frames = {}, .timeMs = s.value("time", 0.0),
                          .loopCount = s.value("loopCount", 0)};
    if (s.contains("frames")) q.frames = s["frames"].get<std::vector<int>>();
    out.push_back(std::move(q));
  }
  return out;
}

std::pair<std::shared_ptr<eng::Texture>, int> ResourceCache::preloadTexture(const std::string& path,
                                                                            const std::string& dir) {
  auto& entries = texture[dir];
  // The count goes up before the pair is returned, so the second request for a path reports 2.
  // Each successful request needs its own releaseTexture.
  if (auto it = entries.find(path); it != entries.end()) return {it->second.texture, ++it->second.count};
  const auto base = fileLayer().getDir(dir);
  std::shared_ptr<eng::Texture> tex = base ? eng::Texture::load(path, *base) : nullptr;
  if (!tex) {
    // The lookup by operator[] above has created the directory's map; it goes again if empty, so a
    // failed load leaves nothing behind and the next request tries the file anew.
    if (entries.empty()) texture.erase(dir);
    return {nullptr, 1};
  }
  entries[path] = {1, tex};
  return {tex, 1};
}

std::pair<std::shared_ptr<eng::Texture>, int> ResourceCache::preloadTexture(const TextureRef& ref) {
  return preloadTexture(ref.path, ref.dir);
}

// Takes no reference: the count stays as it is, so a caller must not answer this with
// releaseTexture. It looks up with find, which adds no empty directory map.
std::shared_ptr<eng::Texture> ResourceCache::getTexture(const std::string& path, const std::string& dir) const {
  const auto d = texture.find(dir);
  if (d == texture.end()) return nullptr;
  const auto it = d->second.find(path);
  return it == d->second.end() ? nullptr : it->second.texture;
}

std::shared_ptr<eng::Texture> ResourceCache::getTexture(const TextureRef& ref) const {
  return getTexture(ref.path, ref.dir);
}

void ResourceCache::releaseTexture(const std::string& path, const std::string& dir) {
  const auto d = texture.find(dir);
  if (d == texture.end()) return;
  const auto it = d->second.find(path);
  if (it == d->second.end()) return;
  // With a count of 2 the first release leaves 1 and stops here; the second reaches 0 and unloads
  // the texture.
  if (--it->second.count >= 1) return;
  it->second.texture->release();
  d->second.erase(it);
  if (d->second.empty()) texture.erase(d);
}

// Makes a throwaway text so that the engine has the font ready before its first real use. Nothing
// is recorded here, so a second call repeats the work.
void ResourceCache::preloadFont(const std::string& font) {
  auto text = std::make_shared<eng::Text>(eng::TextStyle{.text = "", .font = font, .size = kWarmSize});
  text->setPosition(W() + CX(), CY());
  (void)text->width();  // lays the text out in that font
  text->removeSelf();
}

void ResourceCache::preloadBitmapFont(const std::string& font) {
  auto text = std::make_shared<eng::BitmapText>("1", font, kWarmSize);
  text->setPosition(W() + CX(), CY());
  text->removeSelf();
}

// A sheet already built is returned as it is, and options and seq are then ignored; call
// releaseSheet first for a new definition to take effect. Otherwise options replaces the stored
// definition before the build.
std::shared_ptr<const eng::ImageSheet> ResourceCache::preloadSheet(const std::string& name,
                                                                   const std::optional<Json>& options,
                                                                   const std::optional<Json>& seq) {
  if (auto it = sheetImg.find(name); it != sheetImg.end()) return it->second;
  if (options) sheet[name] = Json{{"sheet", *options}, {"seq", seq ? *seq : Json()}};
  const auto def = sheet.find(name);
  if (def == sheet.end()) throw ProgrammingError("_R", "no sheet definition: " + name);
  // One branch is a stored value and the other a temporary, so the expression yields a temporary
  // copy, which the const reference keeps alive to the end of the function.
  const Json& opts = def->second.contains("sheet") ? def->second["sheet"] : Json::object();
  const std::string path = opts.contains("path") ? opts.value("path", std::string()) : opts.value("texture", std::string());
  const TextureRef ref{path, opts.value("dir", std::string("res"))};
  // This takes the reference that the sheet keeps while it is built; releaseSheet finds it again
  // through sheetTexture_.
  const auto tex = preloadTexture(ref).first;
  if (!tex) throw ProgrammingError("_R", "無法載入 sheet: " + name);
  std::shared_ptr<const eng::ImageSheet> built =
      opts.contains("frames")
          ? std::make_shared<eng::ImageSheet>(tex->filename(), tex->baseDir(), framesOf(opts["frames"]))
          : std::make_shared<eng::ImageSheet>(tex->filename(), tex->baseDir(), opts.value("width", 0.0),
                                              opts.value("height", 0.0), opts.value("numFrames", 1));
  sheetImg[name] = built;
  sheetTexture_[name] = ref;
  return built;
}

// Only the built sheet and its texture reference go. The definition stays in sheet, so
// preloadSheet can build the name again without options.
void ResourceCache::releaseSheet(const std::string& name) {
  const auto it = sheetImg.find(name);
  if (it == sheetImg.end()) return;
  sheetImg.erase(it);
  // The strings passed on live inside this map entry, so it is erased only after releaseTexture
  // has used them.
  if (auto ref = sheetTexture_.find(name); ref != sheetTexture_.end()) {
    releaseTexture(ref->second.path, ref->second.dir);
    sheetTexture_.erase(ref);
  }
}

// The first definition of a name wins; later calls with that name return at once. A sheet that is
// undefined, cannot be loaded or has no frame is logged, and the type is still registered without
// it.
void ResourceCache::preloadParticle(const std::string& name, const Json& definition) {
  if (particle.contains(name)) return;
  eng::ParticleProps props = eng::ParticleProps::fromJson(definition);
  // An imagePath takes precedence: the named sheet is looked up only when the definition has none.
  if (!definition.contains("imagePath") && definition.contains("imageSheet") && definition["imageSheet"].is_string()) {
    const std::string sheetName = definition["imageSheet"].get<std::string>();
    // A type registers once, so its sheet is built now if it is defined but not built yet.
    std::shared_ptr<const eng::ImageSheet> built;
    if (auto it = sheetImg.find(sheetName); it != sheetImg.end()) {
      built = it->second;
    } else if (sheet.contains(sheetName)) {
      // preloadSheet throws when the image cannot be loaded; catching that here keeps one bad
      // sheet from ending the whole preload.
      try {
        built = preloadSheet(sheetName);
      } catch (const ProgrammingError& e) {
        ps("[_R] error: particle type \"" + name + "\": " + e.text());
      }
    } else {
      ps("[_R] error: particle type \"" + name + "\": no sheet \"" + sheetName + "\"");
    }
    if (built && built->frameCount() < 1) {
      ps("[_R] error: particle type \"" + name + "\": the sheet \"" + sheetName + "\" has no frame");
      built = nullptr;
    }
    if (built) {
      props.imageSheet = built;
      if (auto def = sheet.find(sheetName); def != sheet.end() && def->second.contains("seq"))
        props.animationInfo = sheetSequences(def->second["seq"]);
      for (const eng::SpriteSequence& q : props.animationInfo)
        for (int i = 1; i <= std::max(1, q.length()); ++i)
          if (const int f = q.sheetFrame(i); f < 1 || f > built->frameCount()) {
            ps("[_R] error: particle type \"" + name + "\": the sheet \"" + sheetName + "\" has no frame " +
               std::to_string(f));
            props.animationInfo.clear();
            break;
          }
    }
  }
  eng::Fx::registerType(name, std::move(props));
  // Noted after the registration, so a name whose registration throws can be tried again.
  particle.insert(name);
}

void ResourceCache::preloadAll(Json& manifest, const std::function<void(int, int)>& progress) {
  int total = 0, done = 0;
  // The total is taken before the texture section is emptied below. A manifest with 2 textures, 1
  // sheet and 1 font reports (4, 1) up to (4, 4); an entry whose texture fails to load still
  // counts as done.
  for (const auto& [key, section] : manifest.items()) total += static_cast<int>(section.size());
  const auto step = [&] {
    ++done;
    if (progress) progress(total, done);
  };
  // Returns a copy, or null for an absent section, and looping over null runs no pass.
  auto section = [&](const char* key) -> Json { return manifest.contains(key) ? manifest[key] : Json(); };

  // Kept in a named variable because items() only refers to the value it walks; called on the
  // temporary from section(), it could outlive that value inside the loop.
  const Json audio = section("audio");
  for (const auto& [name, e] : audio.items()) {
    AUDIO().setPath(e.value("type", std::string("sound")), name, e.value("path", std::string()),
                    e.value("preload", false), e.value("release", false));
    step();
  }
  const Json textures = section("texture");
  // Emptied in the caller's manifest, so walking the same manifest again does not take a second
  // reference to each texture.
  if (manifest.contains("texture")) manifest["texture"] = Json::array();
  for (const Json& ref : textures) {
    preloadTexture(TextureRef::fromJson(ref));
    step();
  }
  if (manifest.contains("sheet")) {
    // The manifest's definitions replace the stored ones as a whole, while sheets already built
    // remain in sheetImg.
    sheet.clear();
    for (const auto& [name, def] : manifest["sheet"].items()) sheet[name] = def;
    for (const auto& [name, def] : manifest["sheet"].items()) {
      // The others stay mere definitions until preloadSheet is called for them, as preloadParticle
      // does below for the sheets it needs.
      if (def.value("preload", false)) preloadSheet(name);
      step();
    }
  }
  for (const Json& f : section("bitmapFont")) {
    preloadBitmapFont(f.get<std::string>());
    step();
  }
  for (const Json& f : section("font")) {
    preloadFont(f.get<std::string>());
    step();
  }
  const Json particles = section("particle");
  for (const auto& [name, def] : particles.items()) {
    preloadParticle(name, def);
    step();
  }
  for (const Json& path : section("shader")) {
    requireModule(path.get<std::string>());
    step();
  }
}

ResourceCache& loadR() {
  ModuleLoad loading;
  ResourceCache& cache = declareGlobal("_R", std::make_shared<ResourceCache>());
  shader::registerModules();  // the manifest's shader section loads them by path
  eng::Fx::setClockRate([] { return speedFactor(); });  // particles live in game time
  // The two hooks form a pair on the same count, both in the default directory "res". They call
  // R() when they run and capture nothing.
  eng::Fx::setTextureHook({.acquire = [](const std::string& path) { return R().preloadTexture(path).first; },
                           .release = [](const std::string& path) { R().releaseTexture(path); }});
  eng::BitmapFonts::setSheetHook([](const std::string& pagePath, const std::vector<eng::SheetFrame>& frames) {
    Json list = Json::array();
    for (const auto& f : frames) list.push_back({{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}});
    // The page path doubles as the sheet's name, so a page that is already built is shared, and
    // the frames passed the second time are not used.
    return R().preloadSheet(pagePath, Json{{"path", pagePath}, {"frames", list}});
  });
  return cache;
}

ResourceCache& R() { return singleton<ResourceCache>("_R"); }

}  // namespace morvane
