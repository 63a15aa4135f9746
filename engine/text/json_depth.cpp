/*
 * Scans the text once, counting open brackets outside strings and stopping at the first one past
 * the limit.
 */
#include "engine/text/json_depth.hpp"

#include <cstddef>

namespace eng::text {

bool jsonWithinDepth(std::string_view json, int depth) {
  int level = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++level > depth) return false;
    } else if (c == ']' || c == '}') {
      --level;
    }
  }
  return true;
}

}  // namespace eng::text
