// `updateMonitor`: downloads the update code that the game server publishes, keeps the last text in
// "update.es" and runs it in the script sandbox. A text runs only when its signature verifies
// against the `updatePublicKey` setting, when it arrives and each time `init` runs it again.
#pragma once

#include <optional>
#include <string>

#include "engine/script/script.hpp"
#include "lib/httpEx.hpp"

namespace morvane {

// The reply header that carries the base64 Ed25519 signature of the update text.
inline constexpr const char* kUpdateSignatureHeader = "X-Morvane-Signature";

struct UpdateData {
  std::optional<std::string> etag;
  std::optional<std::string> response;                // the update text
  std::optional<eng::script::Value> content;          // the module that running the text gave
  std::optional<std::string> signature;               // travels with the text; not part of a copy
};

class UpdateMonitor {
 public:
  bool isDownloading = false;
  bool shouldUpdate = false;
  UpdateData downloadData;
  UpdateData runningData;  // etag, response and content of the text run last

  UpdateMonitor() = default;
  ~UpdateMonitor();  // a pending download is dropped
  UpdateMonitor(const UpdateMonitor&) = delete;
  UpdateMonitor& operator=(const UpdateMonitor&) = delete;

  // Loads the stored text into downloadData and runs it through `update`.
  void init();
  // Fetches the current text; conditional on the running text's ETag.
  void download();
  // Verifies, stores and runs the downloaded text.
  void update();

 private:
  void finish(const HttpEvent& event);
  HttpHandle request_ = 0;
};

// Whether `signature` (base64) signs `text` for the key this build accepts: `updatePublicKey` of
// `_APP`, except the committed development key outside test builds. No key verifies nothing.
bool updateSignatureValid(const std::string& text, const std::string& signature);

// Whether `key` is the committed development key (which only test builds accept).
bool isDevelopmentUpdateKey(const std::string& key);

}  // namespace morvane
