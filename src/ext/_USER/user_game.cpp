#include "src/ext/_USER/user_game.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserGame(User&) {}

}  // namespace morvane
