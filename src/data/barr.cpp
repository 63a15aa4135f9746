#include "src/data/barr.hpp"

#include "lib/_DS.hpp"

namespace morvane {

Barr::Barr() : table_(readDataFile("src/data/barr.json")) {}

}  // namespace morvane
