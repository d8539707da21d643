/*
 * Paints a palette as a grid of cells, turns mouse and key input into picks, and offers each cell
 * to assistive technology though no cell is a widget. A click, Space or Enter, and an accessible
 * press all end in Pick, which stores the colour before it calls OnChange, so a handler can read
 * Color() at once. CellRect is the one source of geometry: painting, hit testing and the
 * accessible rectangles derive from it. The arrow keys move the focus cell without changing the
 * picked colour. The first grid constructed installs the factory for the accessible side.
 */
#include "settings/tcolorgrid.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <vector>

#include "book/strings.h"
#include "book/text_ids.h"

#include "platform/qt/qt_platform.h"
#include "settings/core/font_settings.h"

namespace pagivox::settings {

namespace {

constexpr int kCells = static_cast<int>(kGridColors.size());

// One cell for assistive technology: a button named after its colour that picks it.
class TCellAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TCellAccessible(TColorGrid* grid, int index) : grid_(grid), index_(index) {}
    bool isValid() const override { return grid_; }
    // A cell has no QObject of its own, so it is registered by hand and reached through its
    // parent's ids.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? TColorGrid::ColorName(index_) : QString();
    }
    QRect rect() const override {
        if (!grid_) return {};
        const QRect r = grid_->CellRect(index_);
        return QRect(grid_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.focused = grid_ && grid_->hasFocus() && grid_->FocusCell() == index_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: with two base classes the action part lies at another address than
        // this, and the caller gets only a void pointer.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override {
        if (grid_ && name == pressAction()) grid_->Pick(index_);
    }

private:
    // Turns null when the widget is destroyed, so a cell that a client still holds reports itself
    // invalid instead of touching a dead grid.
    QPointer<TColorGrid> grid_;
    int index_;
};

// Registers the cells once and hands them out by id, so child() answers the same object each time;
// indexOfChild compares pointers and relies on that.
class TGridAccessible : public QAccessibleWidget {
public:
    explicit TGridAccessible(TColorGrid* grid) : QAccessibleWidget(grid, QAccessible::Grouping) {
        for (int i = 0; i < kCells; ++i)
            cells_.push_back(QAccessible::registerAccessibleInterface(new TCellAccessible(grid, i)));
    }
    ~TGridAccessible() override {
        // No QObject's end would remove the cells from Qt's cache, so they are deleted by id here.
        for (QAccessible::Id id : cells_) QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return kCells; }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < kCells ? QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(index)])
                                            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < kCells; ++i)
            if (QAccessible::accessibleInterface(cells_[static_cast<std::size_t>(i)]) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* grid = static_cast<TColorGrid*>(widget());
        // Accessibility asks in screen coordinates, while CellAt works in the grid's own.
        const int cell = grid->CellAt(grid->mapFromGlobal(QPoint(x, y)));
        return cell >= 0 ? child(cell) : nullptr;
    }

private:
    std::vector<QAccessible::Id> cells_;
};

QAccessibleInterface* GridFactory(const QString&, QObject* object) {
    // Qt offers the factory objects of other classes too; null leaves those to the other
    // factories.
    if (auto* grid = qobject_cast<TColorGrid*>(object)) return new TGridAccessible(grid);
    return nullptr;
}

}  // namespace

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
    // The static initialiser runs once, so further grids do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(GridFactory);
        return true;
    }();
    (void)installed;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QString TColorGrid::ColorName(int index) {
    if (index < 0 || index >= kCells) return {};
    // The names must be numbered without gaps in the palette's order: index 3 loads
    // kTextColorNames + 3.
    return platform::qt::ToQString(shell::LoadText(texts::kTextColorNames + index));
}

void TColorGrid::SetFocusCell(int index) {
    if (index < 0 || index >= kCells) return;
    focusCell_ = index;
    update();
    if (QAccessible::isActive() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        // The child number must be the index that TGridAccessible::child takes, or the wrong cell
        // is announced.
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
}

void TColorGrid::Pick(int index) {
    if (index < 0 || index >= kCells) return;
    color_ = kGridColors[static_cast<std::size_t>(index)];
    if (OnChange) OnChange(this);
}

void TColorGrid::keyPressEvent(QKeyEvent* event) {
    // With 8 columns, cell 10 is column 2 of row 1: Right goes to 11, Up to 2, and Down stays at
    // 10. Moves stop at the edges and do not wrap.
    const int column = focusCell_ % kGridColumns;
    const int row = focusCell_ / kGridColumns;
    switch (event->key()) {
        case Qt::Key_Left: SetFocusCell(row * kGridColumns + std::max(0, column - 1)); break;
        case Qt::Key_Right: SetFocusCell(row * kGridColumns + std::min(kGridColumns - 1, column + 1)); break;
        case Qt::Key_Up: SetFocusCell(std::max(0, row - 1) * kGridColumns + column); break;
        case Qt::Key_Down: SetFocusCell(std::min(kGridRows - 1, row + 1) * kGridColumns + column); break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter: Pick(focusCell_); break;
        // Returning here skips accept(), so a key such as Escape still reaches the dialog.
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void TColorGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Sets the same cell again for its side effects: the mark is painted and the cell announced.
    SetFocusCell(focusCell_);
}

void TColorGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

QRect TColorGrid::CellRect(int index) const {
    if (index < 0 || index >= static_cast<int>(kGridColors.size())) return {};
    const int column = index % kGridColumns;
    const int row = index / kGridColumns;
    // Cells share the width and height out evenly; the last ones take the remainder.
    const int left = column * width() / kGridColumns;
    // The right edge is the next cell's left edge, so there are no gaps or overlaps. A width of
    // 100 gives left edges 0, 12, 25, 37 and so on.
    const int right = (column + 1) * width() / kGridColumns;
    const int top = row * height() / kGridRows;
    const int bottom = (row + 1) * height() / kGridRows;
    return QRect(left, top, right - left, bottom - top);
}

int TColorGrid::CellAt(QPoint p) const {
    for (int i = 0; i < static_cast<int>(kGridColors.size()); ++i)
        if (CellRect(i).contains(p)) return i;
    return -1;
}

void TColorGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor frame = palette().color(QPalette::Mid);
    for (int i = 0; i < static_cast<int>(kGridColors.size()); ++i) {
        const QRect cell = CellRect(i);
        painter.fillRect(cell.adjusted(1, 1, -1, -1), platform::qt::ToQColor(kGridColors[static_cast<std::size_t>(i)]));
        painter.setPen(frame);
        // drawRect with a one-pixel pen covers one pixel more each way, so a 20 by 19 cell needs a
        // 19 by 18 rectangle to keep its frame inside.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        // The keyboard's mark: a dotted frame that shows on dark and light cells alike.
        const QRect cell = CellRect(focusCell_).adjusted(1, 1, -2, -2);
        painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
        painter.drawRect(cell);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(cell);
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0) return;
    // The next arrow key starts from the clicked cell.
    focusCell_ = cell;
    Pick(cell);
}

}  // namespace pagivox::settings
