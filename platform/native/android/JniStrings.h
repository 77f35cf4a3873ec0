// Text between the game (UTF-8) and Java (UTF-16). JNI's own "UTF" calls use a modified UTF-8
// that differs for characters outside the basic plane (emoji) and for NUL, and Android aborts
// on bytes it does not accept; so the bridge converts itself, and anything malformed from
// either side becomes U+FFFD instead of failing the call.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

std::u16string Utf16FromUtf8(std::string_view utf8);
std::string Utf8FromUtf16(std::u16string_view utf16);

}  // namespace Platform
