// Basic vocabulary shared by every module of the game: free-form data, programming errors,
// the catch-all rule for tasks, and the one number-to-text conversion.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane {

// Free-form data (server replies, saved files, room properties, UI descriptions) keeps its key order.
using Json = nlohmann::ordered_json;

// The calling stack where it is called (for errors that report where they were raised).
std::string stackTraceHere();

// A programming error: thrown with the module's tag and the system's text; the loop reports it
// through the crash path and the app goes on.
class ProgrammingError : public std::runtime_error {
 public:
  ProgrammingError(std::string tag, const std::string& message)
      : std::runtime_error(tag.empty() ? message : "[" + tag + "] " + message), tag_(std::move(tag)),
        text_(message), trace_(stackTraceHere()) {}
  // With the stack trace given, for an error attributed to code further up the stack.
  ProgrammingError(std::string tag, const std::string& message, std::string trace)
      : std::runtime_error(tag.empty() ? message : "[" + tag + "] " + message), tag_(std::move(tag)),
        text_(message), trace_(std::move(trace)) {}
  const std::string& tag() const { return tag_; }
  const std::string& text() const { return text_; }  // the message without the tag
  const std::string& trace() const { return trace_; }  // the stack where it was raised

 private:
  std::string tag_;
  std::string text_;
  std::string trace_;
};

// Thrown through the stack of a cancelled task to unwind it (RAII runs). It is not a std::exception,
// and every catch-all block must let it pass: call rethrowIfUnwind() first thing in `catch (...)`.
struct TaskUnwind : eng::ForcedUnwind {};

// Inside a catch block only: rethrows a task's unwind, returns for any other exception.
inline void rethrowIfUnwind() {
  try {
    throw;
  } catch (const TaskUnwind&) {
    throw;
  } catch (...) {
  }
}

// The deepest nesting of lists and records accepted from outside (saved files, server replies):
// far beyond any real file or reply. Copying, comparing and writing a value recurse once per level,
// often on a task's stack, which holds about twice this many levels in a sanitizer build.
constexpr int kMaxJsonDepth = 64;
// Outside text as a value: discarded when it is not JSON or nests deeper than kMaxJsonDepth, so a
// hostile text is refused before any value is built from it.
Json parseJson(std::string_view text);

// The one conversion of a game number to text: 14 significant digits, integers without ".0",
// so 1e19 and 12345678901234 read back exactly and 3.0 is "3".
std::string numberToText(double v);

// The shortest text that reads back as exactly `v` ("200", "0.1", "123456789012345", "1e+21"), for
// saved data that must keep every digit. Not for NaN or infinity (they give "nan" and "inf").
std::string exactNumberText(double v);

// A number as free-form data: whole numbers within the exact integer range as JSON integers (so they
// are written "3", not "3.0"), any other value as it is.
Json numberJson(double v);

}  // namespace morvane
