// Builds without YAZ (the Windows build): a catalogue cannot be reached, and
// that is said plainly, as a catalogue that does not answer would be.
#include "catalogue.h"

namespace shelfkey::shelflist {

shelfkey::Status OpenCatalogue(const std::string& address, const SourceOptions&, const CatalogueOptions&,
                               std::unique_ptr<ShelfList>&) {
  return shelfkey::Status::Unavailable(
      "cannot reach the catalogue " + address +
      ": this build has no Z39.50 or SRU client (YAZ); use a store or a file of the shelf list");
}

}  // namespace shelfkey::shelflist
