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

// The project's CJK family (fonts-noto-cjk), else the best CJK family fontconfig offers.
std::string projectCjkFamily() {
  for (const char* p : {"Noto Sans CJK TC", "sans-serif:lang=zh-tw", "sans-serif:lang=zh-cn"}) {
    Pattern font = match(p);
    if (font && coversCjk(font.get())) return firstFamily(font.get());
  }
  return "sans-serif";  // no CJK font installed: texts still render, with missing glyphs
}

// The names the game asks for on the phones and desktops it was written for. Each means "the
// platform's CJK face", which here is always the project's family, whether or not a font of that
// name happens to be installed, so that a scene draws in one face on every machine.
bool isPlatformName(const std::string& family) {
  static const char* const names[] = {"droid sans fallback", "systemfont", "helvetica", "helveticaneue",
                                      "helvetica neue"};
  const std::string l = lower(family);
  return std::any_of(std::begin(names), std::end(names), [&l](const char* n) { return l == n; });
}

std::string resolveUncached(const std::string& requested) {
  std::string family = requested;
  for (const char* suffix : {"-Bold", " Bold", "-bold", " bold", "Bold"})
    if (family.size() > std::char_traits<char>::length(suffix) &&
        family.ends_with(suffix))
      family.resize(family.size() - std::char_traits<char>::length(suffix));
  if (!family.empty() && !isPlatformName(family) && family.find_first_of(":,") == std::string::npos) {
    Pattern font = match(family);
    if (font && hasFamily(font.get(), family) && coversCjk(font.get())) return family;
  }
  return projectCjkFamily();
}

}  // namespace

std::string resolveFontFamily(const std::string& requested) {
  // Fontconfig's answer does not change while its configuration stays the same.
  static std::map<std::pair<FcConfig*, std::string>, std::string> cache;
  const auto key = std::make_pair(FcConfigGetCurrent(), requested);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, resolveUncached(requested)).first;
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
