// Picture loading: any bytes through the decoder and through LoadImageFile must give a picture
// with sane sides or none, and never crash, hang or take unbounded memory. The link-name
// conversion runs on the same bytes.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "htmlengine/imagefiles.h"
#include "platform/image.h"
#include "platform/qt/qt_platform.h"

namespace {
std::string tempFile;

void CheckBitmap(const std::optional<platform::Bitmap>& bmp) {
    if (!bmp) return;
    if (bmp->Width() <= 0 || bmp->Height() <= 0 || bmp->Width() > 16384 || bmp->Height() > 16384) std::abort();
    // Touch the first and the last pixel, so a bitmap smaller than its sides shows.
    volatile std::uint32_t sink = bmp->Pixel(0, 0) ^ bmp->Pixel(bmp->Width() - 1, bmp->Height() - 1);
    (void)sink;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz_images";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    platform::qt::InstallImageDecoder();
    tempFile = "/tmp/fuzz_images_" + std::to_string(getpid()) + ".bin";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckBitmap(platform::DecodeImage(bytes));

    if (std::FILE* f = std::fopen(tempFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        CheckBitmap(htmlengine::LoadImageFile(tempFile));
    }

    const std::string converted = htmlengine::ConvertDosPath(std::string(bytes.substr(0, 1024)));
    if (converted.size() > 1024) std::abort();
    return 0;
}
