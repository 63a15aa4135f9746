// The resource manifest: shaders, sounds and music, textures, sheets, bitmap fonts, fonts and
// particle types for `_R` to prepare. One object for the whole run: `preloadAll` consumes its
// texture section, so walking it again after a soft restart takes no further references.
#pragma once

#include "lib/base.hpp"

namespace morvane {

// The manifest of the current engine, made on first use.
Json& resourceManifest();
// A fresh copy of the manifest as it is before any walk.
Json makeResourceManifest();
// Whether the manifest names `name` as a music track (a sound or an unknown name is none).
bool isManifestMusic(const std::string& name);

}  // namespace morvane
