/*
 * Opens libarchive at run time and fills a table with the address of each function named in
 * archive_functions.h. The outcome, table or null, is kept for the whole process, so a failed load
 * is not tried again.
 */
#include "cli/archive_library.h"

#include <dlfcn.h>

namespace cli {
namespace {

// The soname of the library the command was built against.
constexpr const char* kSoname = "libarchive.so.13";

const ArchiveLibrary* Load() {
  // Never closed after success: the table's pointers lead into the library.
  void* const handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  static ArchiveLibrary library;
  bool complete = true;
#define QUILLMERE_ARCHIVE_FUNCTION(name)                                           \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
#include "cli/archive_functions.h"
#undef QUILLMERE_ARCHIVE_FUNCTION
  // One missing function gives up the whole table, so callers check one pointer, not each
  // function.
  return complete ? &library : nullptr;
}

}  // namespace

const ArchiveLibrary* LoadArchiveLibrary() {
  static const ArchiveLibrary* const library = Load();
  return library;
}

}  // namespace cli
