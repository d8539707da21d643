/*
 * Gives the reader a folder it can open for a path, importing EPUB files and HTML folders into a
 * per-user cache. OpenableBook derives the cache folder from the source's path and compares the
 * source's fingerprint with the one stored beside that folder; a match reuses the book. Otherwise
 * a worker thread runs ImportForReader while the calling thread keeps a progress dialog alive, the
 * two sharing atomics for progress, cancelling and completion. The fingerprint is stored only
 * after a successful import.
 */
#include "importer/qt/reader_import.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "importer/importer.h"
#include "importer/qt/book_import.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "platform/xdg.h"

namespace pagivox::importer::qt {

namespace fs = std::filesystem;

namespace {

// Changes whenever the importer makes different books from the same source.
constexpr const char* kImporterVersion = "pagivox-import 2 " PAGIVOX_VERSION;

// The value becomes part of cache folder names, so changing the hash would leave the books already
// cached unfound.
std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(std::uint64_t v) {
    // Sixteen digits and the terminating null.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Empty without a home folder: then nothing is imported.
fs::path CacheRoot() {
    const std::string base = platform::XdgBaseFolder("XDG_CACHE_HOME", ".cache");
    return base.empty() ? fs::path() : fs::path(base) / "pagivox" / "books";
}

// Makes a readable, file-name-safe label of at most 40 bytes: "My Book.epub" gives "My_Book".
// Different sources can share a label; the hash added by CachedBookFolder tells them apart.
std::string PlainName(const fs::path& source) {
    std::string name = source.filename().string();
    // A path ending in a slash has an empty filename, so the folder's name is taken from its
    // parent path.
    if (name.empty()) name = source.parent_path().filename().string();
    if (fs::path(name).extension() == ".epub" || fs::path(name).extension() == ".EPUB")
        name = fs::path(name).stem().string();
    std::string clean;
    for (char c : name) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        // This works byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
        clean += plain ? c : '_';
        if (clean.size() == 40) break;
    }
    return clean.empty() ? "book" : clean;
}

std::string Stamp(const fs::file_time_type& t) { return std::to_string(t.time_since_epoch().count()); }

// Empty when the file cannot be read (a named pipe or device is refused at once).
std::string ReadText(const fs::path& p) {
    std::string bytes;
    // An empty result never equals a fingerprint, which begins with the importer version, so an
    // unreadable stamp file leads to a new import.
    platform::files::ReadBookFile(p.string(), bytes);
    return bytes;
}

void ShowFailure(const std::string& utf8) {
    platform::services().MessageDlg(utf8, platform::MsgType::Warning, platform::mbOK);
}

}  // namespace

bool ReaderImports(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        std::string ext = fs::path(path).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A file is judged by its extension alone, in any case; a folder is judged by
        // ClassifySource, which tells a finished book from pages to import.
        return ext == ".epub";
    }
    return ClassifySource(path) == SourceKind::HtmlFolder;
}

std::string CachedBookFolder(const std::string& source) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(source, ec), ec);
    // Hashing the canonical path lets relative and symlinked spellings of one source share a
    // cached book. OpenableBook relies on the closing slash when it takes parent paths.
    return (CacheRoot() / (PlainName(real) + "-" + Hex(Fnv1a(real.string())))).string() + "/";
}

std::string SourceFingerprint(const std::string& source) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(source, ec), ec);
    std::string print = std::string(kImporterVersion) + "\n" + real.string() + "\n";
    if (fs::is_regular_file(real, ec)) {
        // Size and modification time stand for the content, which is not read.
        print += std::to_string(fs::file_size(real, ec)) + " " + Stamp(fs::last_write_time(real, ec)) + "\n";
        return print;
    }
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(real, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        lines.push_back(fs::relative(it->path(), real, ec).generic_string() + " " + std::to_string(it->file_size(ec)) +
                        " " + Stamp(it->last_write_time(ec)));
    }
    // Directory iteration has no fixed order; without sorting, an unchanged folder could yield a
    // different fingerprint.
    std::sort(lines.begin(), lines.end());
    for (const std::string& l : lines) print += l + "\n";
    return print;
}

std::optional<std::string> OpenableBook(const std::string& path, QWidget* parent) {
    if (!ReaderImports(path)) return path;
    if (CacheRoot().empty()) {
        ShowFailure(path + ": cannot be imported: there is no home folder for the cache (set XDG_CACHE_HOME)");
        return std::nullopt;
    }
    const std::string folder = CachedBookFolder(path);
    const fs::path book(folder);
    // parent_path only drops the closing slash here, so the stamp lies beside the book folder as
    // "My_Book-<hash>.source" and not inside the folder that an import replaces.
    const fs::path stampFile = book.parent_path().string() + ".source";
    // Taken before the import, so a source edited while it runs no longer matches the stamp next
    // time and is imported again.
    const std::string fingerprint = SourceFingerprint(path);
    std::error_code ec;
    if (fs::exists(book / "PUB1.PUB", ec) && ReadText(stampFile) == fingerprint) return folder;

    fs::create_directories(book.parent_path().parent_path(), ec);
    if (ec) {
        ShowFailure(book.parent_path().parent_path().string() + ": cannot make the cache folder (" + ec.message() +
                    ")");
        return std::nullopt;
    }
    std::atomic<int> done{0}, total{1};
    std::atomic<bool> cancel{false}, finished{false};
    // Called on the worker thread: it touches only atomics, no widgets, and its false answer is
    // what stops the import.
    const auto progress = [&](int d, int t) {
        done = d;
        total = t;
        return !cancel.load();
    };
    // Not atomic: the worker writes it, and it is read only after join.
    ReaderImportOutcome outcome;
    std::thread worker([&] {
        outcome = ImportForReader(path, folder, progress);
        finished = true;
    });

    const QString name = QString::fromStdString(fs::path(path).filename().string());
    QProgressDialog dialog(QApplication::translate("Import", "Importing %1 …").arg(name),
                           QApplication::translate("Import", "Cancel"), 0, 100, parent);
    dialog.setWindowTitle(QStringLiteral("Pagivox"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(400);
    // The dialog must not close or reset itself, as its life follows the worker and not the value
    // shown.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QEventLoop loop;
    QTimer timer;
    // Polls the worker from the dialog's thread, so widgets are used on that thread alone.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (finished) {
            loop.quit();
            return;
        }
        const int t = std::max(1, total.load());
        // 3 of 8 steps show as 37; the cap keeps 100 from appearing while the worker still runs.
        dialog.setValue(std::min(99, done.load() * 100 / t));
        if (dialog.wasCanceled()) cancel = true;
    });
    timer.start(30);
    // If the worker finishes just after this test, the next timer tick still ends the loop.
    if (!finished) loop.exec();
    timer.stop();
    // The worker's lambda holds references to locals, so no return may come before this.
    worker.join();
    dialog.close();

    if (outcome.cancelled) return std::nullopt;
    if (!outcome.failure.empty()) {
        ShowFailure(outcome.failure);
        return std::nullopt;
    }
    // If this write fails, the book still opens now and is merely imported again next time.
    std::ofstream(stampFile, std::ios::binary) << fingerprint;
    return folder;
}

}  // namespace pagivox::importer::qt
