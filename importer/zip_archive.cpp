/*
 * Opens a zip with libzip from a file or from memory, and both constructors end in Load, which
 * checks the whole directory before any content is unpacked. Load fills the entry list, the name
 * index and the limit, which stay unchanged afterwards, so pointers from Find hold as long as the
 * archive does. Read then unpacks one entry at a time and adds to a byte count shared by all
 * reads. Failures leave as ImportError with the archive's label in front.
 */
#include "importer/zip_archive.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "importer/import_error.h"

namespace pagivox::importer {

namespace {
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr std::uint64_t kRatio = 200;

// Rounds up, so a small limit is not shown as "0 MB": 2000000 bytes reads "2 MB".
std::string Megabytes(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = std::uint64_t{1024} * 1024;
    return std::to_string((bytes + kMegabyte - 1) / kMegabyte) + " MB";
}
}  // namespace

std::uint64_t UnpackLimit(std::uint64_t archiveSize) {
    // Compares by division so the multiplication cannot overflow. The turning point is 5368709
    // bytes; below it a 1 MiB archive may unpack to 200 MiB, and an empty one to nothing.
    const std::uint64_t byRatio = archiveSize > kGiB / kRatio ? kGiB : archiveSize * kRatio;
    return std::min(kGiB, byRatio);
}

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    std::size_t start = 0;
    // `<=` lets the loop look at the part after a trailing separator too; it ends because `start`
    // then passes the size. Only a part that is exactly ".." is refused, so "a/..b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

ZipArchive::ZipArchive(const std::string& path, const std::string& label) : label_(label) {
    std::error_code ec;
    // The size is needed for the limit, and asking for it first also gives the system's own reason
    // when the file cannot be reached.
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) throw ImportError(label_ + ": cannot be read (" + ec.message() + ")");
    int error = 0;
    zip_.reset(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip_) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        // The text belongs to `ze`, so it is copied before zip_error_fini releases it.
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw ImportError(label_ + ": not a readable zip file (" + why + ")");
    }
    Load(size);
}

ZipArchive::ZipArchive(std::string_view bytes, const std::string& label) : label_(label) {
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (source) {
        zip_.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze));
        // An opened archive takes over the source; after a failed open it is still ours to free.
        if (!zip_) zip_source_free(source);
    }
    if (!zip_) {
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw ImportError(label_ + ": not a readable zip file (" + why + ")");
    }
    zip_error_fini(&ze);
    Load(bytes.size());
}

ZipArchive::~ZipArchive() = default;

// Closes without writing anything back, as the archive is only read.
void ZipArchive::Discard::operator()(zip* z) const { zip_discard(z); }

void ZipArchive::Load(std::uint64_t archiveSize) {
    limit_ = UnpackLimit(archiveSize);
    const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ImportError(label_ + ": damaged zip directory (entry " + std::to_string(i + 1) + ")");
        Entry e;
        e.name = st.name;
        e.index = static_cast<std::uint64_t>(i);
        // An entry without a stated size counts as 0 here, and Read then refuses it at its first
        // byte.
        e.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        if (!IsSafeEntryName(e.name))
            throw ImportError(label_ + ": the entry \"" + e.name + "\" would be unpacked outside the book");
        total += e.size;
        if (total > limit_)
            throw ImportError(label_ + ": would unpack to more than " + Megabytes(limit_) +
                              " (a zip bomb, or too large to import)");
        // The index is taken before the push, so it is the slot `e` is about to fill. For a
        // repeated name emplace keeps the first, so Find answers with that one while Entries()
        // lists both.
        byName_.emplace(e.name, entries_.size());
        entries_.push_back(std::move(e));
    }
}

const ZipArchive::Entry* ZipArchive::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

std::string ZipArchive::Read(const Entry& entry) {
    zip_file_t* file = zip_fopen_index(zip_.get(), entry.index, 0);
    if (!file) throw ImportError(label_ + ": cannot read " + entry.name + " (" + zip_strerror(zip_.get()) + ")");
    std::string bytes;
    // The stated size is a hint only; what is read is counted as it comes.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, 64ull * 1024 * 1024)));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            // The message belongs to `file`, so it is copied before the close.
            const std::string why = zip_file_strerror(file);
            zip_fclose(file);
            throw ImportError(label_ + ": " + entry.name + " is damaged (" + why + ")");
        }
        if (n == 0) break;
        // Counts over the life of the archive, so reading an entry twice uses up the limit twice.
        read_ += static_cast<std::uint64_t>(n);
        // Tested before the append, so `bytes` never grows past the stated size. With 10 bytes
        // stated, a chunk of 11 is refused.
        if (bytes.size() + static_cast<std::uint64_t>(n) > entry.size || read_ > limit_) {
            zip_fclose(file);
            throw ImportError(label_ + ": " + entry.name + " unpacks to more than the zip directory states" +
                              (read_ > limit_ ? " (more than " + Megabytes(limit_) + " in all)" : ""));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // An error reported only at the close still discards the bytes.
    if (zip_fclose(file) != 0) throw ImportError(label_ + ": " + entry.name + " is damaged (checksum)");
    return bytes;
}

}  // namespace pagivox::importer
