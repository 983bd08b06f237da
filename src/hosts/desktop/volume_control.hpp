// Whatever sound the window plays, as the volume keys see it: the game's
// own (SoundOutput) or a watched replay's (ReplaySound).
#pragma once

namespace plix::desktop {

class VolumeControl {
  public:
    // 0 to 100, from the next samples on.
    virtual void setVolume(int percent) = 0;
    // True while it plays on no sound device (the game goes on silently).
    virtual bool playsSilently() const = 0;

  protected:
    ~VolumeControl() = default;
};

}  // namespace plix::desktop
