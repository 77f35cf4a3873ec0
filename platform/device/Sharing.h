// What the operating system offers for sharing: a text or a file handed to the share sheet, and
// a web address opened in the browser. On the desktop a shared text goes to the clipboard, a
// shared file's path is copied, and an address opens with xdg-open (an argument vector, never a
// shell); without a desktop each is only logged. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace Platform::Sharing {

/// False when nothing could take the text (it is still logged).
bool ShareText(const std::string& title, const std::string& text);
bool ShareFile(const std::filesystem::path& path, const std::string& text);
/// Only http and https addresses are opened; false for anything else.
bool OpenUrl(const std::string& url);

}  // namespace Platform::Sharing
