// The bot registry `_BOT`: simulated players of the live and duel test set-ups. The room services
// hand every command to each registered bot.
//
// A bot module (registered by path, e.g. "src.ext.live.bot_live_host") gives a BotConstructor: it
// takes a scenario name, binds that scenario's `init` and `exec` to a new bot, runs `init` and
// returns the bot. The module is loaded once per engine, so the players it keeps persist.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/_CMD.hpp"

namespace morvane {

struct Bot {
  // The test account the bot stands for; `iid` is the test invite code.
  std::string uid{}, name{}, fbid{}, iid{};
  std::function<void()> init{};
  std::function<void(const Command&)> exec{};  // may be empty: such a bot is skipped
};

using BotConstructor = std::function<std::shared_ptr<Bot>(const std::string& scenario)>;

// A bot of the module at `path` for `scenario`; raises for an unknown module or scenario.
std::shared_ptr<Bot> makeBot(const std::string& path, const std::string& scenario);

class BotRegistry {
 public:
  void add(const std::string& name, std::shared_ptr<Bot> bot) { ai_[name] = std::move(bot); }
  void remove(const std::string& name) { ai_.erase(name); }
  void exec(const Command& command);
  const std::map<std::string, std::shared_ptr<Bot>>& ai() const { return ai_; }

 private:
  std::map<std::string, std::shared_ptr<Bot>> ai_;
};

// Loads the module: declares the global "_BOT" with an empty registry.
BotRegistry& loadBot();
BotRegistry& BOT();

}  // namespace morvane
