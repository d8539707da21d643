/*
 * Decodes pictures and converts SVG through Qt, making an application only at the first conversion
 * that finds none. That application stays in MadeApplication for later conversions until
 * EndPictures destroys it.
 */
#include "app/tool/qt/picture_readers.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "app/tool/qt/qt_messages.h"
#include "importer/qt/qt_pictures.h"
#include "platform/qt/qt_image_decoder.h"

namespace pagivox::tool {
namespace {

std::unique_ptr<QGuiApplication>& MadeApplication() {
    static std::unique_ptr<QGuiApplication> application;
    return application;
}

}  // namespace

std::optional<platform::Bitmap> ReadPicture(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge) {
    return platform::qt::DecodeImageWithQt(bytes, maxBytes, tooLarge);
}

std::optional<importer::ConvertedPicture> ConvertPicture(std::string_view bytes, std::string_view extension) {
    if (!QCoreApplication::instance()) {
        PrepareQtApplication();
        // Static because Qt keeps referring to argc and argv for as long as the application lives.
        static int argc = 1;
        static char name[] = "pagivox-tool";
        static char* argv[] = {name, nullptr};
        MadeApplication() = std::make_unique<QGuiApplication>(argc, argv);
    }
    return importer::qt::QtPictureConverter()(bytes, extension);
}

// An application made elsewhere is never held here, so it is left running.
void EndPictures() { MadeApplication().reset(); }

}  // namespace pagivox::tool
