/*
 * Turns a window into a blue backdrop with a caption label and runs the installer dialog over it.
 * The label is found or made, styled and placed first, because the dialog then blocks until it is
 * closed.
 */
#include "installer/run_installer.h"

#include <QGuiApplication>
#include <QLabel>

#include "installer/core/banner.h"
#include "installer/tinstala.h"
#include "platform/qt/qt_platform.h"
#include "book/strings.h"
#include "book/text_ids.h"

using namespace pagivox::texts;

namespace pagivox::installer {

namespace {

QLabel* Banner(QWidget* backdrop) {
    // Only direct children count, so a label of that name deeper in the window is not taken.
    // Reusing one avoids stacked banners.
    QLabel* banner = backdrop->findChild<QLabel*>("infoCopy", Qt::FindDirectChildrenOnly);
    if (banner) return banner;
    banner = new QLabel(backdrop);
    banner->setObjectName("infoCopy");
    return banner;
}

}  // namespace

bool RunInstaller(QWidget* backdrop, const InstallSource& source) {
    const QColor blue(0, 0, 0xFF);
    QLabel* banner = Banner(backdrop);
    banner->setTextFormat(Qt::PlainText);
    banner->setText(platform::qt::ToQString(shell::LoadText(kTextSetupCaption)));
    banner->setAlignment(Qt::AlignCenter);
    QFont font("Times New Roman");
    font.setPixelSize(24);
    font.setBold(true);
    font.setItalic(true);
    banner->setFont(font);
    // Without autoFillBackground a child widget would not paint the palette's window colour.
    for (QWidget* w : {static_cast<QWidget*>(banner), backdrop}) {
        QPalette look = w->palette();
        look.setColor(QPalette::Window, blue);
        look.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(look);
        w->setAutoFillBackground(true);
    }
    BannerPlace place = BannerPlaceFor(backdrop->width(), backdrop->height());
    // sizeHint depends on the text and font, so both must be set before this.
    banner->setGeometry(place.left, place.top, place.width, banner->sizeHint().height() + 8);
    banner->show();
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();

    Tinstala dialog(backdrop->window(), source);
    dialog.exec();
    return dialog.Installed();
}

}  // namespace pagivox::installer
