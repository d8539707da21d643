#pragma once
// The history panel of a page window: a sunken frame floating above the viewer with a title bar
// (Lhistory, by which it is dragged), a close button and the list of pages seen (LHist), oldest
// first. Its controls are members of TForm1, which builds them; what the panel does is written in
// history_panel.cpp (TForm1's history members) and its rules in core/page_rules.h.
#include <QLabel>

class QMouseEvent;

namespace pagivox::pagewin {

class TForm1;

// The title of the history panel, by which the panel is dragged.
class THistoryTitle : public QLabel {
public:
    THistoryTitle(TForm1* form, QWidget* parent) : QLabel(parent), form_(form) {}

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TForm1* form_;
};

}  // namespace pagivox::pagewin
