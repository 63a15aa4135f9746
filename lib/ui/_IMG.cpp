/*
 * Turns an image source into a display object. makeImage picks one maker by the kind of source,
 * and each maker answers null when its source cannot be used. IMG then applies the options to that
 * image, or puts it in an ImgHolder, whose setImg goes through makeImage again for each swap. A
 * cached texture's reference is taken in fromTexture and given back in TextureImage::finalize, so
 * the two must agree on path and directory.
 */
#include "lib/ui/_IMG.hpp"

#include <any>

#include "engine/io/files.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Looks the cache up on each call. The pointer form of any_cast gives null instead of throwing
// when "_R" holds another type, so callers have one null case to handle.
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
  // Compares whole segments, split at either slash: "a/../b" gives "a", then "..", and is refused,
  // while "a..b" is one segment and passes. A trailing slash leaves start equal to the size, which
  // compare still accepts as an empty segment.
  while (ok && start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) ok = false;
    start = end + 1;
  }
  if (!ok) ps("[_IMG] refused name:", name, dir);
  return ok;
}

eng::DisplayPtr fromTexture(const ImgTexture& t, const std::optional<std::string>& sourceDir) {
  TextureRef ref{t.path, t.dir ? *t.dir : sourceDir.value_or("res")};
  // Checked with the directory finally chosen, and before the cache is asked for anything.
  if (!safeName(ref.path, ref.dir)) return nullptr;
  ResourceCache* r = findR();
  if (!r) return nullptr;
  auto [texture, count] = r->preloadTexture(ref);
  (void)count;
  if (!texture) return nullptr;
  // The image keeps the same path and directory that were preloaded, because finalize releases by
  // them.
  return std::make_shared<TextureImage>(texture, std::move(ref));
}

eng::DisplayPtr fromSheet(const ImgSource& source) {
  std::shared_ptr<const eng::ImageSheet> sheet = source.sheet;
  // A sheet object wins over a sheet name; the name is looked up only without one.
  if (!sheet && source.sheetName) {
    ResourceCache* r = findR();
    if (!r) return nullptr;
    auto it = r->sheetImg.find(*source.sheetName);
    if (it == r->sheetImg.end()) return nullptr;  // never built here
    sheet = it->second;
  }
  if (!sheet) return nullptr;
  // sheetIdx wins over idx. Frames run from 1 to frameCount, so on a sheet of 12 both 0 and 13
  // give no image.
  const int frame = source.sheetIdx ? *source.sheetIdx : source.idx.value_or(1);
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
  // Moves the look keys out, so that the holder does not apply them a second time. The resets
  // below are needed because a moved-from optional still counts as holding a value.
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
  // The flag is set before the release, so a repeated call returns no second reference.
  if (released_) return;
  released_ = true;
  if (ResourceCache* r = findR()) r->releaseTexture(ref_.path, ref_.dir);
}

// The first kind of source present decides alone: a texture that fails to load does not fall back
// to `path`.
eng::DisplayPtr makeImage(const ImgSource& source) {
  if (source.texture) return fromTexture(*source.texture, source.dir);
  if (source.sheet || source.sheetName) return fromSheet(source);
  if (source.path) return fromFile(*source.path, source.dir);
  if (source.file) return fromFile(*source.file, source.dir);
  return nullptr;
}

eng::DisplayPtr ImgHolder::setImg() {
  // The weak reference does not keep the image alive, so it may already be gone here.
  if (eng::DisplayPtr old = img_.lock()) old->removeSelf();
  img_.reset();
  return nullptr;
}

eng::DisplayPtr ImgHolder::setImg(const std::string& path) { return setImg(ImgSource{.path = path}); }

eng::DisplayPtr ImgHolder::setImg(const ImgSource& source, SetOptions look) {
  // The old image goes first, so a source that yields nothing leaves the holder empty rather than
  // showing the previous picture.
  setImg();
  eng::DisplayPtr image = makeImage(source);
  if (!image) return nullptr;
  // Whatever parent or id the caller put in the look is overridden: the image belongs to this
  // holder and carries no id from there.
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
    // takeLook must run before the remaining options are moved into the holder. The result is
    // ignored on purpose of the form: a holder without an image is still returned and can be
    // filled later, whereas the plain form returns null.
    holder->setImg(options.image, takeLook(options.set));
    set(holder, std::move(options.set));
    return holder;
  }
  eng::DisplayPtr image = makeImage(options.image);
  if (!image) return nullptr;
  return set(image, options.set);
}

eng::DisplayPtr IMG(const std::string& path) { return IMG(ImgOptions{.image = {.path = path}}); }

ImgSource imgSourceFromJson(const Json& o) {
  ImgSource source;
  if (!o.is_object()) return source;
  if (auto it = o.find("texture"); it != o.end()) {
    if (it->is_string()) source.texture = ImgTexture(it->get<std::string>());
    else if (auto p = textOption(*it, "path")) source.texture = ImgTexture(*p, textOption(*it, "dir"));
  }
  source.dir = textOption(o, "dir");
  source.sheetName = textOption(o, "sheet");
  // The cast cuts off fractions: 2.7 selects frame 2.
  if (auto v = numberOption(o, "sheetIdx")) source.sheetIdx = int(*v);
  if (auto v = numberOption(o, "idx")) source.idx = int(*v);
  source.path = textOption(o, "path");
  source.file = textOption(o, "file");
  return source;
}

eng::DisplayPtr IMG(const Json& options, eng::Group* parent) {
  // A bare string is a file path, loaded directly and not through the texture cache.
  if (options.is_string()) {
    ImgOptions o{.image = {.path = options.get<std::string>()}};
    o.set.parent = parent;
    return IMG(std::move(o));
  }
  return IMG(ImgOptions{
      .image = imgSourceFromJson(options),
      .dynamic = flagOption(options, "dynamic").value_or(false),
      .set = restOptions(options, {"texture", "dir", "sheet", "sheetIdx", "idx", "path", "file", "dynamic", "cache"},
                         parent)});
}

}  // namespace morvane
