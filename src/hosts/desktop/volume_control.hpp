// Whatever sound the window plays, as the volume keys and the settings see
// it: the game's own (SoundOutput) or a watched replay's (ReplaySound).
#pragma once

#include "machine/speaker.hpp"

namespace plix::desktop {

class VolumeControl {
  public:
    // 0 to 100, from the next samples on.
    virtual void setVolume(int percent) = 0;
    // The speaker the sound plays through, from the next samples on. A
    // sound rendered elsewhere (a replay's, rendered with its run) keeps
    // the speaker it was rendered with.
    virtual void setSpeaker(Speaker) {}
    // True while it plays on no sound device (the game goes on silently).
    virtual bool playsSilently() const = 0;

  protected:
    ~VolumeControl() = default;
};

}  // namespace plix::desktop
