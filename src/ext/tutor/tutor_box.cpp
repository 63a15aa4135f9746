/*
 * Hands the box scene to playInvite with the fixed text 主辦人.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

namespace morvane::tutor {

void playBox(Scene& box) { playInvite(box, "主辦人"); }

}  // namespace morvane::tutor
