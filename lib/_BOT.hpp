// The bot registry `_BOT`: simulated players of the live and duel test set-ups. The room services
// hand every command to each registered bot.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/_CMD.hpp"

namespace morvane {

struct Bot {
  std::function<void(const Command&)> exec;  // may be empty: such a bot is skipped
};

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
