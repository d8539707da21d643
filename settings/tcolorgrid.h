#pragma once
// TColorGrid: the 16 standard colours in 8 columns and 2 rows. A click on a cell picks that
// colour and reports it through OnChange; the grid keeps no selection mark, so the same colour
// can be picked again and the grid never claims to show the current value. From the keyboard the
// arrows move a focus mark over the cells and Space or Enter picks the marked one; a screen
// reader sees each cell as a button named after its colour.
#include <QWidget>
#include <functional>

#include "platform/color.h"

namespace pagivox::settings {

class TColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit TColorGrid(QWidget* parent = nullptr);

    // The colour last picked (black before the first pick).
    platform::TColor Color() const { return color_; }
    // The cell of colour index (0 .. 15, row by row) in the grid's coordinates.
    QRect CellRect(int index) const;
    // The cell under a point, or -1.
    int CellAt(QPoint p) const;

    std::function<void(TColorGrid* Sender)> OnChange;

    // The cell with the keyboard's focus mark, and picking a cell as a click on it does.
    int FocusCell() const { return focusCell_; }
    void SetFocusCell(int index);
    void Pick(int index);
    // The colour's name in the current language ("Black", "Negro" …).
    static QString ColorName(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    platform::TColor color_ = platform::clBlack;
    int focusCell_ = 0;
};

}  // namespace pagivox::settings
