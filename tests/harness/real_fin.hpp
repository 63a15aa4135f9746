// The real results scene in a test runtime: what its widgets need (as useRealRoom gives the match
// scene: the shipped art's sheets, fonts and particle types, a silent audio back end, the widget kit
// and the common widgets), the "ui.fin.*" modules and the room widgets it shows (prize display, host
// portrait), and "src.fin" registered as the real scene over the stand-in. The scene notes the calls
// the tests read of the stand-in ("fin.buttons", "fin.bg", "fin", "fin.p1.chatBubble", "fin.barr",
// "sound" music) in the same form, takes the owner's services of standInSetup().fin, and standInFin
// gives it. The result dialogs not built here close by themselves a second after they open. Call
// it after the stand-ins are registered.
#pragma once

namespace morvane::testing {

void useRealFin();

}  // namespace morvane::testing
