// The program without Qt reads pictures through the picture module (see app/tool/pictures.h),
// loaded from the private folder when the first picture is read or converted.
#include "app/tool/pictures.h"

#include "app/tool/lean/private_folder.h"
#include "app/tool/modules/picture_module.h"
#include "platform/image.h"

namespace pagivox::tool {
namespace {

bool loaded = false;

const PictureModule& Module() {
    static const auto* module = [] {
        const auto* table =
            static_cast<const PictureModule*>(LoadPrivateModule(kPictureModuleFile, kPictureModuleEntry));
        loaded = true;
        return table;
    }();
    return *module;
}

std::optional<platform::Bitmap> Read(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge) {
    return Module().read(bytes, maxBytes, tooLarge);
}

}  // namespace

void UseToolPictures() { platform::SetImageDecoder(&Read); }

importer::PictureConverter ToolPictureConverter() {
    return [](std::string_view bytes, std::string_view extension) { return Module().convert(bytes, extension); };
}

void EndToolPictures() {
    if (loaded) Module().end();
}

}  // namespace pagivox::tool
