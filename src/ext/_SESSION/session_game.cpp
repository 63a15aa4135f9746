#include "src/ext/_SESSION/session_game.hpp"

#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"

namespace morvane {

void installSessionGame(Session& session) {
  session.define("initGame", [](Session& s, const Json&) {
    auto game = std::make_shared<Json>(Json{{"mode", ""},
                                            {"isLevelup", false},
                                            {"isBroken", false},
                                            {"prize", ""},
                                            {"prizeMortgage", ""},
                                            {"prizeReserved", ""}});
    s.game = game;
    s.series = Json{{"total", 0}};
    declareGlobal("_GAME", std::move(game));
    return Json(nullptr);
  });
}

}  // namespace morvane
