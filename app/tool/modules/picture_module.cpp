// The entry of the picture module (see picture_module.h); everything else in it stays hidden.
#include "app/tool/modules/picture_module.h"

#include "app/tool/qt/picture_readers.h"

extern "C" __attribute__((visibility("default"))) const void* pagivox_tool_pictures() {
    static const pagivox::tool::PictureModule table{&pagivox::tool::ReadPicture, &pagivox::tool::ConvertPicture,
                                                    &pagivox::tool::EndPictures};
    return &table;
}
