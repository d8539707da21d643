// The Qt program's pictures: Qt's readers, linked in (see app/tool/pictures.h).
#include "app/tool/pictures.h"

#include "app/tool/qt/picture_readers.h"
#include "platform/image.h"

namespace pagivox::tool {

void UseToolPictures() { platform::SetImageDecoder(&ReadPicture); }
importer::PictureConverter ToolPictureConverter() { return &ConvertPicture; }
void EndToolPictures() { EndPictures(); }

}  // namespace pagivox::tool
