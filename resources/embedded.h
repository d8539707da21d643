#pragma once
// Files of resources/ compiled into the program; see cmake/Embed.cmake.
#include <cstddef>
#include <string_view>

namespace pagivox::embedded {
// The bytes of resources/<name>, or an empty view when there is no such file.
std::string_view Find(std::string_view name);
}  // namespace pagivox::embedded
