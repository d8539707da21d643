#include "search/thallazgos.h"

#include <optional>
#include <QCheckBox>
#include <QFrame>
#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <exception>
#include <mutex>
#include <span>

#include "viewer/pageviewer.h"
#include "pagewin/tform1.h"
#include "pagewin/tpageframe.h"
#include "platform/files.h"
#include "platform/qt/accessible_names.h"
#include "platform/qt/event_errors.h"
#include "platform/qt/qt_platform.h"
#include "platform/services.h"
#include "search/core/word_search.h"
#include "search/hit_list_model.h"
#include "search/hit_placement.h"
#include "book/descriptor.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::search {

using platform::qt::Guarded;

namespace {

// The window's fixed geometry (pixels inside the parent).
constexpr int kWindowWidth = 380;
constexpr int kFullWindowHeight = 164;
constexpr int kFullBodyHeight = 144;
constexpr int kBodyTop = 17;
constexpr int kCompactButtonTop = 5;
// The results list and the row under it, shown in the full layout once a search has run.
constexpr int kResultsTop = 144;
constexpr int kResultsHeight = 220;
constexpr int kResultsRowTop = kResultsTop + kResultsHeight + 6;
constexpr int kResultsBodyHeight = kResultsRowTop + 24 + 8;
// How often a running search's hits are taken into the results list.
constexpr int kTakeIntervalMs = 50;

// Walks up from a widget to the page window it is part of.
pagewin::TForm1* PageWindowOf(QObject* o) {
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<pagewin::TForm1*>(o)) return w;
    return nullptr;
}

// Sees the keys of every window of the program, for the keys of the search that work in page
// windows too.
class KeyWatch : public QObject {
public:
    KeyWatch(QObject* parent, std::function<bool(QObject*, QKeyEvent*)> onKey)
        : QObject(parent), onKey_(std::move(onKey)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && watched->isWidgetType())
            return onKey_(watched, static_cast<QKeyEvent*>(e));
        return false;
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> onKey_;
};

QString Q(const std::string& text1252) { return platform::qt::ToQString(text1252); }
QString Text(int n) { return Q(shell::LoadText(n)); }

QFont MsSansSerif(int points, bool bold = false) {
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The three title-bar pictures, drawn in the button text colour: a bar, a box, a cross.
enum class BarGlyph { Minimize, Maximize, Close };

QPixmap DrawGlyph(BarGlyph glyph, const QColor& ink) {
    QPixmap pixmap(10, 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(ink, 1));
    switch (glyph) {
        case BarGlyph::Minimize: p.fillRect(1, 6, 7, 2, ink); break;
        case BarGlyph::Maximize:
            p.drawRect(1, 0, 7, 7);
            p.drawLine(1, 1, 8, 1);
            break;
        case BarGlyph::Close:
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(ink, 1.6));
            p.drawLine(QPointF(1.5, 0.5), QPointF(8.5, 7.5));
            p.drawLine(QPointF(8.5, 0.5), QPointF(1.5, 7.5));
            break;
    }
    return pixmap;
}

QToolButton* BarButton(QWidget* parent, const char* name, BarGlyph glyph, int left) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setGeometry(left, 2, 18, 14);
    b->setIcon(QIcon(DrawGlyph(glyph, parent->palette().color(QPalette::ButtonText))));
    b->setIconSize(QSize(10, 8));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMouseTracking(true);
    return b;
}

}  // namespace

Thallazgos::Thallazgos(QWidget* parent, PageWindowSource activePageWindow)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      activePageWindow_(std::move(activePageWindow)) {
    setObjectName("hallazgos");
    FormCreate();
}

// What the search thread and the window share.
struct Thallazgos::Job {
    std::mutex lock;
    std::vector<Hit> hits;     // found and not yet taken
    std::vector<int> refused;  // pages that beeped, not yet taken
    long done = 0, total = 0;
    std::shared_ptr<const PageFolder> pages;  // the folder listed, not yet taken
    std::atomic<bool> cancel{false};
    SearchOutcome outcome;  // when the thread has ended
    bool replaced = false;  // a new search took its place
};

Thallazgos::~Thallazgos() {
    if (worker_) {
        job_->cancel = true;
        worker_->wait();
        delete worker_;
    }
}

void Thallazgos::FormCreate() {
    setFont(MsSansSerif(8));
    setFixedWidth(kWindowWidth);

    // --- the title bar, which is also the window's background ---
    v = new QFrame(this);
    v->setObjectName("v");
    v->setFrameStyle(QFrame::NoFrame);
    v->setAutoFillBackground(true);
    QPalette caption = v->palette();
    caption.setColor(QPalette::Window, palette().color(QPalette::Active, QPalette::Highlight));
    v->setPalette(caption);
    v->installEventFilter(this);

    VER = new QLabel(v);
    VER->setObjectName("VER");
    VER->setTextFormat(Qt::PlainText);
    VER->setFont(MsSansSerif(8, true));
    QPalette white = VER->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    VER->setPalette(white);
    VER->setGeometry(3, 1, 318, 15);
    VER->installEventFilter(this);

    MinBtn = BarButton(v, "MinBtn", BarGlyph::Minimize, 324);
    MaxBtn = BarButton(v, "MaxBtn", BarGlyph::Maximize, 341);
    cLOSE2bTN = BarButton(v, "cLOSE2bTN", BarGlyph::Close, 360);
    connect(MinBtn, &QToolButton::clicked, this, [this] { MinWinClick(); });
    connect(MaxBtn, &QToolButton::clicked, this, [this] { MaxWinClick(); });
    connect(cLOSE2bTN, &QToolButton::clicked, this, [this] { CLoseBtnClick(); });

    // --- the body ---
    Panel2 = new QFrame(v);
    Panel2->setObjectName("Panel2");
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    // The body has the window colour again, and so has everything on it.
    QPalette body = Panel2->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        body.setColor(group, QPalette::Window, palette().color(group, QPalette::Window));
    Panel2->setPalette(body);
    Panel2->setMouseTracking(true);
    Panel2->setGeometry(3, kBodyTop, 374, kFullBodyHeight);

    Efind = new QLineEdit(Panel2);
    Efind->setObjectName("Efind");
    Efind->setMaxLength(static_cast<int>(kMaxWordBox));
    Efind->setGeometry(9, 14, 357, 24);
    connect(Efind, &QLineEdit::textChanged, this, [this] { EfindChange(); });

    MayMin = new QCheckBox(Panel2);
    MayMin->setObjectName("MayMin");
    MayMin->setGeometry(10, 47, 150, 20);
    MayMin->setFocusPolicy(Qt::ClickFocus);
    PalCom = new QCheckBox(Panel2);
    PalCom->setObjectName("PalCom");
    PalCom->setGeometry(10, 76, 150, 20);
    PalCom->setFocusPolicy(Qt::ClickFocus);
    SinAcentos = new QCheckBox(Panel2);
    SinAcentos->setObjectName("SinAcentos");
    SinAcentos->setGeometry(10, 94, 150, 18);
    SinAcentos->setFocusPolicy(Qt::ClickFocus);

    Gpag = new QGroupBox(Panel2);
    Gpag->setObjectName("Gpag");
    Gpag->setGeometry(165, 46, 201, 47);
    Label1 = new QLabel(Gpag);
    Label1->setObjectName("Label1");
    Label1->setGeometry(6, 21, 40, 16);
    p1 = new QLineEdit(Gpag);
    p1->setObjectName("p1");
    p1->setGeometry(47, 18, 32, 21);
    Label2 = new QLabel(Gpag);
    Label2->setObjectName("Label2");
    Label2->setGeometry(80, 21, 16, 16);
    Label2->setAlignment(Qt::AlignCenter);
    p2 = new QLineEdit(Gpag);
    p2->setObjectName("p2");
    p2->setGeometry(97, 18, 32, 21);
    pall = new QCheckBox(Gpag);
    pall->setObjectName("pall");
    pall->setGeometry(134, 19, 64, 20);
    connect(p1, &QLineEdit::textChanged, this, [this] { pagChange(); });
    connect(p2, &QLineEdit::textChanged, this, [this] { pagChange(); });
    // Like the check box it stands for, pall runs its handler whenever its state changes,
    // also when code ticks it.
    connect(pall, &QCheckBox::toggled, this, [this] { pallClick(); });

    numPag = new QLabel(Panel2);
    numPag->setObjectName("numPag");
    numPag->setTextFormat(Qt::PlainText);
    numPag->resize(93, 16);
    QPalette navy = numPag->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    numPag->setPalette(navy);
    numPag->hide();

    FindAgainBtn = new QPushButton(Panel2);
    FindAgainBtn->setObjectName("FindAgainBtn");
    FindAgainBtn->setFont(MsSansSerif(8, true));
    FindAgainBtn->resize(72, 26);
    FindAgainBtn->setEnabled(false);
    FindBtn = new QPushButton(Panel2);
    FindBtn->setObjectName("FindBtn");
    FindBtn->setFont(MsSansSerif(8, true));
    FindBtn->setGeometry(294, 108, 72, 26);
    FindBtn->setDefault(true);
    connect(FindAgainBtn, &QPushButton::clicked, this, [this] { Guarded([&] { ButNextPagClick(); }); });
    connect(FindBtn, &QPushButton::clicked, this, [this] { Guarded([&] { BuscarClick(); }); });

    LFounds = new QListWidget(Panel2);
    LFounds->setObjectName("LFounds");
    LFounds->setGeometry(9, kFullBodyHeight + 10, 357, 40);
    LFounds->hide();

    PrevBtn = new QPushButton(Panel2);
    PrevBtn->setObjectName("PrevBtn");
    PrevBtn->setFont(MsSansSerif(8, true));
    PrevBtn->setGeometry(132, 108, 72, 26);
    PrevBtn->setEnabled(false);
    connect(PrevBtn, &QPushButton::clicked, this, [this] { Guarded([&] { PrevHitClick(); }); });

    // While a search runs the window takes what its thread has found at every turn of this timer.
    takeTimer_ = new QTimer(this);
    takeTimer_->setInterval(kTakeIntervalMs);
    connect(takeTimer_, &QTimer::timeout, this, [this] { TakeFound(); });

    ResultsModel = new HitListModel(this);
    Results = new QTreeView(Panel2);
    Results->setObjectName("Results");
    Results->setModel(ResultsModel);
    Results->setItemDelegate(new HitListDelegate(Results));
    Results->setHeaderHidden(true);
    Results->setUniformRowHeights(true);
    Results->setRootIsDecorated(true);
    Results->setItemsExpandable(true);
    Results->setExpandsOnDoubleClick(false);
    Results->setSelectionMode(QAbstractItemView::SingleSelection);
    Results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Results->setGeometry(9, kResultsTop, 357, kResultsHeight);
    Results->hide();
    // Every page's rows are shown: a new page's group opens as it arrives.
    connect(ResultsModel, &QAbstractItemModel::rowsInserted, Results,
            [this](const QModelIndex& parent, int first, int last) {
                if (parent.isValid()) return;
                for (int row = first; row <= last; ++row) Results->setExpanded(ResultsModel->index(row, 0), true);
            });
    connect(Results, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { Guarded([&] { ResultsActivated(i); }); });
    connect(Results, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& i) { Guarded([&] { ResultsActivated(i); }); });

    BackBtn = new QPushButton(Panel2);
    BackBtn->setObjectName("BackBtn");
    BackBtn->setGeometry(9, kResultsRowTop, 150, 24);
    BackBtn->setEnabled(false);
    BackBtn->hide();
    connect(BackBtn, &QPushButton::clicked, this, [this] { Guarded([&] { BackClick(); }); });

    CancelBtn = new QPushButton(Panel2);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setGeometry(294, kResultsRowTop, 72, 24);
    CancelBtn->hide();
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClick(); });

    Counter = new QLabel(Panel2);
    Counter->setObjectName("Counter");
    Counter->setTextFormat(Qt::PlainText);
    Counter->setGeometry(165, kResultsRowTop + 4, 124, 16);
    Counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Counter->hide();
    // The window's first line says what the search did ("Not Found", the hit shown): a status bar.
    platform::qt::SetAccessibleRole(VER, QAccessible::StatusBar);

    qApp->installEventFilter(new KeyWatch(this, [this](QObject* w, QKeyEvent* e) { return PageWindowKey(w, e); }));

    // Key preview: the window sees the keys of every control first; moving the mouse over the
    // body or the bar's buttons ends a drag.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);

    MaxWinClick();
    SetTexts();
}

void Thallazgos::SetTexts() {
    SetStatus(shell::LoadText(kTextFindText));
    MayMin->setText(Text(kTextMatchCase));
    PalCom->setText(Text(kTextWholeWords));
    SinAcentos->setText(Text(kTextIgnoreAccents));
    Gpag->setTitle(Text(kTextPages));
    Label1->setText(Text(kTextFrom));
    Label2->setText(Text(kTextTo));
    pall->setText(Text(kTextAll));
    FindBtn->setText(Text(kTextFind));
    FindAgainBtn->setText(Text(kTextFindAgain));
    PrevBtn->setText(Text(kTextPrevious));
    BackBtn->setText(Text(kTextBackToPlace));
    CancelBtn->setText(Text(kTextCancelSearch));
    auto hint = [](QWidget* w, int n) { platform::qt::SetControlHint(w, Text(n)); };
    hint(MinBtn, kTextMinimize);
    hint(MaxBtn, kTextMaximize);
    hint(cLOSE2bTN, kTextClose);
    hint(numPag, kTextPageAndWord);
    // What a screen reader says for the boxes, which have labels beside them but no text.
    const QString findText = Text(kTextFindText);
    setWindowTitle(findText);
    platform::qt::SetAccessibleName(this, findText);
    platform::qt::SetAccessibleName(Efind, findText);
    platform::qt::SetAccessibleName(Gpag, Text(kTextPages));
    platform::qt::SetAccessibleName(p1, Text(kTextPages).trimmed() + " " + Label1->text());
    platform::qt::SetAccessibleName(p2, Text(kTextPages).trimmed() + " " + Label2->text());
    Label1->setBuddy(p1);
    Label2->setBuddy(p2);
    platform::qt::SetAccessibleName(Results, Text(kTextPageAndWord));
    platform::qt::SetAccessibleName(LFounds, Text(kTextPageAndWord));
    platform::qt::SetAccessibleName(VER, Text(kTextStatusPanel));
    platform::qt::SetAccessibleName(Counter, Text(kTextFounds));
}

void Thallazgos::SetStatus(const std::string& text) {
    const QString shown = Q(text);
    if (shown == VER->text()) return;
    VER->setText(shown);
    platform::qt::AnnounceTextChange(VER);
}

std::string Thallazgos::Status() const { return platform::qt::FromQString(VER->text()); }

pagewin::TForm1* Thallazgos::ActivePageWindow() const { return activePageWindow_ ? activePageWindow_() : nullptr; }

// --- opening, activation, layouts ---------------------------------------------------------------

void Thallazgos::OpenFor(const std::string& fromPage, int toPage) {
    p1->setEnabled(true);
    p2->setEnabled(true);
    p1->setText(Q(fromPage));
    p2->setText(QString::number(toPage));
    pall->setChecked(false);
    setWindowTitle("Find Text");
    MaxWinClick();
    show();
    raise();
    activateWindow();
}

void Thallazgos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (centred_) return;
    centred_ = true;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

bool Thallazgos::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(e);
}

void Thallazgos::FormActivate() {
    FindAgainBtn->setEnabled(LFounds->count() > 0);
    PrevBtn->setEnabled(LFounds->count() > 0);
    numPag->hide();
    if (!pall->isChecked()) pall->setChecked(true);  // runs pallClick
    if (Efind->isVisibleTo(this)) {
        // The last word comes back selected, as an edit box entered with the keyboard shows it,
        // so that the next word typed replaces it instead of running on after it.
        Efind->setFocus(Qt::ActiveWindowFocusReason);
        Efind->selectAll();
    }
}

void Thallazgos::MaxWinClick() {
    compact_ = false;
    FindAgainBtn->move(213, FindBtn->y());
    Efind->show();
    numPag->move(Efind->x(), 113);
    LayOut();
}

void Thallazgos::LayOut() {
    // The results list is part of the full layout once a search has filled it.
    const bool results = searched_ && !compact_;
    Results->setVisible(results);
    BackBtn->setVisible(results);
    Counter->setVisible(results);
    CancelBtn->setVisible(results && Searching());
    PrevBtn->setVisible(!compact_);
    if (compact_) return;
    const int body = results ? kResultsBodyHeight : kFullBodyHeight;
    const int height = body + kFullWindowHeight - kFullBodyHeight;
    Panel2->resize(Panel2->width(), body);
    setFixedHeight(height);
    v->setGeometry(0, 0, kWindowWidth, height);
}

void Thallazgos::MinWinClick() {
    if (LFounds->count() == 0) return;
    compact_ = true;
    LayOut();
    Efind->hide();
    FindAgainBtn->move(Efind->x(), kCompactButtonTop);
    numPag->move(Efind->x() + Efind->width() - numPag->width(), FindAgainBtn->y() + 5);
    Panel2->resize(Panel2->width(), FindAgainBtn->y() + FindAgainBtn->height() + 5);
    const int height = Panel2->height() + 20;
    setFixedHeight(height);
    v->setGeometry(0, 0, kWindowWidth, height);
}

void Thallazgos::CLoseBtnClick() { hide(); }

// --- the word and the range ---------------------------------------------------------------------

void Thallazgos::EfindChange() { SetStatus(shell::LoadText(kTextFindText)); }

void Thallazgos::pallClick() {
    if (!pall->isChecked()) return;
    p1->setText("1");
    p2->setText(QString::number(shell::LastPageNumber() + 1));
}

void Thallazgos::pagChange() {
    if (applyingRange_ || !isVisible() || p1->text().isEmpty() || p2->text().isEmpty()) return;
    const int last = shell::LastPageNumber();
    const bool wasAll = pall->isChecked();
    PageRange boxes =
        CorrectRange({platform::qt::FromQString(p1->text()), platform::qt::FromQString(p2->text()), wasAll, 0}, last);
    // Every correction writes a box, and each write runs the check again; CorrectRange has
    // already run those rounds, so the boxes are written once with the result.
    applyingRange_ = true;
    if (boxes.all && !wasAll) {
        // The tick runs pallClick, which writes the whole book's range.
        boxes.p1 = "1";
        boxes.p2 = std::to_string(last + 1);
    }
    if (Q(boxes.p1) != p1->text()) p1->setText(Q(boxes.p1));
    if (Q(boxes.p2) != p2->text()) p2->setText(Q(boxes.p2));
    {
        const QSignalBlocker block(pall);
        pall->setChecked(boxes.all);
    }
    applyingRange_ = false;
    if (boxes.focus == 1) p1->setFocus(Qt::OtherFocusReason);
    if (boxes.focus == 2) p2->setFocus(Qt::OtherFocusReason);
}

bool Thallazgos::pagKeyPress(QChar key) {
    // Control characters (Tab, Ctrl+C, and DEL, the text X11 gives the Delete key) are not
    // typed text; they keep their own meaning.
    return key.unicode() < 32 || key.unicode() == 127 || (key >= '0' && key <= '9');
}

// --- the search ---------------------------------------------------------------------------------

void Thallazgos::BuscarClick() {
    if (p1->text().isEmpty()) {
        p1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (p2->text().isEmpty()) {
        p2->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The first hit shown after a search is always built afresh.
    if (pagewin::TForm1* window = ActivePageWindow()) window->LoadedFile.clear();
    SetStatus(shell::LoadText(kTextFindText));

    SearchInput input;
    input.word = platform::qt::FromQString(Efind->text());
    input.p1 = platform::qt::FromQString(p1->text());
    input.p2 = platform::qt::FromQString(p2->text());
    input.options = {MayMin->isChecked(), PalCom->isChecked(), SinAcentos->isChecked()};
    if (SearchWordOf(input.word).size() < 2) {
        platform::services().MessageDlg(shell::LoadText(kTextWordTooShort), platform::MsgType::Warning, platform::mbOK);
        return;
    }
    // A search still running gives way to the new one.
    if (Searching()) {
        job_->replaced = true;
        CancelClick();
        WaitForSearch();
    }

    // The pages are read on a thread of their own (on every core); the window keeps answering,
    // the results list fills page by page, and the counter tells how many pages have been
    // searched.
    auto job = std::make_shared<Job>();
    job_ = job;
    found_.clear();
    pending_.clear();
    pendingAt_ = 0;
    threadEnded_ = false;
    stepper_ = HitStepper();
    LFounds->clear();
    ResultsModel->Reset(std::shared_ptr<const PageFolder>(), SearchWordOf(input.word).size(), shell::Titles());
    searched_ = true;
    FindAgainBtn->setEnabled(false);
    PrevBtn->setEnabled(false);
    numPag->hide();
    Counter->clear();
    hourglass_.emplace();
    LayOut();
    const std::string folder = platform::files::ProgramDir();
    worker_ = QThread::create([job, input, folder] {
        // The folder is listed here, away from the interface; the list reads its snippets from it.
        auto pages = std::make_shared<const PageFolder>(folder);
        {
            const std::lock_guard<std::mutex> hold(job->lock);
            job->pages = pages;
        }
        job->outcome = search::BuscarClick(input, *pages, [job](const PageSearched& page) {
            const std::lock_guard<std::mutex> hold(job->lock);
            job->hits.insert(job->hits.end(), page.hits->begin() + static_cast<long>(page.firstNew), page.hits->end());
            if (page.refused) job->refused.push_back(page.page);
            job->done = page.done;
            job->total = page.total;
            return !job->cancel.load();
        });
    });
    connect(
        worker_, &QThread::finished, this, [this] { SearchEnded(); }, Qt::QueuedConnection);
    worker_->start();
    takeTimer_->start();
}

void Thallazgos::TakeFound() {
    if (!job_) return;
    std::vector<Hit> hits;
    std::vector<int> refused;
    long done = 0, total = 0;
    {
        const std::lock_guard<std::mutex> hold(job_->lock);
        hits.swap(job_->hits);
        refused.swap(job_->refused);
        done = job_->done;
        total = job_->total;
        if (job_->pages) ResultsModel->SetPages(std::move(job_->pages));
    }
    for (std::size_t i = 0; i < refused.size(); ++i) platform::services().Beep();
    if (pendingAt_ == pending_.size()) {
        pending_.swap(hits);
        pendingAt_ = 0;
    } else {
        pending_.insert(pending_.end(), hits.begin(), hits.end());
    }
    if (total > 0)
        Counter->setText(Q(shell::LoadText(kTextPagesSearched) + std::to_string(done) + shell::LoadText(kTextOf) +
                           std::to_string(total)));
    HandOver();
}

void Thallazgos::HandOver() {
    // The thread may find hits far faster than the list takes them: they enter it a few thousand
    // at a time, whole pages, for a few milliseconds a turn of the hand-over timer, and the input,
    // the painting and the other timers have their turn in between.
    constexpr std::size_t kHitsASlice = 2000;
    constexpr qint64 kTurnMs = 8;
    QElapsedTimer turn;
    turn.start();
    while (pendingAt_ < pending_.size() && turn.elapsed() < kTurnMs) {
        std::size_t end = std::min(pending_.size(), pendingAt_ + kHitsASlice);
        while (end < pending_.size() && pending_[end].page == pending_[end - 1].page) ++end;
        const std::span<const Hit> slice(pending_.data() + pendingAt_, end - pendingAt_);
        found_.insert(found_.end(), slice.begin(), slice.end());
        ResultsModel->Append(slice);
        {
            // The hidden list's lines of these pages, inserted at once.
            std::string text;
            AppendHitList(text, std::vector<Hit>(slice.begin(), slice.end()), shell::Titles());
            QStringList lines = Q(text).split(QLatin1Char('\n'));
            lines.removeLast();
            LFounds->addItems(lines);
        }
        pendingAt_ = end;
    }
    if (pendingAt_ < pending_.size()) return;
    pending_.clear();
    pendingAt_ = 0;
    if (threadEnded_) EndSearch();
}

void Thallazgos::CancelClick() {
    if (job_) job_->cancel = true;
}

void Thallazgos::WaitForSearch() {
    while (Searching()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (Searching()) QThread::msleep(1);
    }
}

void Thallazgos::SearchEnded() {
    if (!job_ || !worker_) return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    threadEnded_ = true;
    // The last hits are taken; the search ends once the list holds them all.
    TakeFound();
}

void Thallazgos::EndSearch() {
    takeTimer_->stop();
    const SearchOutcome outcome = std::move(job_->outcome);
    const bool replaced = job_->replaced;
    job_.reset();
    hourglass_.reset();
    LayOut();

    searchWord_ = outcome.word;
    stepper_ = HitStepper(found_, searchWord_.size(), ResultsModel->Pages());
    Counter->clear();
    SetStatus(outcome.status);
    if (!found_.empty()) {
        LFounds->setCurrentRow(0);
        FindAgainBtn->setEnabled(true);
        PrevBtn->setEnabled(true);
        placePending_ = true;
        // A search that gave way to a new one shows nothing.
        if (replaced) return;
        // The first hit comes with the hourglass, since it reads and lays out a page.
        platform::Hourglass hourglass;
        ButNextPagClick();
    }
}

// --- showing hits -------------------------------------------------------------------------------

void Thallazgos::ButNextPagClick() {
    if (stepper_.Empty()) return;
    pagewin::TForm1* window = ActivePageWindow();
    if (!window) {
        platform::services().Beep();
        return;
    }
    ShowHit(window, stepper_.ButNextPagClick(platform::files::ProgramDir(), window->LoadedFile));
}

void Thallazgos::LFoundsClick() {
    if (Status() == shell::LoadText(kTextNotFound) || stepper_.Empty()) return;
    pagewin::TForm1* window = ActivePageWindow();
    if (!window) {
        platform::services().Beep();
        return;
    }
    ShowHit(window, stepper_.LFoundsClick(platform::files::ProgramDir(), window->LoadedFile));
}

void Thallazgos::PrevHitClick() {
    if (stepper_.Empty()) return;
    pagewin::TForm1* window = ActivePageWindow();
    if (!window) {
        platform::services().Beep();
        return;
    }
    ShowHit(window, stepper_.PreviousHit(platform::files::ProgramDir(), window->LoadedFile));
}

void Thallazgos::ResultsActivated(const QModelIndex& index) {
    const int hit = ResultsModel->HitOfIndex(index);
    if (hit < 0 || hit >= stepper_.HitCount()) return;
    stepper_.SelectHit(hit);
    LFoundsClick();
}

std::string Thallazgos::HitCounter() const {
    const int hit = stepper_.SelectedHit();
    if (hit < 0) return {};
    return shell::LoadText(kTextHit) + std::to_string(hit + 1) + shell::LoadText(kTextOf) +
           std::to_string(stepper_.HitCount());
}

bool Thallazgos::CanGoBack() const { return before_.set && before_.window && !before_.file.empty(); }

void Thallazgos::BackClick() {
    if (!CanGoBack()) {
        platform::services().Beep();
        return;
    }
    pagewin::TForm1* window = before_.window;
    if (window->ButPrevPag->isHidden() && before_.page >= 0) pagewin::PageFrame().cambiaBotones(window, true);
    QWidget* place = window->Frame();
    place->show();
    place->raise();
    // The page comes back as the reader left it; the next hit shown builds its marked copy again.
    window->Viewer->LoadFromFile(before_.file);
    window->LoadedFile.clear();
    window->actualizaNFile(before_.page);
    window->Viewer->SetPosition(before_.position);
    shownPage_.clear();
}

bool Thallazgos::PageWindowKey(QObject* watched, QKeyEvent* e) {
    const bool f3 = e->key() == Qt::Key_F3 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool altLeft = e->key() == Qt::Key_Left && (e->modifiers() & Qt::AltModifier);
    if (!f3 && !altLeft) return false;
    pagewin::TForm1* window = PageWindowOf(watched);
    const bool here = watched == this || isAncestorOf(static_cast<QWidget*>(watched));
    if (!window && !here) return false;
    if (f3) {
        if (stepper_.Empty()) return false;
        if (e->modifiers() & Qt::ShiftModifier)
            Guarded([&] { PrevHitClick(); });
        else
            Guarded([&] { ButNextPagClick(); });
        return true;
    }
    // Alt+Left goes back to where the reader was while a hit is the page shown; on any other
    // page it is the page window's own key.
    if (!window || window != before_.window || !CanGoBack() || shownPage_.empty() || window->LoadedFile != shownPage_)
        return false;
    Guarded([&] { BackClick(); });
    return true;
}

void Thallazgos::ShowHit(pagewin::TForm1* window, const std::optional<HitStepper::Show>& shown) {
    LFounds->setCurrentRow(stepper_.Selected());
    if (!shown) return;
    if (shown->beep) platform::services().Beep();
    // A page that cannot be read now leaves the page window as it was.
    if (shown->pageMissing) return;
    if (placePending_) {
        // The place to come back to: what the window showed before this search's first hit.
        placePending_ = false;
        before_ = {
            window, window->Viewer->CurrentFile(), window->LoadedFile, window->CurrentPage, window->Viewer->Position(),
            true};
    }
    if (shown->markedCopy) {
        // A parse error still shows the part read; it is reported like any other error. The
        // marked copy enters the history as its page.
        Guarded([&] { window->Viewer->LoadAsPage(*shown->markedCopy, shown->pagePath, shown->encoding); });
    }
    shownPage_ = window->LoadedFile;
    BackBtn->setEnabled(CanGoBack());
    Counter->setText(Q(HitCounter()));
    const int hit = stepper_.SelectedHit();
    const QModelIndex row = ResultsModel->IndexOfHit(hit);
    if (row.isValid()) {
        Results->setCurrentIndex(row);
        Results->scrollTo(row);
    }
    if (window->ButPrevPag->isHidden()) pagewin::PageFrame().cambiaBotones(window, true);
    QWidget* place = window->Frame();
    place->show();
    place->raise();
    window->actualizaNFile(shown->pageNumber - 1);
    numPag->setText(Q(shown->label));
    numPag->show();
    window->Viewer->ScrollToAnchor(shown->anchor);
    KeepOffTheHit(window, shown->anchor);
}

void Thallazgos::KeepOffTheHit(pagewin::TForm1* window, const std::string& anchor) {
    if (!isVisible()) return;
    const std::optional<std::pair<int, int>> band = HitBand(*window->Viewer, anchor);
    if (!band) return;
    const QWidget* view = window->Viewer->ScrollBox()->viewport();
    const int scrolled = window->Viewer->VertPosition();
    const QRect shownPart(view->mapToGlobal(QPoint(0, 0)), view->size());
    const QRect hit =
        QRect(view->mapToGlobal(QPoint(0, band->first - scrolled)), QSize(view->width(), band->second - band->first))
            .intersected(shownPart);
    if (hit.isEmpty()) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    move(PlaceAwayFromHit(frameGeometry(), hit, s->availableGeometry()));
}

// --- keys and dragging --------------------------------------------------------------------------

bool Thallazgos::PreviewKey(QObject* watched, QKeyEvent* e) {
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (e->type() == QEvent::KeyPress) {
        if (enter && (watched == Results || watched == Results->viewport())) {
            Guarded([&] { ResultsActivated(Results->currentIndex()); });
            return true;
        }
        if (enter) {
            // Enter works the default button, or the focused push button itself.
            if (watched == FindAgainBtn && FindAgainBtn->hasFocus())
                FindAgainBtn->click();
            else if (FindBtn->isEnabled())
                FindBtn->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // The cancel button works on the press; the release closes the window.
            if (FindAgainBtn->isEnabled()) FindAgainBtn->click();
            return true;
        }
        if ((watched == p1 || watched == p2) && !e->text().isEmpty() && !pagKeyPress(e->text().at(0))) return true;
        return false;
    }
    // Key release (FormKeyUp). A held key repeats its press, but it is released once.
    if (key == Qt::Key_Escape) {
        if (!e->isAutoRepeat()) hide();
        return true;
    }
    return enter;
}

bool Thallazgos::DragEvent(QEvent* e) {
    auto* m = static_cast<QMouseEvent*>(e);
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            dragging_ = true;
            dragPointer_ = m->globalPosition().toPoint();
            dragWindow_ = pos();
            return true;
        case QEvent::MouseMove:
            // Measured on the screen, so the point grabbed stays under the pointer however late
            // the window manager moves the window.
            if (dragging_) move(dragWindow_ + (m->globalPosition().toPoint() - dragPointer_));
            return true;
        case QEvent::MouseButtonRelease: dragging_ = false; return true;
        default: return false;
    }
}

bool Thallazgos::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return PreviewKey(watched, static_cast<QKeyEvent*>(e));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (watched == v || watched == VER) return DragEvent(e);
            if (e->type() == QEvent::MouseMove &&
                (watched == Panel2 || watched == MinBtn || watched == MaxBtn || watched == cLOSE2bTN))
                dragging_ = false;
            return false;
        default: return QWidget::eventFilter(watched, e);
    }
}

}  // namespace pagivox::search
