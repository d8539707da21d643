#pragma once
// What the reader remembers between runs: the recent books, per book the place last read and
// the programs the user always allows, and the frame's size and position. It lives in one file
// under the desktop's configuration folder ($XDG_CONFIG_HOME/pagivox/pagivox.conf, by default
// ~/.config); nothing is ever written into a book's folder. A file that cannot be read as
// settings is set aside and started afresh, never reported as an error.
//
// Books are keyed by the real path of their folder, so a book reached through a link or a
// relative name is the same book.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;

namespace pagivox::shell {

class TReaderSettings {
public:
    // The settings file of the environment in force now.
    TReaderSettings();
    // A settings file of its own (tests).
    explicit TReaderSettings(const QString& file);
    ~TReaderSettings();
    TReaderSettings(const TReaderSettings&) = delete;
    TReaderSettings& operator=(const TReaderSettings&) = delete;

    static QString DefaultFile();
    // The key of a book: its folder's real path, ending in "/" (the folder as given when it
    // does not exist).
    static std::string BookKey(const std::string& folder);

    static constexpr int kMaxRecent = 10;
    struct RecentBook {
        std::string folder;  // native, ending in "/"
        std::string title;   // UTF-8, as the descriptor's first line read when it was opened
        int page = 0;        // the page number n last read (shown as n + 1)
    };
    // Most recent first, at most kMaxRecent.
    std::vector<RecentBook> Recent() const;
    // Puts the book first (once), keeping at most kMaxRecent.
    void AddRecent(const std::string& folder, const std::string& titleUtf8);
    void ForgetRecent(const std::string& folder);

    // The page and scroll place of the last page window closed on the book.
    struct Place {
        int page = 0;
        int block = 0;   // the viewer's Position: block at the top of the view …
        int offset = 0;  // … and the pixels of it above the view
        bool operator==(const Place&) const = default;
    };
    std::optional<Place> LastPlace(const std::string& folder) const;
    void SetLastPlace(const std::string& folder, const Place& place);

    // Programs (full paths) the user allowed for good for the book.
    bool ProgramAllowed(const std::string& folder, const std::string& program) const;
    void AllowProgram(const std::string& folder, const std::string& program);

    QByteArray FrameGeometry() const;
    void SetFrameGeometry(const QByteArray& geometry);
    bool FrameMaximised() const;
    void SetFrameMaximised(bool maximised);

    // Writes what changed to the file now (it is written when the object goes too).
    void Sync();

private:
    QString BookGroup(const std::string& folder) const;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace pagivox::shell
