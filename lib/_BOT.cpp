/*
 * Passes commands to the registered bots and builds bots from module paths. makeBot does not
 * register its bot: a caller does that with add, and exec reaches it from then on.
 */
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

std::shared_ptr<Bot> makeBot(const std::string& path, const std::string& scenario) {
  if (!hasModule(path)) throw ProgrammingError("[_BOT]", "no bot module " + path);
  const std::any module = requireModule(path);
  // The pointer form of any_cast gives null for another type instead of throwing.
  const auto* make = std::any_cast<BotConstructor>(&module);
  if (!make || !*make) throw ProgrammingError("[_BOT]", path + " is not a bot module");
  return (*make)(scenario);
}

BotRegistry& loadBot() {
  ModuleLoad loading;
  return declareGlobal("_BOT", std::make_shared<BotRegistry>());
}

BotRegistry& BOT() { return singleton<BotRegistry>("_BOT"); }

}  // namespace morvane
