/*
 * Looks names and numbers up by walking kEnum in order.
 */
#include "lib/_DEF.hpp"

#include "lib/vantleEx.hpp"

namespace morvane {

int Def::operator[](std::string_view name) const {
  for (const auto& [n, v] : kEnum)
    if (n == name) return v;
  throw ProgrammingError("_DEF", "找不到定義:" + std::string(name));
}

std::string Def::tostring(int value) const {
  // Values repeat between groups, so table order decides: 1 gives "invisible", not "pve" or "win".
  for (const auto& [n, v] : kEnum)
    if (v == value) return std::string(n);
  return "undefined";
}

const Def& loadDef() {
  ModuleLoad loading;
  return declareGlobal("_DEF", std::make_shared<Def>());
}

const Def& DEF() { return singleton<Def>("_DEF"); }

}  // namespace morvane
