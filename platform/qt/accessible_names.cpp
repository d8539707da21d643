#include "platform/qt/accessible_names.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

namespace platform::qt {
namespace {

constexpr const char* kRoleProperty = "pagivoxAccessibleRole";

// A widget reported with the role it was given; its name is its accessible name or its text. A
// status bar's name is the text it shows (what changes and is announced), its accessible name
// (what it is) then its description.
class TRoleAccessible : public QAccessibleWidget {
public:
    TRoleAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    QString text(QAccessible::Text t) const override {
        if (role() == QAccessible::StatusBar) {
            auto* label = qobject_cast<QLabel*>(widget());
            const QString shown = label ? label->text().trimmed() : QString();
            if (t == QAccessible::Name) return shown.isEmpty() ? widget()->accessibleName() : shown;
            if (t == QAccessible::Description) return widget()->accessibleName();
        }
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            if (auto* label = qobject_cast<QLabel*>(widget()))
                s = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                s = button->text();
        }
        return s;
    }
};

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (!w) return nullptr;
    const QVariant role = w->property(kRoleProperty);
    if (!role.isValid()) return nullptr;
    return new TRoleAccessible(w, static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

QString AccessibleNameOf(const QString& hint) {
    QString name = hint;
    // Compiled once: every control's hint passes here while a window is built.
    static const QRegularExpression reminder(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
    name.remove(reminder);
    name.remove(mnemonic);
    return name.trimmed();
}

void SetControlHint(QWidget* control, const QString& hint) {
    control->setStatusTip(hint);
    control->setToolTip(hint.trimmed());
    control->setAccessibleName(AccessibleNameOf(hint));
    control->setAccessibleDescription(hint.trimmed());
}

void SetAccessibleName(QWidget* control, const QString& text) { control->setAccessibleName(AccessibleNameOf(text)); }

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    control->setProperty(kRoleProperty, static_cast<int>(role));
}

void AnnounceTextChange(QWidget* control) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform::qt
