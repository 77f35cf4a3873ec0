// Runs part of a test as an ordinary user. CI runs the tests as root, who reads any file and
// writes into any folder; a case about an unreadable file or a locked folder then runs its body
// in a child process that drops to "nobody" (65534) first. Without root the child keeps the
// current user. The child reports through its exit status; its assertion messages print as usual.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>

namespace KelTest {

/// The user id the body runs as: 65534 under root, else the current one.
unsigned OrdinaryUserId();

/// Hands `path` and everything under it to the ordinary user (a no-op without root), so that a
/// scratch folder made by root can be used by the body.
void GiveToOrdinaryUser(const std::filesystem::path& path);

/// Forks, gives each of `folders` to the ordinary user, drops to that user and runs `body` with
/// GoogleTest assertions. True when the body ran to its end with no failed assertion; otherwise
/// the reason is added as a failure of the calling test (a failed check, a crash, no way to
/// drop root), so a caller need not check the result itself.
bool RunAsOrdinaryUser(const std::function<void()>& body,
                       std::initializer_list<std::filesystem::path> folders = {});

}  // namespace KelTest
