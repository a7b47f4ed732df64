// The project's own identifiers and names. Portable: the build tools include it too.
#pragma once

#include <array>
#include <cstdint>

namespace tavimore::project {

using GuidBytes = std::array<std::uint8_t, 16>; // standard memory layout

inline constexpr char kProjectName[] = "Tavimore";

// {734A937C-38F9-42FB-A32F-818BEC2C777B}: Form1 in the project, in the table of forms
// and in the window description's header.
inline constexpr GuidBytes kForm1Id = {0x7C, 0x93, 0x4A, 0x73, 0xF9, 0x38, 0xFB, 0x42,
                                       0xA3, 0x2F, 0x81, 0x8B, 0xEC, 0x2C, 0x77, 0x7B};
// {36B8E1A0-1BEE-4CA6-BA31-AEBFB02904F3}: the window description's second identifier.
inline constexpr GuidBytes kForm1SecondId = {0xA0, 0xE1, 0xB8, 0x36, 0xEE, 0x1B, 0xA6, 0x4C,
                                             0xBA, 0x31, 0xAE, 0xBF, 0xB0, 0x29, 0x04, 0xF3};
// {3295A080-ED82-4BFD-8C28-B58A4A0C3775}: the project, in the object table.
inline constexpr GuidBytes kProjectId = {0x80, 0xA0, 0x95, 0x32, 0x82, 0xED, 0xFD, 0x4B,
                                         0x8C, 0x28, 0xB5, 0x8A, 0x4A, 0x0C, 0x37, 0x75};
// {187894C3-97B0-4FCA-A3D5-F71436C607B2}: the project, in the registration record.
inline constexpr GuidBytes kRegistrationId = {0xC3, 0x94, 0x78, 0x18, 0xB0, 0x97, 0xCA, 0x4F,
                                              0xA3, 0xD5, 0xF7, 0x14, 0x36, 0xC6, 0x07, 0xB2};

} // namespace tavimore::project
