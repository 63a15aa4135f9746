#include "src/data/barr.hpp"

#include "lib/_DS.hpp"

namespace morvane::data {

namespace {

const Json* child(const Json* node, const std::string& key) {
  if (!node || !node->is_object()) return nullptr;
  auto it = node->find(key);
  return it == node->end() ? nullptr : &*it;
}

const Json* asList(const Json* node) { return node && node->is_array() ? node : nullptr; }

}  // namespace

Barr::Barr() : table_(readDataFile("src/data/barr.json")) {}

const Json* Barr::list(const BarrAsk& ask) const {
  const std::string role = ask.isPlayer ? "player" : ask.isHost ? "host" : "audience";
  const Json* state = child(child(&table_, role), ask.state);
  if (ask.state == "lobby") return asList(child(state, ask.tag));
  if (ask.isDuel || ask.isPlayer) {
    // A player's tag entry is the list itself or holds one list per standing.
    const Json* entry = child(child(child(&table_, "player"), ask.state), ask.tag);
    return entry && entry->is_object() ? asList(child(entry, ask.standing)) : asList(entry);
  }
  // Host and audience: the seat tabs pick the list by that seat's standing.
  if (ask.tag == "left") return asList(child(state, ask.paStanding));
  if (ask.tag == "right") return asList(child(state, ask.pbStanding));
  return asList(child(state, ask.tag));
}

}  // namespace morvane::data
