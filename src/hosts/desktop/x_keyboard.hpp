// The X server's own word on the keyboard, for the rule that a key is a
// press only when it goes down while the window has the focus
// (event_pump.hpp). Elsewhere than on X there is no such word, and every
// key SDL reports is a press.
#pragma once

#include <SDL.h>

#include <optional>

#include "hosts/desktop/event_pump.hpp"

namespace plix::desktop {

// Asks SDL to pass on the window system's events of its own (SDL_SYSWMEVENT):
// before the window opens, so that its first focus is among them.
void followSystemEvents();

// The note in an X event SDL passed on: the focus (none for a focus that
// moved within the window, to or from its pointer), the keys down as the
// focus or the pointer came (X sends them right after), a key down or up.
// None for any other event.
std::optional<SystemKeyNote> xKeyNote(const SDL_Event& event);

}  // namespace plix::desktop
