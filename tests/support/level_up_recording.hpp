// The recording of the golden case of a long Beginners run (four matches,
// 40 rounds), made headless in queue pacing: the fixture of the tests that
// replay, seek and clip a real run. PLIX_GOLDEN_DIR names the cases' folder.
#pragma once

#include <string>

#include "hosts/headless/headless.hpp"
#include "support/memory_sink.hpp"

namespace plix::testing {

inline std::string levelUpRecording() {
    MemorySink recording;
    HeadlessConfig config;
    config.pacing = Pacing::Queue;
    config.keysPath = PLIX_GOLDEN_DIR "/beginners-level-up/keys";
    config.record = &recording;
    config.programVersion = "test";
    runHeadless(config);
    return recording.text();
}

}  // namespace plix::testing
