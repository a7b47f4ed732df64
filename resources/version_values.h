// What Tavimore.exe's version record states. Portable: the build tool and the
// tests include it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "main_window/project_identity.h"

namespace tavimore::version_values {

inline constexpr std::string_view kCompanyName = "Wyndlecroft Software";
inline constexpr std::string_view kProductName = project::kProjectName;
inline constexpr std::string_view kInternalName = project::kProjectName;
inline constexpr std::string_view kOriginalFilename = "Tavimore.exe";

// Most significant part first.
inline constexpr std::array<std::uint16_t, 4> kFileVersion = {1, 0, 0, 0};
inline constexpr std::array<std::uint16_t, 4> kProductVersion = {1, 0, 0, 0};
inline constexpr std::string_view kFileVersionText = "1.00";
inline constexpr std::string_view kProductVersionText = "1.00";

} // namespace tavimore::version_values
