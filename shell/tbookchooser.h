#pragma once
// TBookChooser: the window "Open a book — Pagivox". It lists the recent books (title, folder and
// the page last read), the books installed under ~/Pagivox/ and the demo book shipped with the
// program; a book is opened by a double click, the Open button, "Choose a folder…" (the
// desktop's file dialog: a folder, a PUB1.PUB or a page file) or by dropping its folder or
// PUB1.PUB onto the window. A recent book can be forgotten. A folder that is not a book is said
// so and the window stays.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/reader_arguments.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace pagivox::shell {

class TBookChooser : public QDialog {
    Q_OBJECT
public:
    struct Sources {
        std::vector<std::string> installed;  // book folders
        std::optional<std::string> demo;
    };
    explicit TBookChooser(Sources sources, QWidget* parent = nullptr);

    // The books of this user and this program: under ~/Pagivox/ and the demo book found from
    // the program file, else in the first of `demoAlso` that is a book (a build's source tree).
    static Sources DefaultSources(const std::string& programFile, const std::vector<std::string>& demoAlso = {});

    // The book chosen, once the window closed with Accepted.
    const std::optional<BookLocation>& Chosen() const { return chosen_; }

    // Opens `path` (a folder, PUB1.PUB or page file): true and the window accepted, or false
    // with the reason said in a message box and the window left open.
    bool OpenPath(const std::string& path);
    void OpenSelected();
    void ForgetSelected();
    void ChooseFolderClick();

    // The file dialog "Choose a folder…" shows; answers the path chosen, none when cancelled.
    // Tests install one that answers at once; an empty hook restores the desktop's dialog.
    using FileDialogHook = std::function<std::optional<std::string>(QWidget* parent)>;
    static void SetFileDialog(FileDialogHook hook);

    // --- controls (objectName = member name) ---
    QLabel* Hint = nullptr;
    QListWidget* Books = nullptr;
    QPushButton* OpenBtn = nullptr;
    QPushButton* ChooseBtn = nullptr;
    QPushButton* ForgetBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    // The item roles of Books: the folder (native, UTF-8) and whether it is a recent book.
    static constexpr int kFolderRole = Qt::UserRole;
    static constexpr int kRecentRole = Qt::UserRole + 1;

    // Fills the list again from the settings and the sources.
    void Fill();

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void SelectionChanged();
    Sources sources_;
    std::optional<BookLocation> chosen_;
};

}  // namespace pagivox::shell
