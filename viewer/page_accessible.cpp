/*
 * Presents the page shown in a TPageViewer to Qt's accessibility framework, as a document with
 * readable text whose children are its links and headings. PageFactory makes the document object,
 * and SyncLinks makes the children on demand from the parts of the page text, registers them with
 * Qt and keeps their ids. The viewer's generation number ties the two levels together: a child
 * remembers the one it was made under and counts as invalid once the viewer's differs, and
 * SyncLinks then replaces the whole set. Text offsets count from the start of PageText, with range
 * ends exclusive, while rectangles and points are exchanged in screen coordinates and mapped
 * through the scroll box's viewport.
 */
#include "viewer/page_accessible.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>

#include "platform/qt/qt_platform.h"
#include "viewer/pageviewer.h"

namespace htmlengine {
namespace {

// The conversion keeps one QChar for each UTF-16 unit, so offsets into the page text index this
// string directly.
QString PageString(TPageViewer* viewer) { return QString::fromStdU16String(viewer->PageText().Text()); }

// One link or heading of the page. It lives as long as the page it belongs to is shown; after
// that it is no longer valid and the page makes new ones.
class TLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TLinkAccessible(TPageViewer* viewer, int index, unsigned generation, bool heading = false)
        : viewer_(viewer), index_(index), generation_(generation), heading_(heading) {}

    // The index is checked against the list that heading_ selects, because links and headings are
    // numbered separately.
    bool isValid() const override {
        if (!viewer_ || viewer_->Generation() != generation_) return false;
        const TPageText& page = viewer_->PageText();
        return index_ < static_cast<int>(heading_ ? page.Headings().size() : page.Links().size());
    }
    // The part's characters in the page's text.
    std::pair<int, int> Range() const {
        // Nothing is checked here, so callers must have passed isValid() first; a stale index
        // would read outside the list.
        const TPageText& page = viewer_->PageText();
        if (heading_) {
            const auto& h = page.Headings()[static_cast<std::size_t>(index_)];
            return {h.Start, h.End};
        }
        const auto& l = page.Links()[static_cast<std::size_t>(index_)];
        return {l.Start, l.End};
    }
    // There is no QObject behind a link or heading, so Qt can't find or delete this object through
    // one. That is why the page registers it and deletes it by id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return viewer_ ? viewer_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(viewer_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return heading_ ? QAccessible::Heading : QAccessible::Link; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const auto [start, end] = Range();
        switch (t) {
            // simplified() turns line breaks and runs of spaces into single spaces, so a link
            // wrapped in the source still has a one-line name.
            case QAccessible::Name: return PageString(viewer_).mid(start, end - start).simplified();
            case QAccessible::Description:
                // A heading's level is told in its description, for want of a level attribute.
                if (heading_)
                    return QStringLiteral("h%1").arg(
                        viewer_->PageText().Headings()[static_cast<std::size_t>(index_)].Level);
                return platform::qt::ToQString(viewer_->PageText().Links()[static_cast<std::size_t>(index_)].Url);
            default: return {};
        }
    }
    // RangeRect answers in viewport coordinates, so only the corner is mapped to the screen and
    // the size is kept. An empty rectangle means the part is stale or has no place, and state()
    // reports that as offscreen.
    QRect rect() const override {
        if (!isValid()) return {};
        const auto [start, end] = Range();
        QRect r;
        if (!viewer_->RangeRect(start, end, r)) return {};
        const QWidget* viewport = viewer_->ScrollBox()->viewport();
        return QRect(viewport->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = !heading_;
        s.linked = !heading_;
        if (!isValid()) {
            s.invisible = true;
            return s;
        }
        // Without the heading test, heading 2 would appear focused whenever link 2 was.
        s.focused = !heading_ && viewer_->hasFocus() && viewer_->FocusedLink() == index_;
        const QRect r = rect();
        const QWidget* viewport = viewer_->ScrollBox()->viewport();
        // Both rectangles are in screen coordinates. With a viewport covering y 100 to 499, a link
        // at y 600 is offscreen.
        s.offscreen = r.isEmpty() || !QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).intersects(r);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast is needed because the action base lies at another address within the object
        // than the first base; a plain void* to this would be misread by the caller.
        return t == QAccessible::ActionInterface && !heading_ ? static_cast<QAccessibleActionInterface*>(this)
                                                              : nullptr;
    }
    QStringList actionNames() const override {
        if (heading_) return {};
        return {pressAction(), setFocusAction()};
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (!isValid() || heading_) return;
        if (name == setFocusAction()) {
            // The widget takes the focus as well as the link, since state() reports a link as
            // focused only when both hold.
            viewer_->setFocus(Qt::OtherFocusReason);
            viewer_->FocusLink(index_);
        } else if (name == pressAction()) {
            // Following the link replaces the page and with it this object, so it is done once
            // the caller has had its answer.
            QMetaObject::invokeMethod(
                viewer_.data(),
                [viewer = viewer_, index = index_, generation = generation_] {
                    // The lambda holds copies instead of this, which may be deleted before the
                    // event loop gets here. The generation test keeps index 3 of an old page from
                    // following link 3 of a new one.
                    if (viewer && viewer->Generation() == generation) viewer->FollowLink(index);
                },
                Qt::QueuedConnection);
        }
    }

private:
    // Becomes null by itself when the viewer is destroyed, which isValid() relies on.
    QPointer<TPageViewer> viewer_;
    int index_;
    unsigned generation_;
    // Selects the list that index_ counts in: Headings() when true, Links() when false.
    bool heading_;
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* PageFactory(const QString&, QObject* object) {
    if (auto* viewer = qobject_cast<TPageViewer*>(object)) return new TPageAccessible(viewer);
    return nullptr;
}

}  // namespace

// The static's initialiser runs once per process, so repeated calls install the factory a single
// time.
void InstallPageAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(PageFactory);
        return true;
    }();
    (void)installed;
}

TPageAccessible::TPageAccessible(TPageViewer* viewer) : QAccessibleWidget(viewer, QAccessible::Document) {}

// The children sit in Qt's registry, not in this object, so they would outlive it if they weren't
// deleted here.
TPageAccessible::~TPageAccessible() { DropLinks(); }

// The cast holds because the constructor accepts nothing but a TPageViewer.
TPageViewer* TPageAccessible::Viewer() const { return static_cast<TPageViewer*>(widget()); }

void* TPageAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// A name supplied by the base class wins; the document's title is used only when that is empty.
QString TPageAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? platform::qt::ToQString(Viewer()->DocumentTitle()) : name;
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State TPageAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

// Deleting by id removes the entry from Qt's registry and destroys the object too, so pointers
// obtained from child() dangle afterwards.
void TPageAccessible::DropLinks() const {
    for (QAccessible::Id id : links_) QAccessible::deleteAccessibleInterface(id);
    links_.clear();
}

void TPageAccessible::SyncLinks() const {
    TPageViewer* viewer = Viewer();
    viewer->PageText();  // brings the generation up to date
    // While the generation is unchanged the same objects stay registered, so repeated queries give
    // the same children.
    if (generation_ == viewer->Generation()) return;
    DropLinks();
    generation_ = viewer->Generation();
    // The order of Parts() becomes the child order, while part.Index counts within its own kind.
    // With a heading followed by two links, child 2 is link 1.
    for (const TPageText::Part& part : viewer->PageText().Parts())
        links_.push_back(QAccessible::registerAccessibleInterface(
            new TLinkAccessible(viewer, part.Index, generation_, part.IsHeading)));
}

int TPageAccessible::childCount() const {
    SyncLinks();
    return static_cast<int>(links_.size());
}

QAccessibleInterface* TPageAccessible::child(int index) const {
    SyncLinks();
    if (index < 0 || index >= static_cast<int>(links_.size())) return nullptr;
    return QAccessible::accessibleInterface(links_[static_cast<std::size_t>(index)]);
}

// Children are compared by identity, so one dropped with an earlier page isn't found and gives -1.
int TPageAccessible::indexOfChild(const QAccessibleInterface* child) const {
    SyncLinks();
    for (std::size_t i = 0; i < links_.size(); ++i)
        if (QAccessible::accessibleInterface(links_[i]) == child) return static_cast<int>(i);
    return -1;
}

// x and y are screen coordinates, like rect(). The first child in page order that contains the
// point wins.
QAccessibleInterface* TPageAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y)) return c;
    return nullptr;
}

// --- text ---

void TPageAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // There is at most one selection, numbered 0; any other index leaves both offsets at 0.
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = Viewer()->SelectionStart();
    *endOffset = Viewer()->SelectionEnd();
}

int TPageAccessible::selectionCount() const { return Viewer()->SelectionEnd() > Viewer()->SelectionStart() ? 1 : 0; }

// The viewer has a single selection, so adding one sets that same range.
void TPageAccessible::addSelection(int startOffset, int endOffset) { Viewer()->SetSelection(startOffset, endOffset); }

void TPageAccessible::removeSelection(int selectionIndex) {
    // Passing the caret as both ends asks for an empty range where the caret already is.
    if (selectionIndex == 0) Viewer()->SetSelection(Viewer()->CaretOffset(), Viewer()->CaretOffset());
}

void TPageAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) Viewer()->SetSelection(startOffset, endOffset);
}

int TPageAccessible::cursorPosition() const { return Viewer()->CaretOffset(); }

void TPageAccessible::setCursorPosition(int position) { Viewer()->SetCaretOffset(position); }

QString TPageAccessible::text(int startOffset, int endOffset) const {
    const QString all = PageString(Viewer());
    // The end is settled first because clamp needs an upper bound of at least 0. In a text of 10,
    // (4, -1) gives characters 4 to 9, and (8, 5) moves the start to 5 and gives an empty string.
    if (endOffset < 0 || endOffset > all.size()) endOffset = static_cast<int>(all.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

// Lines are the laid-out lines of the page, as the reader sees them; the other units (character,
// word, sentence, paragraph) are found in the text by Qt.
QString TPageAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    const TPageText& page = Viewer()->PageText();
    // A caret behind the last character belongs to the last line: with length 20, offset 20 is
    // looked up as 19.
    const int at = offset >= page.Length() ? page.Length() - 1 : offset;
    if (!page.LineAt(at, *startOffset, *endOffset)) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return text(*startOffset, *endOffset);
}

QString TPageAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
    int s = 0;
    int e = 0;
    textAtOffset(offset, boundaryType, &s, &e);
    if (s <= 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(s - 1, boundaryType, startOffset, endOffset);
}

QString TPageAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary)
        return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
    int s = 0;
    int e = 0;
    textAtOffset(offset, boundaryType, &s, &e);
    // The end is exclusive, so e is where the next line is looked up. The last line must be caught
    // here, because textAtOffset would pull an offset equal to the length back and return the same
    // line again.
    if (e < 0 || e >= characterCount()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textAtOffset(e, boundaryType, startOffset, endOffset);
}

int TPageAccessible::characterCount() const { return Viewer()->PageText().Length(); }

QRect TPageAccessible::characterRect(int offset) const {
    QRect r;
    if (!Viewer()->RangeRect(offset, offset + 1, r)) return {};
    const QWidget* viewport = Viewer()->ScrollBox()->viewport();
    return QRect(viewport->mapToGlobal(r.topLeft()), r.size());
}

// The reverse of characterRect's mapping: the screen point is brought into the viewport before the
// viewer looks it up.
int TPageAccessible::offsetAtPoint(const QPoint& point) const {
    const QWidget* viewport = Viewer()->ScrollBox()->viewport();
    return Viewer()->OffsetAtViewport(viewport->mapFromGlobal(point));
}

void TPageAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Viewer()->ScrollRangeIntoView(startIndex, endIndex);
}

QString TPageAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    const TPageText& page = Viewer()->PageText();
    *startOffset = 0;
    *endOffset = page.Length();
    // The heading that holds the offset, else the stretch between headings.
    for (const auto& h : page.Headings()) {
        if (offset >= h.Start && offset < h.End) {
            *startOffset = h.Start;
            *endOffset = h.End;
            return QStringLiteral("heading:true;level:%1;").arg(h.Level);
        }
        // Taking the nearest heading end before the offset and the nearest start after it works
        // for headings in any order. With headings 10–20 and 50–60, offset 30 gives the stretch
        // 20–50, and offset 15 returns above with 10–20.
        if (h.End <= offset) *startOffset = std::max(*startOffset, h.End);
        if (h.Start > offset) *endOffset = std::min(*endOffset, h.Start);
    }
    return {};
}

}  // namespace htmlengine
