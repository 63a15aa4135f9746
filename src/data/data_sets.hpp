// Makes the game's data sets loadable by name in a registry. The start-up calls it once on the
// registry it binds to `_DS`; tests call it on registries of their own.
#pragma once

#include "lib/_DS.hpp"

namespace morvane::data {

struct DataSetOptions {
  bool wideScreen = false;  // stage banners grow on wide screens
};

void addGameDataSets(DS& ds, DataSetOptions options = {});

}  // namespace morvane::data
