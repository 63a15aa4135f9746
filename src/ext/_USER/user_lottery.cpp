#include "src/ext/_USER/user_lottery.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserLottery(User&) {}

}  // namespace morvane
