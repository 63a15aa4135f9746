#include "plugin/deploy.hpp"

#include <any>
#include <memory>

#include "engine/core/engine.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr int kFirst = 32;
constexpr int kRange = 95;  // printable ASCII, 32 to 126

long long shiftOf(const ScrambleKey& key, std::size_t position) {  // position counted from 1
  switch (position % 4) {
    case 0: return key[0];
    case 1: return key[1];
    case 2: return key[2];
    default: return key[3];
  }
}

char shifted(unsigned char c, long long s) {
  long long v = (static_cast<long long>(c) - kFirst + s) % kRange;
  if (v < 0) v += kRange;
  return static_cast<char>(v + kFirst);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
    out.append(text, at, hit - at);
    out.append(to);
  }
  out.append(text, at);
  text = std::move(out);
}

std::size_t padOf(const ScrambleKey& key) { return key[4] > 0 ? static_cast<std::size_t>(key[4]) : 0; }

}  // namespace

std::string scramble(std::string_view text, const ScrambleKey& key) {
  std::string out;
  out.reserve(text.size() + padOf(key));
  for (std::size_t i = 0; i < text.size(); ++i)
    out += shifted(static_cast<unsigned char>(text[i]), shiftOf(key, i + 1));
  for (std::size_t i = 0; i < padOf(key); ++i)
    out += static_cast<char>(eng::engine().rng().uniformInt(kFirst, kFirst + kRange - 1));
  return out;
}

std::string unscramble(std::string_view text, const ScrambleKey& key) {
  const std::size_t keep = text.size() > padOf(key) ? text.size() - padOf(key) : 0;
  std::string out;
  out.reserve(keep);
  for (std::size_t i = 0; i < keep; ++i)
    out += shifted(static_cast<unsigned char>(text[i]), -shiftOf(key, i + 1));
  replaceAll(out, "ihhh", "\n");
  replaceAll(out, "ihh", "\n");
  if (!out.empty()) out.pop_back();
  return out;
}

std::string scrambleForFile(std::string_view plain, const ScrambleKey& key) {
  std::string form(plain);
  replaceAll(form, "\n", "\n\t\t\t");
  form += '\n';  // the extra last character that unscrambling drops
  std::string out = scramble(form, key);
  if (unscramble(out, key) != plain)
    throw CodeError("code holds characters that the scrambled form cannot keep (tabs, non-ASCII, \"ihh\")",
                    false);
  return out;
}

eng::script::Value runCode(std::string_view code, const std::optional<ScrambleKey>& key) {
  const std::string text = key ? unscramble(code, *key) : std::string(code);
  eng::script::Options options{.print = [](const std::string& line) { logText(line); },
                               .seed = eng::hasEngine() ? eng::engine().rng().next() : 0};
  eng::script::Compiled compiled = eng::script::compileChunk(text, options);
  if (!compiled.chunk) throw CodeError(compiled.error, true);
  eng::script::RunOutcome outcome = compiled.chunk->run();
  if (outcome.error) throw CodeError(*outcome.error, false);
  return std::move(outcome.value);
}

eng::script::Value runScript(std::string_view path, const DirCode& dir, const std::optional<std::string>& sourcePath,
                             const std::optional<ScrambleKey>& key) {
  const bool fromSource = IS_SIMULATOR() && sourcePath.has_value();
  const FILE layer = fileLayer();
  const std::optional<std::string> text = fromSource ? layer.load(*sourcePath, DirCode()) : layer.load(path, dir);
  if (!text) throw CodeError("cannot open " + std::string(fromSource ? *sourcePath : std::string(path)), false);
  eng::script::Value result = runCode(*text, fromSource ? std::nullopt : key);
  if (fromSource && key && !layer.save(scrambleForFile(*text, *key), path, dir))
    throw CodeError("cannot write " + std::string(path), false);
  return result;
}

void printEncryptedCode(std::string_view code, const ScrambleKey& key) { printText(scramble(code, key)); }

}  // namespace morvane
