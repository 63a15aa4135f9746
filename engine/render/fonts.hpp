// Font families through fontconfig. The game asks for "Droid Sans Fallback", the platform's system
// fonts or a family of its own; every name resolves to an installed family that covers Traditional
// Chinese, so that the texts render and measure the same on every machine.
#pragma once

#include <string>

namespace eng {

// The installed family to use for `requested` (cached). A requested family that is installed and
// covers CJK is kept; any other name (or an empty one) gives the best installed CJK family.
std::string resolveFontFamily(const std::string& requested);

// True when the requested name asks for a bold face ("bold" anywhere in it, any case).
bool fontNameIsBold(const std::string& requested);

}  // namespace eng
