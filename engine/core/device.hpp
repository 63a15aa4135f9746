// Device, screen and locale settings. Desktop defaults; tests set what they need. One Device hangs
// off each Engine (eng::device()).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng {

class Engine;

struct Insets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const Insets&) const = default;
};

struct Locale {
  std::string country = "TW";
  std::string identifier = "zh_TW";
  std::string language = "zh";
};

// Content area for a screen of w × h pixels: 320 wide and ceil(320·h/w) high when h/w ≥ 1.5, else
// 480 high and ceil(480·w/h) wide. It is scaled evenly to fill the screen; what overflows is cropped.
struct ContentArea {
  double width = 320, height = 480;
  double scale = 1;                               // pixels per content unit
  double actualWidth = 320, actualHeight = 480;   // the part of the content area on screen
  static ContentArea forPixels(int pixelWidth, int pixelHeight);
};

class Device {
 public:
  explicit Device(Engine& engine);

  // --- screen
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  // Also re-centres the stage, so tests may set the screen after the stage exists.
  void setPixelSize(int w, int h);
  const ContentArea& content() const { return area_; }
  double contentWidth() const { return area_.width; }
  double contentHeight() const { return area_.height; }
  double actualContentWidth() const { return area_.actualWidth; }
  double actualContentHeight() const { return area_.actualHeight; }
  // Insets in content units from the edges of the actual content area.
  const Insets& safeAreaInsets() const { return insets_; }
  void setSafeAreaInsets(Insets i) { insets_ = i; }
  double safeAreaWidth() const { return area_.actualWidth - insets_.left - insets_.right; }
  double safeAreaHeight() const { return area_.actualHeight - insets_.top - insets_.bottom; }

  // --- platform
  const std::string& platformName() const { return platformName_; }  // "Android", "iPhone OS", "Win", "Mac OS X", "Linux"
  void setPlatformName(std::string n) { platformName_ = std::move(n); }
  bool isSimulator() const { return simulator_; }
  void setSimulator(bool on) { simulator_ = on; }
  const std::string& simulatedOs() const { return os_; }  // "android" or "ios"
  void setSimulatedOs(std::string os) { os_ = os == "ios" ? "ios" : "android"; }
  bool isIos() const { return os_ == "ios"; }
  const std::string& model() const { return model_; }
  void setModel(std::string m) { model_ = std::move(m); }
  const std::string& manufacturer() const { return manufacturer_; }
  void setManufacturer(std::string m) { manufacturer_ = std::move(m); }
  const std::string& platformVersion() const { return platformVersion_; }
  void setPlatformVersion(std::string v) { platformVersion_ = std::move(v); }
  const std::string& deviceId() const { return deviceId_; }
  void setDeviceId(std::string id) { deviceId_ = std::move(id); }

  // --- locale
  const Locale& locale() const { return locale_; }
  void setLocale(Locale l) { locale_ = std::move(l); }
  const std::string& uiLanguage() const { return uiLanguage_; }
  void setUiLanguage(std::string l) { uiLanguage_ = std::move(l); }

  // --- requests the platform only records here
  void setStatusBarHidden(bool hidden) { record("statusBarHidden", hidden); }
  void setHomeIndicatorAutoHide(bool on) { record("homeIndicatorAutoHide", on); }
  void setAudioSessionAmbient() { record("audioSessionAmbient", true); }
  void setBackgroundColor(double r, double g, double b);
  std::optional<bool> statusBarHidden() const { return statusBarHidden_; }
  std::optional<bool> homeIndicatorAutoHide() const { return homeIndicatorAutoHide_; }
  struct Rgb { double r = 0, g = 0, b = 0; };
  const Rgb& backgroundColor() const { return background_; }
  // Every recorded request in order, e.g. "statusBarHidden=true", "backgroundColor=0.145,0.145,0.192".
  const std::vector<std::string>& requests() const { return requests_; }

  void requestExit();

 private:
  void record(const std::string& what, bool on);
  Engine& engine_;
  int pixelW_ = 640, pixelH_ = 1136;
  ContentArea area_ = ContentArea::forPixels(640, 1136);
  Insets insets_;
  std::string platformName_ = "Linux";
  bool simulator_ = true;
  std::string os_ = "android";
  std::string model_ = "Linux Simulator";
  std::string manufacturer_ = "Morvane";
  std::string platformVersion_ = "1.0";
  std::string deviceId_ = "linux-simulator-0001";
  Locale locale_;
  std::string uiLanguage_ = "zh-Hant";
  std::optional<bool> statusBarHidden_, homeIndicatorAutoHide_;
  Rgb background_;
  std::vector<std::string> requests_;
};

// The current engine's device settings.
Device& device();

}  // namespace eng
