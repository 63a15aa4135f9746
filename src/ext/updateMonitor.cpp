/*
 * Takes an update text from the disk or the server, verifies its signature and runs it. Both ways
 * fill downloadData and set shouldUpdate: init then calls update itself, while finish leaves the
 * text for a later update call. A text that ran moves to runningData, whose ETag makes the next
 * download conditional.
 */
#include "src/ext/updateMonitor.hpp"

#include <any>
#include <memory>

#include "engine/crypto/crypto.hpp"
#include "lib/_APP.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "plugin/deploy.hpp"

namespace morvane {

namespace {

constexpr const char* kFile = "update.es";
// The public half of the committed development key: accepted by test builds only.
constexpr const char* kDevelopmentKey = "VOABENxsCd6T1xeSmfMJMT4TK9sjzm7SMNPeqihKvZ0=";

// A missing key and a value that is not a string look the same to the caller: an empty field, with
// which `update` does nothing.
std::optional<std::string> text(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

bool isDevelopmentUpdateKey(const std::string& key) { return key == kDevelopmentKey; }

bool updateSignatureValid(const std::string& text, const std::string& signature) {
  const AppConfig& app = APP();
  // Without a configured key each signature is refused, so no update text runs.
  if (!app.updatePublicKey || app.updatePublicKey->empty()) return false;
  if (app.test != true && isDevelopmentUpdateKey(*app.updatePublicKey)) return false;
  const auto key = eng::crypto::base64Decode(*app.updatePublicKey);
  const auto sig = eng::crypto::base64Decode(signature);
  // Text that is not base64 in either place ends in false before the verification is tried.
  return key && sig && eng::crypto::verifySignature(*key, text, *sig);
}

// The completion callback holds a bare `this`, so the request must not outlive the monitor.
UpdateMonitor::~UpdateMonitor() { httpCancel(request_); }

void UpdateMonitor::init() {
  logText("[updateMonitor] init");
  const Json saved = fileLayer().loadData(kFile, nullptr, "doc", true, true);
  downloadData = {};
  if (saved.is_object()) {
    downloadData.etag = text(saved, "etag");
    downloadData.response = text(saved, "response");
    downloadData.signature = text(saved, "signature");
  }
  isDownloading = false;
  // Set although nothing was downloaded, because `update` ignores the stored text otherwise.
  shouldUpdate = true;
  update();
}

void UpdateMonitor::download() {
  logText("[updateMonitor] download");
  if (isDownloading) return;
  // Cleared together with downloadData, so that `update` has nothing to run until `finish`
  // delivers a complete reply.
  shouldUpdate = false;
  isDownloading = true;
  downloadData = {};
  const AppConfig& app = APP();
  HttpOptions opt{.url = app.url.api + "update/update_data.lua",
                  .data = Json{{"version", app.version}, {"language", activeLanguage().value_or("")}}};
  // A stored ETag becomes a header: one that could split the header lines is not sent.
  if (const auto& etag = runningData.etag; etag && etag->find_first_of("\r\n") == std::string::npos)
    opt.headers.add("If-None-Match", *etag);
  opt.onComplete = [this](const HttpEvent& e) { finish(e); };
  request_ = 0;
  if (auto start = httpRequest(std::move(opt))) request_ = start->handle;
}

void UpdateMonitor::finish(const HttpEvent& e) {
  request_ = 0;
  isDownloading = false;
  // An unchanged text (304) ends here as well: shouldUpdate stays false and runningData is kept.
  if (e.isError || e.status != 200) return;
  const auto etag = e.responseHeaders.get("ETag");
  if (!etag || e.response.empty()) return;
  // A reply without a signature is still taken over; `update` is the place that refuses it.
  downloadData = {.etag = etag,
                  .response = e.response,
                  .content = std::nullopt,
                  .signature = e.responseHeaders.get(kUpdateSignatureHeader)};
  shouldUpdate = true;
}

void UpdateMonitor::update() {
  logText("[updateMonitor] update");
  UpdateData& d = downloadData;
  if (isDownloading || !shouldUpdate || !d.etag || !d.response || d.response->empty()) return;
  // Comes before both the saving and the running, so a refused text neither reaches the file nor
  // the sandbox.
  if (!d.signature || !updateSignatureValid(*d.response, *d.signature)) {
    logText("[updateMonitor] signature refused");
    return;
  }
  // Saved with its signature, because `init` verifies the stored text again. This happens before
  // the run, so a text that fails to parse is in the file too.
  fileLayer().saveData(kFile, Json{{"etag", *d.etag}, {"response", *d.response}, {"signature", *d.signature}}, "doc",
                   true, true);
  try {
    d.content = runCode(*d.response);
  } catch (const CodeError& e) {
    logText("下載更新語法錯誤 _M:exec()");
    logText(e.what());
    return;
  }
  // A text that returns nothing does not count as running. A table without `exec` passes and does.
  if (!d.content->isTable() && d.content->json().is_null()) return;
  if (d.content->hasFunction("exec")) {
    const Json flags{{"isDownloading", isDownloading}, {"shouldUpdate", shouldUpdate}};
    // An error inside `exec` is logged, but the text still becomes the running one below.
    if (const auto error = d.content->callMethod("exec", {flags})) {
      logText("下載更新執行錯誤 _M:exec()");
      logText(*error);
    }
  }
  logText("[updateMonitor] update...success");
  runningData = {.etag = d.etag, .response = d.response, .content = d.content, .signature = std::nullopt};
}

}  // namespace morvane
