#pragma once
// A zip file read with libzip, made safe to unpack: every entry name is checked before anything
// is read (a name with a ".." part or an absolute name refuses the whole archive), and the total
// of what may be unpacked is bounded, first by the sizes the zip directory states and then by
// the bytes actually read, because those sizes can lie.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace pagivox::importer {

// The most an archive may unpack to: 1 GiB, and never more than 200 times the archive's size.
std::uint64_t UnpackLimit(std::uint64_t archiveSize);

class ZipArchive {
public:
    struct Entry {
        std::string name;
        std::uint64_t index = 0;
        std::uint64_t size = 0;  // as the directory states it
        bool encrypted = false;
    };

    // Opens the file at `path`; `label` names it in messages. Throws ImportError for a file that
    // is missing, not a zip file or damaged, for an unsafe entry name, and for a directory whose
    // sizes add up to more than UnpackLimit.
    ZipArchive(const std::string& path, const std::string& label);
    // The same for an archive held in memory (the bytes must outlive the archive).
    ZipArchive(std::string_view bytes, const std::string& label);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry of exactly that name (names inside a zip are case-sensitive).
    const Entry* Find(std::string_view name) const;
    // The whole content of an entry. Throws ImportError when it cannot be read, when it is
    // longer than the directory says, or when the bytes read so far pass the limit.
    std::string Read(const Entry& entry);
    std::uint64_t BytesRead() const { return read_; }

private:
    void Load(std::uint64_t archiveSize);

    // Owned here, so an archive refused while it is being opened is closed too.
    struct Discard {
        void operator()(zip* z) const;
    };
    std::unique_ptr<zip, Discard> zip_;
    std::string label_;
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t, std::less<>> byName_;
    std::uint64_t limit_ = 0;
    std::uint64_t read_ = 0;
};

// Whether a name inside an archive stays inside the folder it is unpacked into: not empty, not
// absolute ("/x", "\x", "C:x"), and no part of it is "..".
bool IsSafeEntryName(std::string_view name);

}  // namespace pagivox::importer
