// A printf-style formatter over typed values. The format is checked against the values: a conversion
// that does not fit its value or has no value throws ProgrammingError, so a format taken from a text
// table never reaches printf unchecked. Values beyond the conversions are dropped, as printf does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace morvane {

class FormatArg {
 public:
  enum class Kind { Int, Real, Text };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  FormatArg(T v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  FormatArg(double v) : kind_(Kind::Real), real_(v) {}
  FormatArg(float v) : kind_(Kind::Real), real_(v) {}
  FormatArg(bool v) : kind_(Kind::Text), text_(v ? "true" : "false") {}
  FormatArg(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
  FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}

  Kind kind() const { return kind_; }
  std::int64_t asInt() const { return int_; }
  double asReal() const { return kind_ == Kind::Int ? static_cast<double>(int_) : real_; }
  const std::string& asText() const { return text_; }

 private:
  Kind kind_;
  std::int64_t int_ = 0;
  double real_ = 0;
  std::string text_;
};

// Conversions: d i u c x X o (whole numbers; a real number only when it is whole), f F e E g G a A
// (numbers), s (any value; numbers as numberToText), %% (a percent sign); flags "-+ #0", a width
// and a precision. Throws ProgrammingError with the tag `tag` on any mismatch.
std::string formatText(std::string_view format, const std::vector<FormatArg>& args,
                       const std::string& tag = "format");

}  // namespace morvane
