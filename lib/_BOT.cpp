#include "lib/_BOT.hpp"

#include "lib/vantleEx.hpp"

namespace morvane {

void BotRegistry::exec(const Command& command) {
  ps("[_BOT] exec");
  // A bot may add or remove bots while it runs: walk a copy.
  const auto bots = ai_;
  for (const auto& [name, bot] : bots)
    if (bot && bot->exec) bot->exec(command);
}

BotRegistry& loadBot() {
  ModuleLoad loading;
  return declareGlobal("_BOT", std::make_shared<BotRegistry>());
}

BotRegistry& BOT() { return singleton<BotRegistry>("_BOT"); }

}  // namespace morvane
