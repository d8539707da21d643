#pragma once
// Names for assistive technology. A control's hint (the text of the status panel and of its
// tooltip) is also what a screen reader says for it: the hint without a trailing key reminder
// such as "(^P)" is its name, the whole hint its description. Controls without a name of their
// own (a picture button) are otherwise silent.
#include <QAccessible>
#include <QString>

class QWidget;

namespace platform::qt {

// "Print (^P)" → "Print"; "&Whole words" → "Whole words"; surrounding spaces dropped.
QString AccessibleNameOf(const QString& hint);
// Status tip, tooltip, accessible name and description from one hint.
void SetControlHint(QWidget* control, const QString& hint);
// The accessible name alone (from a visible text, a caption).
void SetAccessibleName(QWidget* control, const QString& text);
// The control is reported with Role instead of the role of its kind (a label that is a status
// bar, a frame that is a pane), its text as its name.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);
// Tells assistive technology that a control's shown text changed (a status text to announce).
void AnnounceTextChange(QWidget* control);

}  // namespace platform::qt
