// The scripted bots of a live room: "src.ext.live.bot_live_host" (for the host's device: plays
// players A and B) and "src.ext.live.bot_live_p1" (for player A's device: plays player B). Each
// module's scenarios are "none" and "test_1".
#pragma once

namespace morvane::live {

// Registers both bot modules by path (once; harmless again).
void registerLiveBots();

}  // namespace morvane::live
