#include "shelf_options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "command.h"

namespace shelfkey::cli {

int ReadFieldOption(const Args& args, const Streams& io, const char* command, shelflist::SourceOptions& options) {
  if (auto field = args.Value("field")) {
    if (*field != "050" && *field != "090" && *field != "082" && *field != "092" && *field != "852" &&
        *field != "952") {
      return UsageError(io, command, "--field takes 852, 952, 090, 092, 050 or 082");
    }
    options.field = *field;
  }
  return kExitOk;
}

int ReadSchemeOption(const Args& args, const Streams& io, const char* command,
                     std::optional<callnumber::Classification>& scheme) {
  const std::string name = Lower(args.Value("scheme").value_or("auto"));
  if (name == "lc") {
    scheme = callnumber::Classification::kLc;
  } else if (name == "dewey") {
    scheme = callnumber::Classification::kDewey;
  } else if (name != "auto") {
    return UsageError(io, command, "unknown scheme '" + name + "'; use lc, dewey or auto");
  }
  return kExitOk;
}

int ReadCatalogueOptions(const Args& args, const Streams& io, const char* command,
                         shelflist::CatalogueOptions& catalogue) {
  catalogue.index = args.Value("catalogue-index").value_or("");
  catalogue.caFile = args.Value("ca-file").value_or("");
  if (!catalogue.caFile.empty()) {
    std::vector<unsigned char> pem;
    if (shelfkey::Status read = shelfkey::files::ReadWholeFile(catalogue.caFile, pem, 16 << 20); !read.ok()) {
      std::fprintf(io.err, "shelfkey %s: --ca-file: %s\n", command, read.message().c_str());
      return ExitStatusOf(read);
    }
  }
  if (auto timeout = args.Value("timeout")) {
    char* end = nullptr;
    const long seconds = std::strtol(timeout->c_str(), &end, 10);
    if (timeout->empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
      return UsageError(io, command, "--timeout takes a number of seconds from 1 to 3600");
    }
    catalogue.timeoutSeconds = static_cast<int>(seconds);
  }
  return kExitOk;
}

}  // namespace shelfkey::cli
