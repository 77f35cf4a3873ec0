// A replay file: anything is refused with a reason or accepted; what is accepted keeps its
// events and checkpoints inside the run and in frame order, and written out again it reads
// back the same.
#include <string>

#include "FuzzSupport.h"
#include "app/replay/ReplayFile.h"

namespace {

// Both reads get this same version, so the second differs from the first only in the text it is
// given.
constexpr const char* kVersion = "kel fuzz";

void CheckAccepted(const App::Replays::Replay& r) {
  using KelFuzz::Expect;
  Expect(r.frames >= 1, "a run has frames");
  // Without a fixed frame time the clock needs one reading more than there are frames: a run of 3
  // frames carries 4 times.
  Expect(r.frameTime || static_cast<int64_t>(r.times.size()) == r.frames + 1,
         "a clock time for every frame");
  // Starting at 1 rejects an event at frame 0 as well. Events may share a frame, so 4, 4, 7 passes
  // and 4, 3 fails.
  int64_t last = 1;
  for (const App::Replays::Happening& h : r.happenings) {
    Expect(h.frame >= last && h.frame <= r.frames, "events in order and inside the run");
    last = h.frame;
  }
  for (size_t i = 0; i < r.checkpoints.size(); ++i) {
    Expect(r.checkpoints[i].frame >= 1 && r.checkpoints[i].frame <= r.frames,
           "checkpoints inside the run");
    // Strictly rising, unlike the events: two checkpoints never share a frame. The test for the
    // first index keeps i - 1 from wrapping around.
    Expect(i == 0 || r.checkpoints[i - 1].frame < r.checkpoints[i].frame, "checkpoints in order");
  }
  for (const auto& [name, bytes] : r.files)
    Expect(!name.empty() && name.front() != '/' && name != ".." && !name.starts_with("../"),
           "plain file names");
}

// Compares field by field, so a field added to the replay must be added here too, or its loss in
// writing or reading goes unnoticed.
bool Same(const App::Replays::Replay& a, const App::Replays::Replay& b) {
  return a.version == b.version && a.seed == b.seed && a.level == b.level &&
         a.language == b.language && a.debugMode == b.debugMode && a.gallery == b.gallery &&
         a.openedFromNotification == b.openedFromNotification &&
         a.consoleCommands == b.consoleCommands && a.wallClockStart == b.wallClockStart &&
         a.width == b.width && a.height == b.height && a.dpi == b.dpi &&
         a.frameTime == b.frameTime && a.times == b.times && a.adCards == b.adCards &&
         a.bannerCards == b.bannerCards && a.services == b.services && a.files == b.files &&
         a.frames == b.frames && a.happenings == b.happenings && a.checkpoints == b.checkpoints &&
         a.hash == b.hash && a.summary == b.summary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const App::Replays::ReadResult read =
      App::Replays::Read(std::string(KelFuzz::AsText(data, size)), kVersion);
  // Exactly one of the two is present: a replay together with an error fails here, and so does
  // neither.
  KelFuzz::Expect(read.replay.has_value() == read.error.empty(), "a replay or a reason");
  KelFuzz::Expect(read.error.find('\n') == std::string::npos, "the reason is one line");
  if (!read.replay)
    return 0;
  CheckAccepted(*read.replay);
  // Write is found through the namespace of its argument, which is why it needs no qualifier.
  const App::Replays::ReadResult again = App::Replays::Read(Write(*read.replay), kVersion);
  KelFuzz::Expect(again.replay && Same(*again.replay, *read.replay),
                  "written back, it reads the same");
  return 0;
}
