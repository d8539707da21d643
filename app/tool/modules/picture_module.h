#pragma once
// The picture module: Qt's image readers and the SVG converter in a shared object of their own,
// which the tool's program without Qt loads from its private folder when it first needs them.
// Built with the tool from the same sources, so the table below is the same on both sides.
#include <cstdint>
#include <optional>
#include <string_view>

#include "importer/importer.h"
#include "platform/bitmap.h"

namespace pagivox::tool {

struct PictureModule {
    std::optional<platform::Bitmap> (*read)(std::string_view bytes, std::int64_t maxBytes, bool* tooLarge);
    std::optional<importer::ConvertedPicture> (*convert)(std::string_view bytes, std::string_view extension);
    void (*end)();
};

// The module's file in the tool's private folder, and the C name of its one entry, which answers
// the table (as a const void*).
inline constexpr const char* kPictureModuleFile = "pagivox-tool-pictures.so";
inline constexpr const char* kPictureModuleEntry = "pagivox_tool_pictures";

}  // namespace pagivox::tool
