// Stored 8-bit text as the UTF-16 text that windows take.
#pragma once

#include <string>
#include <string_view>

namespace formsrt {

// Converts by the system's ANSI code page.
std::wstring wide_text(std::string_view text);

} // namespace formsrt
