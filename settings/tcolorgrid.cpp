#include "settings/tcolorgrid.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/qt_platform.h"
#include "settings/core/font_settings.h"

namespace pagivox::settings {

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

QRect TColorGrid::CellRect(int index) const {
    if (index < 0 || index >= static_cast<int>(kGridColors.size())) return {};
    const int column = index % kGridColumns;
    const int row = index / kGridColumns;
    // Cells share the width and height out evenly; the last ones take the remainder.
    const int left = column * width() / kGridColumns;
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
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void TColorGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0) return;
    color_ = kGridColors[static_cast<std::size_t>(cell)];
    if (OnChange) OnChange(this);
}

}  // namespace pagivox::settings
