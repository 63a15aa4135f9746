#include "lib/ui/_IMG.hpp"

#include <any>

#include "engine/io/files.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

ResourceCache* findR() {
  const std::any* v = globals().peek("_R");
  if (!v) return nullptr;
  auto* p = std::any_cast<std::shared_ptr<ResourceCache>>(v);
  return p ? p->get() : nullptr;
}

// Names in the directories that take downloaded or saved files may come from the server or from
// other players: they must stay inside their directory.
bool safeName(const std::string& name, const std::string& dir) {
  if (dir != "doc" && dir != "tmp" && dir != "url") return true;
  bool ok = !name.empty() && name.front() != '/' && name.front() != '\\' && name.find(':') == std::string::npos;
  std::size_t start = 0;
  while (ok && start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) ok = false;
    start = end + 1;
  }
  if (!ok) ps("[_IMG] refused name:", name, dir);
  return ok;
}

eng::DisplayPtr fromTexture(const ImgTexture& t, const std::optional<std::string>& specDir) {
  TextureRef ref{t.path, t.dir ? *t.dir : specDir.value_or("res")};
  if (!safeName(ref.path, ref.dir)) return nullptr;
  ResourceCache* r = findR();
  if (!r) return nullptr;
  auto [texture, count] = r->preloadTexture(ref);
  (void)count;
  if (!texture) return nullptr;
  return std::make_shared<TextureImage>(texture, std::move(ref));
}

eng::DisplayPtr fromSheet(const ImgSpec& spec) {
  std::shared_ptr<const eng::ImageSheet> sheet = spec.sheet;
  if (!sheet && spec.sheetName) {
    ResourceCache* r = findR();
    if (!r) return nullptr;
    auto it = r->sheetImg.find(*spec.sheetName);
    if (it == r->sheetImg.end()) return nullptr;  // never built here
    sheet = it->second;
  }
  if (!sheet) return nullptr;
  const int frame = spec.sheetIdx ? *spec.sheetIdx : spec.idx.value_or(1);
  if (frame < 1 || frame > sheet->frameCount()) return nullptr;
  return std::make_shared<eng::Image>(sheet, frame);
}

eng::DisplayPtr fromFile(const std::string& path, const std::optional<std::string>& dir) {
  if (dir && !safeName(path, *dir)) return nullptr;
  const std::optional<std::string> base = dir ? fileLayer().getDir(DirCode(*dir)) : fileLayer().getDir(DirCode());
  if (!base) return nullptr;
  // The engine's image would draw a placeholder for a file it cannot read: test it first.
  if (!eng::io::imageLoadable(eng::joinPath(*base, path)).ok) return nullptr;
  return std::make_shared<eng::Image>(path, *base);
}

// The look keys that a holder hands to its image.
SetOptions takeLook(SetOptions& from) {
  SetOptions look;
  look.tint = std::move(from.tint);
  look.fill = std::move(from.fill);
  look.fillColor = std::move(from.fillColor);
  look.bg = std::move(from.bg);
  look.effect = std::move(from.effect);
  look.border = std::move(from.border);
  from.tint = from.fillColor = from.bg = ColorValue{};
  from.fill.reset();
  from.effect.reset();
  from.border.reset();
  return look;
}

}  // namespace

void TextureImage::finalize() {
  if (released_) return;
  released_ = true;
  if (ResourceCache* r = findR()) r->releaseTexture(ref_.path, ref_.dir);
}

eng::DisplayPtr makeImage(const ImgSpec& spec) {
  if (spec.texture) return fromTexture(*spec.texture, spec.dir);
  if (spec.sheet || spec.sheetName) return fromSheet(spec);
  if (spec.path) return fromFile(*spec.path, spec.dir);
  if (spec.file) return fromFile(*spec.file, spec.dir);
  return nullptr;
}

eng::DisplayPtr ImgHolder::setImg() {
  if (eng::DisplayPtr old = img_.lock()) old->removeSelf();
  img_.reset();
  return nullptr;
}

eng::DisplayPtr ImgHolder::setImg(const std::string& path) { return setImg(ImgSpec{.path = path}); }

eng::DisplayPtr ImgHolder::setImg(const ImgSpec& spec, SetOptions look) {
  setImg();
  eng::DisplayPtr image = makeImage(spec);
  if (!image) return nullptr;
  look.parent = this;
  look.id.reset();
  set(image, look);
  img_ = image;
  return image;
}

eng::DisplayPtr IMG(ImgOptions options) {
  defaultParentOf(options.set);
  if (options.dynamic) {
    auto holder = std::make_shared<ImgHolder>();
    holder->setImg(options.image, takeLook(options.set));
    set(holder, std::move(options.set));
    return holder;
  }
  eng::DisplayPtr image = makeImage(options.image);
  if (!image) return nullptr;
  return set(image, options.set);
}

eng::DisplayPtr IMG(const std::string& path) { return IMG(ImgOptions{.image = {.path = path}}); }

ImgSpec imgSpecFromJson(const Json& o) {
  ImgSpec spec;
  if (!o.is_object()) return spec;
  if (auto it = o.find("texture"); it != o.end()) {
    if (it->is_string()) spec.texture = ImgTexture(it->get<std::string>());
    else if (auto p = textOption(*it, "path")) spec.texture = ImgTexture(*p, textOption(*it, "dir"));
  }
  spec.dir = textOption(o, "dir");
  spec.sheetName = textOption(o, "sheet");
  if (auto v = numberOption(o, "sheetIdx")) spec.sheetIdx = int(*v);
  if (auto v = numberOption(o, "idx")) spec.idx = int(*v);
  spec.path = textOption(o, "path");
  spec.file = textOption(o, "file");
  return spec;
}

eng::DisplayPtr IMG(const Json& options, eng::Group* parent) {
  if (options.is_string()) {
    ImgOptions o{.image = {.path = options.get<std::string>()}};
    o.set.parent = parent;
    return IMG(std::move(o));
  }
  return IMG(ImgOptions{
      .image = imgSpecFromJson(options),
      .dynamic = flagOption(options, "dynamic").value_or(false),
      .set = restOptions(options, {"texture", "dir", "sheet", "sheetIdx", "idx", "path", "file", "dynamic", "cache"},
                         parent)});
}

}  // namespace morvane
