// Font families through fontconfig. The game asks for "Droid Sans Fallback", the platform's system
// fonts or a family of its own; every name resolves to an installed family that covers Traditional
// Chinese. The platform names always give the project's CJK family (fonts-noto-cjk), whatever else
// is installed, so that the texts render and measure the same on every machine.
#pragma once

#include <string>

namespace eng {

// The installed family to use for `requested` (cached per fontconfig configuration). A platform
// name ("Droid Sans Fallback", "systemFont", "HelveticaNeue-Bold", ...) or an empty one gives the
// project's CJK family; any other family that is installed and covers CJK is kept, and any other
// name gives the project's family too.
std::string resolveFontFamily(const std::string& requested);

// True when the requested name asks for a bold face ("bold" anywhere in it, any case).
bool fontNameIsBold(const std::string& requested);

}  // namespace eng
