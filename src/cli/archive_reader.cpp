#include "cli/archive_reader.h"

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <string_view>
#include <vector>

#include "cli/archive_library.h"

namespace cli {
namespace {

// The C.UTF-8 locale, made once: in it libarchive hands over UTF-8 names (a
// zip entry with the UTF-8 flag, pax, 7z) as they are and others (GBK names of
// a zip from Chinese Windows, an old tar) unconverted: names are taken as bytes.
locale_t Utf8Locale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Utf8Locale for this thread while the object lives.
class Utf8Names {
 public:
  Utf8Names() {
    if (Utf8Locale() != static_cast<locale_t>(0)) previous_ = ::uselocale(Utf8Locale());
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
  ~Utf8Names() {
    if (previous_ != static_cast<locale_t>(0)) ::uselocale(previous_);
  }

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// Whether the first bytes of the open file fd could begin an archive or a
// compressed stream libarchive reads. Every format it is asked for begins with
// a byte plain text never holds (a control byte other than tab, line ends,
// form feed, ^Z and ESC; tar's and cpio's NULs), but ar ("!<arch>") and
// uuencoded streams ("begin "), which are asked about all the same. Text needs
// no libarchive to be told apart: loading it costs a run a few milliseconds.
bool MayBeAnArchive(int fd) {
  unsigned char first[512];
  ssize_t got;
  do {
    got = ::pread(fd, first, sizeof first, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return true;  // libarchive says why it cannot be read
  const std::string_view start(reinterpret_cast<const char*>(first), static_cast<std::size_t>(got));
  if (start.starts_with("!<arch>") || start.starts_with("begin ")) return true;
  for (const unsigned char byte : start) {
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' &&
        byte != 0x1A && byte != 0x1B) {
      return true;
    }
  }
  return false;
}

}  // namespace

ArchiveReader::ArchiveReader() = default;

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) lib_->archive_read_free(archive_);
}

bool ArchiveReader::Open(int fd) {
  if (!MayBeAnArchive(fd)) return false;
  lib_ = LoadArchiveLibrary();
  if (lib_ == nullptr) return false;  // no libarchive: nothing is an archive
  archive_ = lib_->archive_read_new();
  lib_->archive_read_support_filter_all(archive_);
  // Every format of files, but none that plain text can pass for (mtree, raw).
  lib_->archive_read_support_format_7zip(archive_);
  lib_->archive_read_support_format_ar(archive_);
  lib_->archive_read_support_format_cab(archive_);
  lib_->archive_read_support_format_cpio(archive_);
  lib_->archive_read_support_format_iso9660(archive_);
  lib_->archive_read_support_format_lha(archive_);
  lib_->archive_read_support_format_rar(archive_);
  lib_->archive_read_support_format_rar5(archive_);
  lib_->archive_read_support_format_tar(archive_);
  lib_->archive_read_support_format_xar(archive_);
  lib_->archive_read_support_format_zip(archive_);
  const Utf8Names names;
  status_ = lib_->archive_read_open_fd(archive_, fd, 1 << 16);
  if (status_ == ARCHIVE_OK) status_ = lib_->archive_read_next_header(archive_, &current_);
  // Bytes that no format bid for, uncompressed: no archive. A compressed
  // stream whose contents cannot be read is a damaged archive.
  if (status_ == ARCHIVE_FATAL && lib_->archive_format(archive_) == 0 &&
      lib_->archive_filter_count(archive_) == 1 &&
      lib_->archive_filter_code(archive_, 0) == ARCHIVE_FILTER_NONE) {
    return false;
  }
  first_pending_ = true;
  return true;
}

ArchiveReader::Next ArchiveReader::NextEntry(ArchiveEntry& out) {
  const Utf8Names names;
  if (first_pending_) {
    first_pending_ = false;
  } else {
    status_ = lib_->archive_read_next_header(archive_, &current_);
  }
  if (status_ == ARCHIVE_EOF) return Next::kEnd;
  if (status_ < ARCHIVE_WARN || current_ == nullptr) return Next::kBroken;
  out = ArchiveEntry{};
  const char* path = lib_->archive_entry_pathname(current_);
  out.path = path ? path : "";
  switch (lib_->archive_entry_filetype(current_)) {
    case AE_IFREG:
      out.kind = lib_->archive_entry_hardlink(current_) ? ArchiveEntry::Kind::kLink
                                                        : ArchiveEntry::Kind::kFile;
      break;
    case AE_IFDIR:
      out.kind = ArchiveEntry::Kind::kFolder;
      break;
    case AE_IFLNK:
      out.kind = ArchiveEntry::Kind::kLink;
      break;
    default:
      out.kind = lib_->archive_entry_hardlink(current_) ? ArchiveEntry::Kind::kLink
                                                        : ArchiveEntry::Kind::kOther;
      break;
  }
  if (lib_->archive_entry_size_is_set(current_) && lib_->archive_entry_size(current_) > 0) {
    out.size = static_cast<std::uint64_t>(lib_->archive_entry_size(current_));
  }
  out.permissions = lib_->archive_entry_perm(current_) & 0777;
  out.modified = lib_->archive_entry_mtime(current_);
  out.encrypted = lib_->archive_entry_is_encrypted(current_) != 0;
  return Next::kEntry;
}

bool ArchiveReader::CopyTo(int fd) {
  std::vector<char> block(std::size_t{1} << 16);
  for (;;) {
    const la_ssize_t got = lib_->archive_read_data(archive_, block.data(), block.size());
    if (got == 0) return true;
    if (got < 0) return false;
    for (la_ssize_t written = 0; written < got;) {
      const ssize_t wrote =
          ::write(fd, block.data() + written, static_cast<std::size_t>(got - written));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) return false;
      written += wrote;
    }
  }
}

std::string ArchiveReader::Error() const {
  const char* error = lib_->archive_error_string(archive_);
  std::string said = error ? error : "";
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  return said;
}

}  // namespace cli
