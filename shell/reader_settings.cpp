/*
 * Keeps the reader's memory in an INI file through one QSettings object, opened by the constructor
 * and synced by the destructor. The list "recent/folders" holds only the order of the recent
 * books; title, page, scroll place and allowed programs sit in a group per book. Every method that
 * takes a folder goes through BookKey and BookGroup, so the different spellings of a path meet in
 * the same group. Numbers read back are checked, since the file can hold anything.
 */
#include "shell/reader_settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace pagivox::shell {
namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string S(const QString& q) { return q.toStdString(); }

// Whether the file holds settings the reader can use. QSettings reads a damaged file as far as
// it can and says so in its status; a value of the wrong kind where the reader keeps its lists
// counts as damage too.
bool Readable(QSettings& s) {
    if (s.status() != QSettings::NoError) return false;
    const QVariant recent = s.value("recent/folders");
    // No list yet is fine. A plain string passes too, which matters because an INI file gives a
    // list of one item back as a string.
    return !recent.isValid() || recent.canConvert<QStringList>();
}

// The folder is made first, because on a first run it may not exist.
std::unique_ptr<QSettings> Open(const QString& file) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto s = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (Readable(*s)) return s;
    // Set aside, so the user can still look at it, and begin again with an empty file.
    s.reset();
    // QFile::rename does not overwrite, so an earlier damaged copy has to go first; only the
    // latest one is kept.
    QFile::remove(file + ".damaged");
    QFile::rename(file, file + ".damaged");
    // Matters only when the rename failed: the new QSettings would otherwise read the same damaged
    // file again.
    QFile::remove(file);
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

}  // namespace

TReaderSettings::TReaderSettings() : TReaderSettings(DefaultFile()) {}

TReaderSettings::TReaderSettings(const QString& file) : settings_(Open(file)) {}

TReaderSettings::~TReaderSettings() { Sync(); }

QString TReaderSettings::DefaultFile() {
    // The generic configuration folder follows XDG_CONFIG_HOME, as the desktop's rules say.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/pagivox/pagivox.conf";
}

std::string TReaderSettings::BookKey(const std::string& folder) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and appends the rest, so a folder
    // that is gone still gets a key.
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    std::string key = ec ? folder : p.string();
    // "/books/x" and "/books/x/" both end up as "/books/x/".
    if (key.empty() || key.back() != '/') key += '/';
    return key;
}

QString TReaderSettings::BookGroup(const std::string& folder) const {
    // Paths hold "/" and other characters that settings keys give a meaning to; a digest of the
    // path names the group and the path itself is kept inside it.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(BookKey(folder)), QCryptographicHash::Sha1);
    // 16 hex digits are the first 64 bits of the digest. Changing this length, the hash or the
    // form of BookKey would cut books off from what is already stored for them.
    return "book-" + QString::fromLatin1(digest.toHex().left(16));
}

std::vector<TReaderSettings::RecentBook> TReaderSettings::Recent() const {
    std::vector<RecentBook> books;
    for (const QString& folder : settings_->value("recent/folders").toStringList()) {
        // AddRecent keeps the list short, but the file may hold a longer one.
        if (static_cast<int>(books.size()) >= kMaxRecent) break;
        RecentBook book;
        book.folder = S(folder);
        const QString group = BookGroup(book.folder);
        book.title = S(settings_->value(group + "/title").toString());
        // This is the page that SetLastPlace stores; a missing, unreadable or negative one counts
        // as 0.
        book.page = std::max(0, settings_->value(group + "/page", 0).toInt());
        books.push_back(std::move(book));
    }
    return books;
}

void TReaderSettings::AddRecent(const std::string& folder, const std::string& titleUtf8) {
    const QString key = Q(BookKey(folder));
    QStringList folders = settings_->value("recent/folders").toStringList();
    // Removing before prepending moves a known book to the front instead of listing it twice. A
    // book that drops off the end loses only its entry here; its group, with place and allowed
    // programs, stays.
    folders.removeAll(key);
    folders.prepend(key);
    while (folders.size() > kMaxRecent) folders.removeLast();
    settings_->setValue("recent/folders", folders);
    const QString group = BookGroup(folder);
    settings_->setValue(group + "/path", key);
    settings_->setValue(group + "/title", Q(titleUtf8));
}

void TReaderSettings::ForgetRecent(const std::string& folder) {
    QStringList folders = settings_->value("recent/folders").toStringList();
    folders.removeAll(Q(BookKey(folder)));
    // The stored spelling is removed as well, since a link in the path may lead elsewhere now and
    // BookKey would then give another key.
    folders.removeAll(Q(folder));
    settings_->setValue("recent/folders", folders);
}

std::optional<TReaderSettings::Place> TReaderSettings::LastPlace(const std::string& folder) const {
    const QString group = BookGroup(folder);
    // Tells a book never read from one left on page 0.
    if (!settings_->contains(group + "/page")) return std::nullopt;
    bool ok = true;
    Place p;
    p.page = settings_->value(group + "/page").toInt(&ok);
    if (!ok || p.page < 0) return std::nullopt;
    // A bad page voids the whole place, but a bad block or offset only falls back to 0: page 4
    // with block -3 opens page 4 at its top block.
    p.block = std::max(0, settings_->value(group + "/block", 0).toInt());
    p.offset = std::max(0, settings_->value(group + "/offset", 0).toInt());
    return p;
}

void TReaderSettings::SetLastPlace(const std::string& folder, const Place& place) {
    const QString group = BookGroup(folder);
    settings_->setValue(group + "/path", Q(BookKey(folder)));
    settings_->setValue(group + "/page", place.page);
    settings_->setValue(group + "/block", place.block);
    settings_->setValue(group + "/offset", place.offset);
}

bool TReaderSettings::ProgramAllowed(const std::string& folder, const std::string& program) const {
    // The comparison is exact, and the permission holds for this book alone.
    return settings_->value(BookGroup(folder) + "/allowedPrograms").toStringList().contains(Q(program));
}

void TReaderSettings::AllowProgram(const std::string& folder, const std::string& program) {
    const QString key = BookGroup(folder) + "/allowedPrograms";
    QStringList programs = settings_->value(key).toStringList();
    if (!programs.contains(Q(program))) programs.append(Q(program));
    settings_->setValue(BookGroup(folder) + "/path", Q(BookKey(folder)));
    settings_->setValue(key, programs);
}

QByteArray TReaderSettings::FrameGeometry() const { return settings_->value("frame/geometry").toByteArray(); }

void TReaderSettings::SetFrameGeometry(const QByteArray& geometry) { settings_->setValue("frame/geometry", geometry); }

// Without a stored value, as on a first run, the frame counts as maximised.
bool TReaderSettings::FrameMaximised() const { return settings_->value("frame/maximised", true).toBool(); }

void TReaderSettings::SetFrameMaximised(bool maximised) { settings_->setValue("frame/maximised", maximised); }

void TReaderSettings::Sync() { settings_->sync(); }

}  // namespace pagivox::shell
