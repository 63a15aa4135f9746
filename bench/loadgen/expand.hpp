// `{name}` placeholders in the load generator's request lists, shared by the generator and the
// benchmark that writes its lists.
#pragma once

#include <map>
#include <string>

namespace morvane::bench {

// Each `{name}` with a value in `values` is replaced by it; any other text is left as it is.
inline std::string expand(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size() + 32);
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '{') {
      const std::size_t close = text.find('}', i + 1);
      if (close != std::string::npos) {
        const auto it = values.find(text.substr(i + 1, close - i - 1));
        if (it != values.end()) {
          out += it->second;
          i = close + 1;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace morvane::bench
