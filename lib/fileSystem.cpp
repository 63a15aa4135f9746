#include "lib/fileSystem.hpp"

#include <algorithm>
#include <cctype>

#include "lib/cipher.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

const char* const kBadCode = "getDir()參數必須為\"doc\"或\"res\"或\"tmp\"或\"url\"或\"nil\"";

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string backupName(std::string_view name) { return std::string(name) + ".bk"; }

}  // namespace

void FILE::log(const std::string& line) const {
  if (log_) log_(line);
  else logText(line);
}

bool FILE::replace(const std::string& path, std::string_view bytes) const {
  if (gate_ && !gate_(path)) return false;
  return eng::io::atomicReplace(path, bytes).ok();
}

std::optional<eng::io::Dir> DirCode::dir() const {
  if (dir_) return dir_;
  if (!text_) return eng::io::Dir::Resources;
  if (*text_ == "doc") return eng::io::Dir::Documents;
  if (*text_ == "res") return eng::io::Dir::Resources;
  if (*text_ == "tmp") return eng::io::Dir::Temporary;
  if (*text_ == "url") return std::nullopt;
  throw ProgrammingError("", kBadCode);
}

void FILE::setSnapshotDir(std::optional<std::string> folder) {
  snapshot_.reset();
  if (!folder) return;
  mkdir(*folder, "doc");
  snapshot_ = std::move(folder);
}

std::optional<std::string> FILE::getDir(const DirCode& code) const {
  const auto dir = code.dir();
  if (!dir) return std::nullopt;
  return eng::io::root(*dir);
}

std::optional<std::string> FILE::getPath(std::string_view name, const DirCode& code) const {
  const auto dir = code.dir();
  if (!dir) return std::string(name);
  if (code.isDoc() && snapshot_) return eng::io::pathFor(*snapshot_ + "/" + std::string(name), *dir);
  return eng::io::pathFor(name, *dir);
}

std::vector<ScanEntry> FILE::scanDir(std::string_view folder, const DirCode& code) const {
  std::vector<ScanEntry> out;
  const auto base = getPath(folder, code);
  if (!base) return out;
  for (const std::string& name : eng::io::list(*base).value_or(std::vector<std::string>{})) {
    ScanEntry e{name, *base + "/" + name, {}};
    if (auto attr = eng::io::attributes(e.path)) e.attr = *attr;
    out.push_back(std::move(e));
  }
  return out;
}

void FILE::mkdir(std::string_view folder, const DirCode& code) const {
  std::string sofar;
  for (std::size_t start = 0; start <= folder.size();) {
    const std::size_t slash = std::min(folder.find('/', start), folder.size());
    const std::string_view part = folder.substr(start, slash - start);
    start = slash + 1;
    if (part.empty()) continue;
    if (!sofar.empty()) sofar += '/';
    sofar += part;
    if (auto path = getPath(sofar, code)) eng::io::mkdir(*path);
  }
}

void FILE::rmdir(std::string_view folder, const DirCode& code) const {
  if (auto path = getPath(folder, code)) eng::io::rmdir(*path);
}

bool FILE::exists(std::optional<std::string_view> name, const DirCode& code) const {
  if (!name) return false;
  const bool res = code.dir() == eng::io::Dir::Resources && !code.isUrl();
  if (res) {
    const std::string l = lower(*name);
    if (l.find(".png") != std::string::npos || l.find(".jpg") != std::string::npos)
      return imgExists(name, code);
  }
  const auto path = getPath(*name, code);
  return path && eng::io::exists(*path);
}

bool FILE::imgExists(std::optional<std::string_view> name, const DirCode& code) const {
  if (!name) return false;
  const auto path = getPath(*name, code);
  return path && eng::io::imageLoadable(*path).ok;
}

eng::io::Status FILE::delete_(std::string_view name, const DirCode& code) const {
  const auto path = getPath(name, code);
  if (!path) return {"no path"};
  return eng::io::remove(*path);
}

bool FILE::copy(std::string_view from, const DirCode& fromCode, std::string_view to, const DirCode& toCode,
                bool overwrite) const {
  const auto source = getPath(from, fromCode), target = getPath(to, toCode);
  if (!source || !target) return false;
  if (!overwrite && eng::io::exists(*target)) return false;
  if (!eng::io::exists(*source)) return false;
  // Whether the target can be written at all: a file made beside it and removed again.
  const auto probe = eng::io::makeTempBeside(*target);
  if (!probe) {
    log("writeFileName open error!");
    return false;
  }
  eng::io::remove(*probe);
  // The whole source is read before the target is touched, and the target is replaced only once
  // the copy is complete: a failed copy leaves the target as it was.
  const auto bytes = eng::io::readAll(*source);
  if (!bytes) {
    log("read error!");
    return false;
  }
  if (!replace(*target, *bytes)) {
    log("write error!");
    return false;
  }
  return true;
}

std::optional<std::string> FILE::load(std::string_view name, const DirCode& code) const {
  const auto path = getPath(name, code);
  if (!path) return std::nullopt;
  return eng::io::readAll(*path);
}

bool FILE::save(std::string_view bytes, std::string_view name, const DirCode& code) const {
  const auto path = getPath(name, code);
  if (!path || !replace(*path, bytes)) {
    log("Error writing data to file.");
    return false;
  }
  return true;
}

FILE::Decoded FILE::decode(const std::string& text, bool decrypt) const {
  std::optional<std::string> plain;
  if (decrypt) {
    plain = opensslDecode(std::optional<std::string_view>(text));
    if (!plain) return {std::nullopt, true};
  }
  Json value = parseJson(plain ? *plain : text);
  if (value.is_discarded()) return {};
  return {std::move(value), false};
}

std::optional<std::string> FILE::loadTwice(std::string_view name, const DirCode& code) const {
  if (auto text = load(name, code)) return text;
  return load(name, code);  // a second try, as a file being replaced may be missing for a moment
}

Json FILE::loadData(std::string_view name, const Json& def, const DirCode& code, bool decrypt,
                    bool backup) const {
  const auto failed = [&](const Decoded& d) { return d.cipherFailed ? def : Json(nullptr); };
  std::optional<Decoded> main;
  if (auto text = loadTwice(name, code)) {
    main = decode(*text, decrypt);
    if (main->value) return *main->value;
  }
  if (!backup) return main ? failed(*main) : def;
  // The main file is missing or damaged: the previous generation stands in for it.
  if (auto text = load(backupName(name), code)) {
    const Decoded bk = decode(*text, decrypt);
    if (bk.value) return *bk.value;
    if (!main) return failed(bk);
  }
  return main ? failed(*main) : def;
}

bool FILE::saveData(std::string_view name, const Json& value, const DirCode& code, bool encrypt,
                    bool backup) const {
  const std::string bk = backupName(name);
  if (backup) {
    // Only a main file that still reads back whole becomes the backup; a damaged one would
    // destroy the good generation in the ".bk".
    const auto current = load(name, code);
    if (current && decode(*current, encrypt).value) copy(name, code, bk, code, true);
  }
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (encrypt) text = opensslEncode(text, cipherKey());
  const bool written = save(text, name, code) || save(text, name, code);
  const auto bkPath = getPath(bk, code);
  if (backup && bkPath && !eng::io::exists(*bkPath)) copy(name, code, bk, code, true);
  return written;
}

FILE fileLayer() {
  const std::any* v = globals().peek("_FILE");
  const auto* p = v ? std::any_cast<std::shared_ptr<FILE>>(v) : nullptr;
  return p && *p ? **p : FILE{};
}

}  // namespace morvane
