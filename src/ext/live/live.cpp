/*
 * Registers four factories by module path. Each returns a std::any, so whoever unpacks it must
 * name the exact type stored here: a shared room service, or a std::function taking the screen by
 * reference.
 */
#include "src/ext/live/live.hpp"

#include <any>
#include <memory>

#include "lib/vantleEx.hpp"
#include "src/ext/live/room_live.hpp"

namespace morvane::live {

LiveBindings& liveBindings() { return eng::engine().service<LiveBindings>(); }

void registerLiveModules() {
  registerModule("src.ext.live.service_live", [] {
    return std::any(std::shared_ptr<match::RoomService>(makeLiveService(liveBindings().service())));
  });
  registerModule("src.ext.live.match_live", [] {
    return std::any(std::function<void(match::MatchDialogScreen&)>([](match::MatchDialogScreen& dialog) {
      // Looked up when the strategy is installed, not when the module is loaded; if no service is
      // installed, the current engine's bindings supply the hooks.
      const auto svc = match::installedService();
      installMatchLive(dialog, liveBindings().match(), svc ? svc->hooks() : liveBindings().service());
    }));
  });
  registerModule("src.ext.live.room_live",
                 [] { return std::any(std::function<void(match::RoomScreen&)>([](match::RoomScreen& r) { installRoomLive(r); })); });
  registerModule("src.ext.live.fin_live", [] {
    return std::any(std::function<void(match::FinScreen&)>([](match::FinScreen& f) { installFinLive(f); }));
  });
}

}  // namespace morvane::live
