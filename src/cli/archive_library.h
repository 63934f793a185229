// libarchive, loaded when an archive is first looked at (dlopen): the many
// libraries it brings (compressors, libxml2, ICU) cost every other run of the
// command its start-up time otherwise. The package depends on it all the same.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace cli {

struct ArchiveLibrary {
#define QUILLMERE_ARCHIVE_FUNCTION(name) decltype(&::name) name = nullptr;
#include "cli/archive_functions.h"
#undef QUILLMERE_ARCHIVE_FUNCTION
};

// The library with every function the command uses, or null when it cannot be
// loaded (not installed).
const ArchiveLibrary* LoadArchiveLibrary();

}  // namespace cli
