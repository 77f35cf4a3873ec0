// What the operating system offers for sharing: a text or a file handed to the share sheet, and
// a web address opened in the browser. On the desktop a shared text goes to the clipboard, a
// shared file's path is copied, and an address opens with xdg-open (an argument vector, never a
// shell); without a desktop each is only logged. Main thread only.
#pragma once

#include <filesystem>
#include <string>

namespace Platform::Sharing {

/// Logs the text and copies it to the clipboard. False when nothing could take it: a headless
/// run, or no video subsystem (and so no clipboard) is up.
bool ShareText(const std::string& title, const std::string& text);
/// Logs the file's path with the text and copies the path, as ShareText does.
bool ShareFile(const std::filesystem::path& path, const std::string& text);
/// Only http and https addresses are opened; anything else is refused with a log line and
/// gives false. The address is handed to xdg-open unchanged, as one argument, and not waited
/// for; headless or with no desktop session it is only logged. True when it was accepted.
bool OpenUrl(const std::string& url);

}  // namespace Platform::Sharing
