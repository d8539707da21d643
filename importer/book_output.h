#pragma once
// Where an import writes the book it makes, and the small rules of the book's own files: page
// names, the descriptor's lines, names for the copied pictures.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pagivox::importer {

// The files of the book being made, by their names relative to the book folder ("/" between
// folders).
class BookSink {
public:
    virtual ~BookSink() = default;
    virtual void Write(const std::string& name, std::string_view bytes) = 0;
};

// Keeps the files in memory (tests and the fuzzer).
class MemorySink : public BookSink {
public:
    void Write(const std::string& name, std::string_view bytes) override { files[name] = std::string(bytes); }
    std::map<std::string, std::string> files;
};

// The book is written into a new folder beside `out` and moved to `out` only by Commit, so a
// failed import leaves nothing behind. An `out` that exists and is not empty is refused unless
// `replace` is set; then it is replaced as a whole when the new book is complete.
class StagedBook : public BookSink {
public:
    StagedBook(const std::string& out, bool replace);
    ~StagedBook() override;
    StagedBook(const StagedBook&) = delete;
    StagedBook& operator=(const StagedBook&) = delete;

    void Write(const std::string& name, std::string_view bytes) override;
    void Commit();
    const std::string& Folder() const { return staging_; }

private:
    std::string out_;
    std::string staging_;
    bool committed_ = false;
};

// "P" + n + ".HTM".
std::string PageName(int n);

// The descriptor: the book's title, then one title per page; line ends, tabs and runs of space
// inside a title become one space, a blank title is named by its page, and every line is cut to
// 255 characters (a UTF-8 character is never split).
std::string DescriptorText(const std::string& bookTitle, const std::vector<std::string>& pageTitles);

// A whole page: UTF-8, with its title and body.
std::string PageDocument(const std::string& title, const std::string& body);

// The picture that marks search hits (wf_.bmp): a small Windows bitmap, an arrow on yellow.
std::string SearchMarkerBitmap();

// Cuts UTF-8 text to at most `max` characters.
std::string CutUtf8(const std::string& text, std::size_t max);

// Names for the files copied into the book: plain letters, digits, "-", "_" and ".", unique
// with letter case ignored, never a name the book itself uses (PUB1.PUB, P<n>.HTM, wf_.bmp).
class NameAllocator {
public:
    // A name for a file the source calls `wanted` (its folders are dropped), with `extension`
    // (".png") put in place of its own when that is not empty.
    std::string Claim(std::string_view wanted, std::string_view extension = {});

private:
    std::set<std::string> taken_;  // lower case
};

}  // namespace pagivox::importer
