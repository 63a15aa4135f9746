/*
 * Holds the state behind the switches that tests flip on a running server, supplies default
 * settings and checks the database folder. The switch methods here share one mutex, and the
 * getters return copies, so a caller holds no lock while using the result. The fault flag is
 * atomic as well, so it can be read without the mutex.
 */
#include "server/options.hpp"

#include "lib/_APP.hpp"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace morvane::server {

void Switches::setFault(const std::string& endpoint, Fault fault) {
  std::lock_guard lock(mutex_);
  // Replaces an earlier fault of the same endpoint. The entry goes in before the flag is raised,
  // so a thread that sees the flag finds the map filled.
  faults_[endpoint] = std::move(fault);
  anyFault_.store(true, std::memory_order_release);
}

void Switches::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
  anyFault_.store(false, std::memory_order_release);
}

Fault Switches::fault(const std::string& endpoint) const {
  std::lock_guard lock(mutex_);
  const auto it = faults_.find(endpoint);
  return it == faults_.end() ? Fault{} : it->second;
}

// hardware_concurrency() may return 0 when the count is unknown; the clamp turns that into 2, and
// 16 cores into 8.
int defaultIoThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u)); }

void Switches::setPurchaseMode(PurchaseMode mode) {
  std::lock_guard lock(mutex_);
  purchase_ = mode;
}

PurchaseMode Switches::purchaseMode() const {
  std::lock_guard lock(mutex_);
  return purchase_;
}

void Switches::setReplayScenario(std::string scenario) {
  std::lock_guard lock(mutex_);
  scenario_ = std::move(scenario);
}

std::string Switches::replayScenario() const {
  std::lock_guard lock(mutex_);
  return scenario_;
}

void Switches::setUpdateTamper(UpdateTamper tamper) {
  std::lock_guard lock(mutex_);
  tamper_ = tamper;
}

UpdateTamper Switches::updateTamper() const {
  std::lock_guard lock(mutex_);
  return tamper_;
}

void Switches::noteUpdateRequest(std::optional<std::string> ifNoneMatch) {
  std::lock_guard lock(mutex_);
  ++updateRequests_;
  // A request without the header overwrites the earlier value with nullopt, so a test sees the
  // last request only.
  updateIfNoneMatch_ = std::move(ifNoneMatch);
}

int Switches::updateRequests() const {
  std::lock_guard lock(mutex_);
  return updateRequests_;
}

std::optional<std::string> Switches::lastUpdateIfNoneMatch() const {
  std::lock_guard lock(mutex_);
  return updateIfNoneMatch_;
}

std::string defaultContentDir() { return MORVANE_SERVER_DATA_DIR; }
std::string defaultUpdatePackagePath() { return MORVANE_SERVER_UPDATE_PACKAGE; }

std::string defaultSettingsPath() { return settingsPath(); }

std::string defaultDatabaseDir() { return MORVANE_SERVER_DATABASE_DIR; }

std::string dataDirProblem(const std::string& dataDir, const std::string& contentDir) {
  if (dataDir.empty()) return "no folder for the database (--data DIR)";
  namespace fs = std::filesystem;
  const auto resolved = [](const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(dir), ec);
    if (!p.has_filename()) p = p.parent_path();  // "dir/" is "dir"
    return p;
  };
  const fs::path data = resolved(dataDir), content = resolved(contentDir);
  // Compares whole path components, not characters: with content /a/content, the folder
  // /a/content/db is refused, while /a/content2 passes.
  const auto [c, d] = std::mismatch(content.begin(), content.end(), data.begin(), data.end());
  if (c != content.end()) return "";
  return "the database does not go into the content folder " + content.string() +
         " (its seed data is kept as committed): give --data another folder, or none for " + defaultDatabaseDir();
}

}  // namespace morvane::server
