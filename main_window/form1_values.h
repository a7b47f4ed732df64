// The stored values of Form1 and its two controls, and the size of the window
// description that holds them. Portable: the build tools and the tests include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavimore::main_window {

// Left, top, width, height in twips, from the top-left corner of the client area
// (a control) or as stored for the form.
struct TwipsRect {
  std::int32_t left, top, width, height;
};

using StoredFourBytes = std::array<std::uint8_t, 4>;

// The length of Form1's window description stream.
inline constexpr std::size_t kForm1DescriptionLength = 1'552'411;

namespace form1 {
inline constexpr std::uint8_t kControlId = 0;
inline constexpr char kName[] = "Form1";
inline constexpr char kCaption[] = "Form1";
inline constexpr StoredFourBytes kProperty19 = {0x01, 0x00, 0x42, 0x00};
inline constexpr StoredFourBytes kProperty23 = {0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr char kProperty24[] = "Form1";
inline constexpr TwipsRect kClientRect = {60, 360, 4680, 3180};
inline constexpr std::uint8_t kStartUpPosition = 3; // placed by the window system
} // namespace form1

namespace picture1 {
inline constexpr std::uint8_t kControlId = 2;
inline constexpr char kName[] = "Picture1";
inline constexpr TwipsRect kPosition = {0, 240, 4695, 2895};
inline constexpr std::uint16_t kTabIndex = 0;
inline constexpr StoredFourBytes kProperty1A = {0x01, 0x00, 0x42, 0x00};
} // namespace picture1

namespace label1 {
inline constexpr std::uint8_t kControlId = 3;
inline constexpr char kName[] = "Label1";
inline constexpr char kCaption[] = "Version 1.0.0";
inline constexpr std::uint32_t kBackColor = 0x8000000B; // system colour 11
inline constexpr TwipsRect kPosition = {0, 0, 1215, 255};
inline constexpr std::uint16_t kTabIndex = 1;
inline constexpr std::uint8_t kAlignment = 2; // centred
} // namespace label1

// The banner picture that Picture1 shows, as resources/banner.bmp holds it.
namespace banner {
inline constexpr std::int32_t kWidth = 1577;
inline constexpr std::int32_t kHeight = 328;
inline constexpr std::uint16_t kBitsPerPixel = 24;
inline constexpr std::int32_t kPelsPerMetre = 11808;
inline constexpr std::uint32_t kHeadersSize = 14 + 40;
inline constexpr std::uint32_t kRowLength = (kWidth * 3 + 3) / 4 * 4;
inline constexpr std::uint32_t kTrailingBytes = 2; // zero bytes after the last row
inline constexpr std::uint32_t kFileSize = kHeadersSize + kRowLength * kHeight + kTrailingBytes;
static_assert(kRowLength == 4'732 && kFileSize == 1'552'152);
} // namespace banner

} // namespace tavimore::main_window
