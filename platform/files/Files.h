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
/// file stays as it was, `error` gets the reason and the result is false. The file written is a
/// new file, with 0666 minus the umask, whatever bits the replaced one had: a file the game
/// could not read must not hand its mode on to the copy that replaces it.
/// A failure to flush the folder after the rename is only logged: the new file is already in
/// place and readable, only its durability across a power cut is in doubt.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

/// Removes the temporary files that WriteFileAtomically leaves when a process dies half-way
/// ("<name>.tmp-<pid>-<n>") from `folder` and the folders under it. A file is kept only while
/// its writer may still be running: a live process of the same program as this one, other than
/// this process (nothing of ours is being written when this runs, at start-up, so a file with
/// our pid is a leftover of an earlier run whose pid came back). Removes nothing when processes
/// cannot be looked up. Returns how many files were removed; the removal is logged.
size_t RemoveStaleTemporaries(const std::filesystem::path& folder);

/// Whether WriteFileAtomically flushes the file and its folder to the disk (on by default).
/// Throwaway runs that write thousands of files, such as fuzzing, turn it off: the writes stay
/// atomic, only their durability across a power cut is given up.
void SetFlushToDisk(bool flush);

/// Creates the folder and its parents when missing; true when it exists as a folder afterwards.
bool EnsureDirectory(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace Platform::Files
