#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/render/fonts.hpp"

namespace {

namespace fs = std::filesystem;

// The file of the installed face fontconfig gives for `family`.
std::string fileOf(const std::string& family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pat, &result);
  FcChar8* file = nullptr;
  std::string out;
  if (font && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) out = reinterpret_cast<char*>(file);
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pat);
  return out;
}

// While alive, fontconfig answers from the machine's configuration plus `extra` (elements inside
// <fontconfig>), with its cache in a folder of its own; the machine's configuration comes back after.
class FontConfigScope {
 public:
  FontConfigScope(const fs::path& dir, const std::string& extra) {
    previous_ = FcConfigReference(nullptr);
    const std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                            "<cachedir>" + (dir / "cache").string() + "</cachedir>\n"
                            "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n" +
                            extra + "</fontconfig>\n";
    config_ = FcConfigCreate();
    ok_ = FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) &&
          FcConfigBuildFonts(config_) && FcConfigSetCurrent(config_);
  }
  ~FontConfigScope() {
    FcConfigSetCurrent(previous_);
    FcConfigDestroy(previous_);
    FcConfigDestroy(config_);
  }
  bool ok() const { return ok_; }

 private:
  FcConfig* previous_ = nullptr;
  FcConfig* config_ = nullptr;
  bool ok_ = false;
};

// Whether fontconfig lists an installed face whose family is exactly `family`.
bool installed(const std::string& family) {
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  const bool any = set && set->nfont > 0;
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return any;
}

// A machine with and a machine without a font named "Droid Sans Fallback": the first gets one from a
// test font folder (a CJK face renamed as it is scanned), the second has any such font rejected.
// On both, every platform name gives the project's family.
TEST(NewcomerRunFonts, PlatformNamesGiveTheProjectFamilyWithAndWithoutDroidSansFallback) {
  const std::string project = eng::resolveFontFamily("");
  ASSERT_EQ(project, "Noto Sans CJK TC") << "fonts-noto-cjk is the project's CJK font";
  const std::string cjkFile = fileOf(project);
  ASSERT_FALSE(cjkFile.empty());

  const fs::path dir = fs::temp_directory_path() / ("morvane-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir / "fonts");
  fs::create_symlink(cjkFile, dir / "fonts" / ("droid" + fs::path(cjkFile).extension().string()));
  const std::string fontsDir = (dir / "fonts").string();
  const struct {
    const char* machine;
    bool droidInstalled;
    std::string config;
  } machines[] = {
      {"with Droid Sans Fallback", true,
       "<dir>" + fontsDir + "</dir>\n<match target=\"scan\"><test name=\"file\" compare=\"contains\"><string>" +
           fontsDir + "</string></test><edit name=\"family\" mode=\"assign_replace\">"
                      "<string>Droid Sans Fallback</string></edit></match>\n"},
      {"without Droid Sans Fallback", false,
       "<selectfont><rejectfont><pattern><patelt name=\"family\"><string>Droid Sans Fallback</string>"
       "</patelt></pattern></rejectfont></selectfont>\n"},
  };
  for (const auto& m : machines) {
    SCOPED_TRACE(m.machine);
    FontConfigScope scope(dir, m.config);
    ASSERT_TRUE(scope.ok());
    ASSERT_EQ(installed("Droid Sans Fallback"), m.droidInstalled);
    for (const char* name : {"", "Droid Sans Fallback", "Droid Sans Fallback Bold", "systemFont", "systemFontBold",
                             "HelveticaNeue-Bold", "Helvetica"})
      EXPECT_EQ(eng::resolveFontFamily(name), project) << name;
    EXPECT_EQ(eng::resolveFontFamily(project), project);  // the project's family is kept as it is
  }
  fs::remove_all(dir);
}

}  // namespace
