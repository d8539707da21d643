/*
 * Lets the user pick a book from a list of recent, installed and demo books, from a file dialog or
 * by dropping a file or folder on the window. Fill builds the list and marks each book row with
 * its folder, which the other methods use to tell books from headings. All three ways end in
 * OpenPath, which imports the path if needed, checks that it is a book, and only then stores it in
 * chosen_ and closes the window. On failure the window stays open for another try.
 */
#include "shell/tbookchooser.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "platform/text1252.h"
#include "book/book_finder.h"
#include "book/strings.h"
#include "book/text_ids.h"
#include "importer/qt/reader_import.h"
#include "shell/reader_settings.h"

namespace pagivox::shell {
namespace {

QString T(int n) { return platform::qt::ToQString(LoadText(n)); }
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// One hook shared by all choosers, empty until SetFileDialog is called. A function's static exists
// from its first use, so the order of start-up does not matter.
TBookChooser::FileDialogHook& FileDialog() {
    static TBookChooser::FileDialogHook hook;
    return hook;
}

// A folder dialog that also takes a file: a folder is what most people pick, but the book's
// files are shown too, and a double click on a PUB1.PUB or a page file picks that file. The
// platform's own dialogs choose either folders or files, never both, so this is Qt's own.
class TBookFileDialog : public QFileDialog {
public:
    TBookFileDialog(QWidget* parent, const QString& caption, const QString& folder)
        : QFileDialog(parent, caption, folder) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::Directory);
        // In Directory mode files appear only with this option off; the name filter then limits
        // them to what could be a book.
        setOption(QFileDialog::ShowDirsOnly, false);
        setNameFilter("PUB1.PUB pub1.pub *.htm *.HTM *.html *.epub *.EPUB");
    }
    // Filled only by accept(), so it stays empty when the dialog is cancelled.
    std::optional<std::string> chosen;

    void accept() override {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const QFileInfo info(files.front());
            // A file closes the dialog through QDialog::accept, because QFileDialog's own accept
            // does not take a file in Directory mode.
            if (info.isFile()) {
                chosen = files.front().toStdString();
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
        // QFileDialog::accept may keep the dialog open, for instance when the typed path does not
        // exist, so the result is checked before the folder is taken.
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen = selectedFiles().front().toStdString();
    }
};

std::optional<std::string> RunFileDialog(QWidget* parent) {
    // A hook replaces the dialog entirely, and its answer goes to OpenPath like a picked path.
    if (FileDialog()) return FileDialog()(parent);
    TBookFileDialog dialog(parent, T(texts::kTextChooseFolder), QDir::homePath());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen;
}

// The local path of a dropped URL list's first file ("" when there is none).
std::string DroppedPath(const QMimeData* mime) {
    // Entries that are not local are skipped: a web address followed by a file gives the file.
    // Further files are ignored, as one book is opened at a time.
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
    return {};
}

}  // namespace

void TBookChooser::SetFileDialog(FileDialogHook hook) { FileDialog() = std::move(hook); }

// Gathered outside the constructor, so a caller can hand in other lists. ForgetSelected refills
// the window from these same sources; only the recent books are read anew.
TBookChooser::Sources TBookChooser::DefaultSources(const std::string& programFile,
                                                   const std::vector<std::string>& demoAlso) {
    Sources s;
    s.installed = BooksUnder(QDir::homePath().toStdString() + "/Pagivox");
    s.demo = DemoBook(programFile, demoAlso);
    return s;
}

TBookChooser::TBookChooser(Sources sources, QWidget* parent) : QDialog(parent), sources_(std::move(sources)) {
    setObjectName("TBookChooser");
    setWindowTitle(T(texts::kTextOpenBookCaption));
    setAcceptDrops(true);
    resize(620, 420);

    Hint = new QLabel(T(texts::kTextOpenBookHint), this);
    Hint->setObjectName("Hint");
    Hint->setTextFormat(Qt::PlainText);
    Books = new QListWidget(this);
    Books->setObjectName("Books");
    OpenBtn = new QPushButton(T(texts::kTextOpen), this);
    OpenBtn->setObjectName("OpenBtn");
    // Makes Enter open the selected book.
    OpenBtn->setDefault(true);
    ChooseBtn = new QPushButton(T(texts::kTextChooseFolder), this);
    ChooseBtn->setObjectName("ChooseBtn");
    ForgetBtn = new QPushButton(T(texts::kTextForget), this);
    ForgetBtn->setObjectName("ForgetBtn");
    CloseBtn = new QPushButton(T(texts::kTextCloseBooks), this);
    CloseBtn->setObjectName("CloseBtn");
    // The list is what the window is about; a screen reader names it by the window and reads
    // the hint as its description.
    Books->setAccessibleName(windowTitle());
    Books->setAccessibleDescription(Hint->text());
    Hint->setBuddy(Books);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChooseBtn);
    buttons->addWidget(ForgetBtn);
    buttons->addStretch();
    buttons->addWidget(OpenBtn);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Hint);
    layout->addWidget(Books);
    layout->addLayout(buttons);

    connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenSelected(); });
    connect(ChooseBtn, &QPushButton::clicked, this, [this] { ChooseFolderClick(); });
    connect(ForgetBtn, &QPushButton::clicked, this, [this] { ForgetSelected(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Books, &QListWidget::itemActivated, this, [this] { OpenSelected(); });
    // Connected before Fill, so the row that Fill selects already updates the buttons, which must
    // exist by then.
    connect(Books, &QListWidget::currentRowChanged, this, [this] { SelectionChanged(); });
    Fill();
}

void TBookChooser::Fill() {
    Books->clear();
    auto heading = [this](int text) {
        auto* item = new QListWidgetItem(T(text), Books);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        // Enabled keeps the heading from being greyed out; leaving out the selectable flag keeps
        // it from being picked. It gets no kFolderRole, the sign of a book row.
        item->setFlags(Qt::ItemIsEnabled);
    };
    auto book = [this](const std::string& folder, const QString& text, bool recent) {
        auto* item = new QListWidgetItem("    " + text, Books);
        // The row's text is only for show; opening and forgetting read the folder from here.
        item->setData(kFolderRole, U(folder));
        item->setData(kRecentRole, recent);
        item->setToolTip(U(folder));
        item->setData(Qt::AccessibleDescriptionRole, U(folder));
    };
    // The title in the book's folder wins, then the remembered one, which still names a recent
    // book whose folder is gone, and last the folder itself.
    auto titleOf = [](const std::string& folder, const std::string& remembered) {
        std::string title = BookTitle(folder);
        if (title.empty()) title = remembered;
        return U(title.empty() ? folder : title);
    };

    // The settings are opened afresh for each fill and closed at the end of this statement; Recent
    // returns copies, so the list outlives them. Pages count from 0, so a stored 4 is shown as 5.
    const std::vector<TReaderSettings::RecentBook> recent = TReaderSettings().Recent();
    if (!recent.empty()) {
        heading(texts::kTextRecentBooks);
        for (const auto& r : recent)
            book(r.folder,
                 titleOf(r.folder, r.title) + "  \u2014  " + U(r.folder) + "  \u2014  " + T(texts::kTextPageWord) +
                     QString::number(r.page + 1),
                 true);
    }
    if (!sources_.installed.empty()) {
        heading(texts::kTextInstalledBooks);
        // A book that is both recent and installed appears under both headings; the false here
        // means it cannot be forgotten from this row.
        for (const std::string& f : sources_.installed) book(f, titleOf(f, "") + "  \u2014  " + U(f), false);
    }
    if (sources_.demo) {
        heading(texts::kTextDemoBook);
        book(*sources_.demo, titleOf(*sources_.demo, "") + "  \u2014  " + U(*sources_.demo), false);
    }
    // The first book is the one Enter opens.
    for (int i = 0; i < Books->count(); ++i)
        if (Books->item(i)->data(kFolderRole).isValid()) {
            // Row 0 is a heading whenever there are books, so the first row with a folder is
            // searched for.
            Books->setCurrentRow(i);
            break;
        }
    // With no books the current row may not change and no signal comes, so the buttons are set
    // here too.
    SelectionChanged();
}

void TBookChooser::SelectionChanged() {
    const QListWidgetItem* item = Books->currentItem();
    // A list without a current row gives a null item, and a heading has no folder; both disable
    // the two buttons.
    const bool isBook = item && item->data(kFolderRole).isValid();
    OpenBtn->setEnabled(isBook);
    ForgetBtn->setEnabled(isBook && item->data(kRecentRole).toBool());
}

bool TBookChooser::OpenPath(const std::string& path) {
    // An EPUB file or a folder of HTML pages is imported into the reader's cache first (with its
    // progress dialog); the cached book is then opened like any other. A cancelled or failed
    // import (the failure already shown) leaves the window up.
    std::string book = path;
    // From here on the imported copy stands in for the path, so chosen_ and later the recent list
    // refer to the copy, not to the EPUB file or HTML folder.
    if (importer::qt::ReaderImports(path)) {
        const std::optional<std::string> imported = importer::qt::OpenableBook(path, this);
        if (!imported) return false;
        book = *imported;
    }
    BookLocation where;
    try {
        where = LocateBook(book);
    } catch (const std::invalid_argument& e) {
        // Only a path that LocateBook rejects with invalid_argument is reported here; any other
        // exception leaves this method.
        platform::services().MessageDlg(e.what(), platform::MsgType::Warning, platform::mbOK);
        return false;
    }
    // LocateBook returning a folder does not yet mean that it holds a book, so this is checked
    // separately.
    if (!IsBookFolder(where.folder)) {
        platform::services().MessageDlg(where.folder + LoadText(texts::kTextNotABook), platform::MsgType::Warning,
                                        platform::mbOK);
        return false;
    }
    // Set before accept(), so whoever reacts to the window closing finds the book in place.
    chosen_ = where;
    accept();
    return true;
}

void TBookChooser::OpenSelected() {
    const QListWidgetItem* item = Books->currentItem();
    // Checked again although OpenBtn is disabled on headings, because activating a row in the list
    // also leads here.
    if (!item || !item->data(kFolderRole).isValid()) return;
    OpenPath(item->data(kFolderRole).toString().toStdString());
}

void TBookChooser::ForgetSelected() {
    const QListWidgetItem* item = Books->currentItem();
    // A heading has no kRecentRole, and an unset value reads as false, so this covers headings as
    // well as installed and demo books.
    if (!item || !item->data(kRecentRole).toBool()) return;
    // The temporary object is destroyed at the end of this line and its destructor writes the
    // file. Fill opens the settings again and needs that to have happened, or the book could still
    // be listed.
    TReaderSettings().ForgetRecent(item->data(kFolderRole).toString().toStdString());
    Fill();
}

void TBookChooser::ChooseFolderClick() {
    if (const std::optional<std::string> path = RunFileDialog(this)) OpenPath(*path);
}

void TBookChooser::dragEnterEvent(QDragEnterEvent* e) {
    // Without this acceptance Qt would not deliver the drop; a drag with no local file is left
    // unaccepted.
    if (!DroppedPath(e->mimeData()).empty()) e->acceptProposedAction();
}

void TBookChooser::dropEvent(QDropEvent* e) {
    const std::string path = DroppedPath(e->mimeData());
    if (path.empty()) return;
    // Accepted before OpenPath, which may stay in an import or a message box; the drop counts as
    // taken even if the path turns out not to be a book.
    e->acceptProposedAction();
    OpenPath(path);
}

}  // namespace pagivox::shell
