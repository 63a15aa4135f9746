#include "engine/render/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace eng {

namespace {

// Characters a family must have to count as covering Traditional Chinese.
constexpr FcChar32 kCjkSample[] = {0x6B61, 0x8FCE, 0x4F86, 0x5230, 0x9AD4, 0x7E41};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

bool coversCjk(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  return std::all_of(std::begin(kCjkSample), std::end(kCjkSample),
                     [cs](FcChar32 c) { return FcCharSetHasChar(cs, c); });
}

bool hasFamily(FcPattern* font, const std::string& wanted) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (lower(reinterpret_cast<const char*>(name)) == lower(wanted)) return true;
  return false;
}

std::string firstFamily(FcPattern* font) {
  FcChar8* name = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(name);
}

// The font fontconfig picks for a pattern text such as "sans-serif:lang=zh-tw".
Pattern match(const std::string& patternText) {
  Pattern pat(FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str())));
  if (!pat) return nullptr;
  FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  FcDefaultSubstitute(pat.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pat.get(), &result));
}

std::string fallbackCjkFamily() {
  for (const char* p : {"Noto Sans CJK TC", "sans-serif:lang=zh-tw", "sans-serif:lang=zh-cn"}) {
    Pattern font = match(p);
    if (font && coversCjk(font.get())) return firstFamily(font.get());
  }
  return "sans-serif";  // no CJK font installed: texts still render, with missing glyphs
}

std::string resolveUncached(const std::string& requested) {
  std::string family = requested;
  for (const char* suffix : {"-Bold", " Bold", "-bold", " bold"})
    if (family.size() > std::char_traits<char>::length(suffix) &&
        family.ends_with(suffix))
      family.resize(family.size() - std::char_traits<char>::length(suffix));
  if (!family.empty() && family.find_first_of(":,") == std::string::npos) {
    Pattern font = match(family);
    if (font && hasFamily(font.get(), family) && coversCjk(font.get())) return family;
  }
  return fallbackCjkFamily();
}

}  // namespace

std::string resolveFontFamily(const std::string& requested) {
  static std::map<std::string, std::string> cache;  // fontconfig's answer does not change in a run
  auto it = cache.find(requested);
  if (it == cache.end()) it = cache.emplace(requested, resolveUncached(requested)).first;
  return it->second;
}

bool fontNameIsBold(const std::string& requested) {
  return lower(requested).find("bold") != std::string::npos;
}

}  // namespace eng

#ifdef MORVANE_ASAN
// fontconfig keeps a process-wide configuration and font cache that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
