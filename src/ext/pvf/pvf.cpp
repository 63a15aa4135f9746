/*
 * Binds two module paths to factories, one for a new duel room service, one for the function that
 * puts the matchmaking on a dialog.
 */
#include "src/ext/pvf/pvf.hpp"

#include <any>
#include <functional>
#include <memory>

#include "lib/vantleEx.hpp"
#include "src/ext/live/live.hpp"
#include "src/ext/pvf/match_pvf.hpp"
#include "src/ext/pvf/service_pvf.hpp"

namespace morvane::pvf {

void registerPvfModules() {
  registerModule("src.ext.pvf.service_pvf", [] {
    return std::any(std::shared_ptr<match::RoomService>(makeDuelService(live::liveBindings().service())));
  });
  registerModule("src.ext.pvf.match_pvf", [] {
    return std::any(std::function<void(match::MatchDialogScreen&)>([](match::MatchDialogScreen& dialog) {
      // Looked up per dialog, so a service installed after registration is still the one used.
      const auto svc = match::installedService();
      installMatchPvf(dialog, live::liveBindings().match(), svc ? svc->hooks() : live::liveBindings().service());
    }));
  });
}

}  // namespace morvane::pvf
