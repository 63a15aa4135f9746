// "src.ext.pvf.bot_pvf_p1": the scripted bot of a duel for the device of the test account `uid_1`
// (player A): plays player B (`uid_3`) on its own room connection. Scenarios "none" and "test_1".
#pragma once

namespace morvane::pvf {

// Registers the bot module by path (once; harmless again).
void registerPvfBot();

}  // namespace morvane::pvf
