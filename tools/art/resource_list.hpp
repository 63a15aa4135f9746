// The list of every resource file the game loads: its path under the resource directory, its kind
// (what the art generator draws or synthesises for it) and, for pictures, its size in pixels.
//
// The list is made from three sources: the hand table tools/art/names.json, the rows of the data
// sets (src/data/*.json) whose pictures and music follow a path pattern, and the path literals in the
// code. The result is checked in as tools/art/resources.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace art {

struct Resource {
  std::string path;
  std::string kind;  // icon, button, panel, background, portrait, face, card, mask, texture,
                     // banner, map, stamp, sound, music
  int w = 0, h = 0;  // pictures only
  bool operator==(const Resource&) const = default;
};

// Kind and size that a path gets when its table line gives none.
Resource guessResource(const std::string& path);

// Every path the code or the data sets name, with kind and size, sorted by path, each once.
// Throws std::runtime_error when a source file cannot be read.
std::vector<Resource> collectResources(const std::filesystem::path& sourceRoot);

// Path literals ("img/....png", "audio/....mp3") in the code under src/, lib/, engine/ and app/.
std::vector<std::string> codePaths(const std::filesystem::path& sourceRoot);

std::string writeResourceList(const std::vector<Resource>& list);
// Nothing when the file is missing or not a resource list.
std::optional<std::vector<Resource>> readResourceList(const std::filesystem::path& file);

}  // namespace art
