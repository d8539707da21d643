/*
 * Catches errors at the point where Qt delivers events, and puts off loading the title-bar icons.
 * DeferTitleBarIcons wraps the current style in a proxy whose standardIcon hands out an icon with
 * an engine that is still empty. The engine fetches the real icon from the base style on the first
 * call that needs it and passes that call and later ones on to it.
 */
#include "shell/tapplication.h"

#include <QIconEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

#include "platform/qt/event_errors.h"

namespace pagivox::shell {

namespace {

// One of the base style's standard icons, asked of the style the first time it is used.
class DeferredStandardIcon : public QIconEngine {
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Icon().pixmap(size, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        Icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return Icon().isNull(); }
    // A copy takes the fetched icon along, so it asks the style again only if the original had not
    // asked yet.
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    QIcon& Icon() {
        // A flag rather than a test for a null icon: a style without this icon would otherwise be
        // asked on every call.
        if (!asked_) {
            icon_ = style_->standardIcon(which_);
            asked_ = true;
        }
        return icon_;
    }

    // Borrowed, not owned: the style has to live until the icon is first used.
    const QStyle* style_;
    QStyle::StandardPixmap which_;
    bool asked_ = false;
    QIcon icon_;
};

class DeferredTitleBarIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // The range test relies on the title-bar values standing together in Qt's enum. The engine
    // gets baseStyle(), not this proxy, which would answer with another deferred icon; QIcon takes
    // ownership of the engine.
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        // Asked of the base style later without the option and the widget: its title-bar icons
        // are the same for every window.
        if (which >= SP_TitleBarMenuButton && which <= SP_TitleBarContextHelpButton)
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

void DeferTitleBarIcons() {
    // The proxy takes ownership of its base and setStyle deletes the old application style, so a
    // fresh instance is made by name. If the factory does not know the name, the style stays as it
    // is.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new DeferredTitleBarIconStyle(base));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // The base class is named explicitly, as a plain notify would call this method again without
    // end.
    return platform::qt::DeliverShowingErrors([&] { return QApplication::notify(receiver, event); });
}

}  // namespace pagivox::shell
