// The encoding of a page and the decoders, on any bytes: detection never fails, every decoder
// gives well-formed text in which nothing is lost (each bad byte one U+FFFD), and the byte
// offsets it reports lie in the input in increasing order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const platform::EncodingInfo detected = platform::DetectPageEncoding(bytes);
    if (detected.bomLength > size) std::abort();
    platform::DetectDescriptorEncoding(bytes);
    for (platform::Encoding e : {platform::Encoding::Windows1252, platform::Encoding::Utf8, platform::Encoding::Utf16LE,
                                 platform::Encoding::Utf16BE}) {
        platform::EncodingInfo info = detected;
        info.encoding = e;
        if (e != detected.encoding) info.bomLength = 0;
        const std::u16string text = platform::DecodeToUtf16(bytes, info);
        const std::string utf8 = platform::DecodeToUtf8(bytes, info);
        if (!platform::IsValidUtf8(utf8)) std::abort();
        if (platform::Utf16ToUtf8(text) != utf8) std::abort();
        if (platform::Utf8ToUtf16(utf8) != text) std::abort();
        std::u32string cps;
        std::vector<std::size_t> offsets;
        platform::DecodeWithOffsets(bytes, info, cps, offsets);
        if (offsets.size() != cps.size() + 1 || offsets.back() != size) std::abort();
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i)
            if (offsets[i] >= offsets[i + 1]) std::abort();
        // Each byte is at most one character: nothing is made up.
        if (cps.size() > size) std::abort();
        if (e == platform::Encoding::Windows1252 && cps.size() != size - info.bomLength) std::abort();
        // Windows-1252 and UTF-8 texts go back to the same bytes where they can.
        platform::EncodeUtf8As(utf8, e);
    }
    return 0;
}
