// UTF-8 texts counted in characters (code points) and in display columns.
//
// A byte that does not start a valid sequence counts as one character, U+FFFD, so counting never
// fails on damaged input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng::utf8 {

std::vector<char32_t> codepoints(std::string_view text);
std::string encode(char32_t cp);
std::string encode(const std::vector<char32_t>& cps);

std::size_t length(std::string_view text);
inline std::size_t byteLength(std::string_view text) { return text.size(); }

// Characters i..j, both inclusive and counted from 1; negative positions count from the end
// (-1 is the last character). Out-of-range positions are clamped; i after j gives "".
std::string sub(std::string_view text, long long i, long long j = -1);

// Columns of one character: 0 for controls and zero-width marks, 2 for East Asian wide and
// full-width characters and emoji, 2 or 1 for East Asian ambiguous ones as asked, else 1.
int charWidth(char32_t cp, bool ambiguousWide = false);
int displayWidth(std::string_view text, bool ambiguousWide = false);

}  // namespace eng::utf8
