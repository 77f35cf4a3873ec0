// Whole-file reads and crash-safe writes for the files the game keeps in its data folder
// (preferences, saves, the device id). A write either replaces the file completely or leaves the
// previous version readable: a full disk or a read-only folder half-way never costs the player
// the last good copy.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Files {

/// The whole file, byte for byte (any bytes, including NUL). None when the file is missing, is
/// not a regular file or cannot be read; `error` (when given) then says why.
std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                    std::string* error = nullptr);

/// Replaces `path` with `bytes`: writes a temporary file next to it, flushes it to disk, renames
/// it over the target and flushes the folder. On failure the temporary file is removed, the old
/// file stays as it was, `error` gets the reason and the result is false. A file that exists
/// keeps its permission bits; a new one gets 0666 minus the umask, like any other new file.
/// A failure to flush the folder after the rename is only logged: the new file is already in
/// place and readable, only its durability across a power cut is in doubt.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

/// Whether WriteFileAtomically flushes the file and its folder to the disk (on by default).
/// Throwaway runs that write thousands of files, such as fuzzing, turn it off: the writes stay
/// atomic, only their durability across a power cut is given up.
void SetFlushToDisk(bool flush);

/// Creates the folder and its parents when missing; true when it exists as a folder afterwards.
bool EnsureDirectory(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Platform::Files
