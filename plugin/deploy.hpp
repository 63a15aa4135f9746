// `plugin/deploy`: runs code texts in the script sandbox, and a reversible position-shift scrambler
// for code files. No key is kept here: every key comes from the caller.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/script/script.hpp"
#include "lib/fileSystem.hpp"

namespace morvane {

// Four shifts k1, k2, k3, k4 (used by positions 0, 1, 2, 3 mod 4, counted from 1) and a pad count.
using ScrambleKey = std::array<long long, 5>;

// A compile or run error of a code text; `compile` tells which.
class CodeError : public std::runtime_error {
 public:
  CodeError(const std::string& message, bool compile) : std::runtime_error(message), compile_(compile) {}
  bool compile() const { return compile_; }

 private:
  bool compile_;
};

// Shifts every byte into printable ASCII by its position's shift and appends `pad` random printable
// characters from the engine's random source.
std::string scramble(std::string_view text, const ScrambleKey& key);
// Shifts back all but the last `pad` characters, turns "ihhh" and then "ihh" into line feeds and
// drops the last character.
std::string unscramble(std::string_view text, const ScrambleKey& key);
// The scrambled file form of a plain text: each line feed written as a line feed and three tabs, one
// extra character at the end. Throws CodeError when the form would not unscramble to `plain`
// exactly (tabs, bytes outside printable ASCII, a literal "ihh").
std::string scrambleForFile(std::string_view plain, const ScrambleKey& key);

// Compiles and runs `code` (unscrambled first with a key) and gives its first result. Throws
// CodeError with the compiler's message or the run's error.
eng::script::Value runCode(std::string_view code, const std::optional<ScrambleKey>& key = std::nullopt);

// Runs the code file at `path` in `dir`. In the simulator with a source path, runs that plain file of
// the resource directory instead and, with a key, writes its scrambled form to `path` in `dir`.
// Throws CodeError when a file cannot be opened or the code fails.
eng::script::Value runScript(std::string_view path, const DirCode& dir,
                             const std::optional<std::string>& sourcePath = std::nullopt,
                             const std::optional<ScrambleKey>& key = std::nullopt);

// Prints the scrambled form of `code` (in every build).
void printEncryptedCode(std::string_view code, const ScrambleKey& key);

}  // namespace morvane
