/*
 * Walks a format text once from left to right, copying plain characters and handing each
 * conversion, with the next unused value, to snprintf. A conversion is taken apart and checked
 * before a value is taken, and the value's kind is checked before anything is printed. The spec
 * given to snprintf is rebuilt from the checked pieces, with a length modifier that matches the
 * argument really passed.
 */
#include "lib/format.hpp"

#include <cmath>
#include <cstdio>

#include "lib/base.hpp"

namespace morvane {

namespace {

constexpr std::string_view kFlags = "-+ #0";
constexpr std::string_view kWholeConversions = "diucxXo";
constexpr std::string_view kRealConversions = "fFeEgGaA";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// snprintf returns the full length even when the text is cut, so output of 128 bytes or more is
// printed again into a string of exactly that length plus one byte for the terminator, which the
// last resize drops.
template <class... A>
std::string printed(const std::string& spec, A... value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, spec.c_str(), value...);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), spec.c_str(), value...);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Holds references to the values and the tag, so it must not outlive the call that supplied them.
struct Formatter {
  std::string_view format;
  const std::vector<FormatArg>& args;
  const std::string& tag;
  std::size_t next = 0;

  [[noreturn]] void fail(const std::string& why) const {
    throw ProgrammingError(tag, "bad format \"" + std::string(format) + "\": " + why);
  }

  const FormatArg& take(char conversion) {
    if (next >= args.size())
      fail("no value for %" + std::string(1, conversion) + " (value " + std::to_string(next + 1) + ")");
    return args[next++];
  }

  std::int64_t wholeOf(const FormatArg& a, char conversion) const {
    if (a.kind() == FormatArg::Kind::Int) return a.asInt();
    if (a.kind() == FormatArg::Kind::Real) {
      const double v = a.asReal();
      // The bound lies just under 2^63 (about 9.223e18), beyond which the cast to int64 would be
      // undefined. So 3.0 passes as 3, while 3.5, infinity and nan fail.
      if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.2e18) return static_cast<std::int64_t>(v);
      fail(std::string("%") + conversion + " needs a whole number, got " + numberToText(v));
    }
    fail(std::string("%") + conversion + " needs a number, got the text \"" + a.asText() + "\"");
  }

  std::string convert(const std::string& flagsWidthPrecision, char c) {
    const FormatArg& a = take(c);
    const std::string spec = "%" + flagsWidthPrecision;
    if (kWholeConversions.find(c) != std::string_view::npos) {
      const std::int64_t v = wholeOf(a, c);
      if (c == 'c') return printed(spec + "c", static_cast<int>(v));
      // The "ll" makes printf read the 64-bit value that is passed: "%5d" becomes "%5lld".
      return printed(spec + "ll" + c, static_cast<long long>(v));
    }
    if (kRealConversions.find(c) != std::string_view::npos) {
      if (a.kind() == FormatArg::Kind::Text)
        fail(std::string("%") + c + " needs a number, got the text \"" + a.asText() + "\"");
      return printed(spec + c, a.asReal());
    }
    // %s: any value, numbers in the game's one text form.
    const std::string text = a.kind() == FormatArg::Kind::Text ? a.asText() : numberToText(a.asReal());
    return printed(spec + "s", text.c_str());
  }

  std::string run() {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] != '%') {
        out += format[i];
        continue;
      }
      std::size_t j = i + 1;
      if (j < format.size() && format[j] == '%') {
        out += '%';
        i = j;
        continue;
      }
      // A leading zero is taken as a flag, not as a width digit, so "%08d" counts one width digit.
      const std::size_t start = j;
      while (j < format.size() && kFlags.find(format[j]) != std::string_view::npos) ++j;
      std::size_t digits = 0;
      while (j < format.size() && isDigit(format[j])) ++j, ++digits;
      if (j < format.size() && format[j] == '.') {
        ++j;
        std::size_t precision = 0;
        while (j < format.size() && isDigit(format[j])) ++j, ++precision;
        // Keeping the longer of the two digit runs lets one check limit both to 99: "%12.3f"
        // counts 2 and passes, "%100d" counts 3 and fails.
        digits = std::max(digits, precision);
      }
      if (digits > 2) fail("width or precision too large");
      if (j >= format.size()) fail("unfinished conversion at the end");
      const char c = format[j];
      // Whatever is not on the lists ends here, including "*", "n" and length letters such as "l",
      // so a format can't make printf read or write an argument that was not passed.
      if (c != 's' && kWholeConversions.find(c) == std::string_view::npos &&
          kRealConversions.find(c) == std::string_view::npos)
        fail("unknown conversion %" + std::string(1, c));
      out += convert(std::string(format.substr(start, j - start)), c);
      i = j;
    }
    return out;  // values beyond the conversions are dropped, as printf does
  }
};

}  // namespace

std::string formatText(std::string_view format, const std::vector<FormatArg>& args, const std::string& tag) {
  return Formatter{format, args, tag}.run();
}

}  // namespace morvane
