#pragma once
// What assistive technology (a screen reader, a magnifier) sees of a page viewer: a document
// whose text is the page in reading order, with its caret, selection and character boxes, and
// one child per link (role link, its text as name, its target as description, a press action
// that follows it). Headings are told by the "heading" and "level" text attributes.
#include <QAccessible>
#include <QAccessibleWidget>

namespace htmlengine {

class TPageViewer;

// Makes Qt hand out the page's interface for every TPageViewer; called by the viewer itself.
void InstallPageAccessibility();

class TPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TPageAccessible(TPageViewer* viewer);
    ~TPageAccessible() override;

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    TPageViewer* Viewer() const;

private:
    // The children of the page shown now (made again when the page changes).
    void SyncLinks() const;
    void DropLinks() const;
    mutable std::vector<QAccessible::Id> links_;
    mutable unsigned generation_ = 0;
};

}  // namespace htmlengine
