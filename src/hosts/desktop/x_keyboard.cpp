#include "hosts/desktop/x_keyboard.hpp"

// Xlib's names (KeyPress, FocusIn, None and the like) are macros: this file
// alone sees them.
#include <SDL_syswm.h>

#include <cstddef>

namespace plix::desktop {

void followSystemEvents() {
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<SystemKeyNote> xKeyNote(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    SystemKeyNote note;
    switch (x.type) {
        case FocusIn:
        case FocusOut:
            if (x.xfocus.detail == NotifyInferior || x.xfocus.detail == NotifyPointer) {
                return std::nullopt;
            }
            note.kind =
                x.type == FocusIn ? SystemKeyNote::Kind::Focused : SystemKeyNote::Kind::Unfocused;
            return note;
        case KeymapNotify:
            // One bit a key code, eight codes a byte; X's codes start at 8,
            // and the first byte holds none.
            note.kind = SystemKeyNote::Kind::KeysDown;
            for (std::size_t code = 8; code < note.keys.size(); ++code) {
                const auto byte = static_cast<unsigned char>(x.xkeymap.key_vector[code / 8]);
                if (((byte >> (code % 8)) & 1U) != 0) note.keys.set(code);
            }
            return note;
        case KeyPress:
        case KeyRelease:
            note.kind = x.type == KeyPress ? SystemKeyNote::Kind::Down : SystemKeyNote::Kind::Up;
            note.code = static_cast<int>(x.xkey.keycode);
            return note;
        default:
            break;
    }
#else
    (void)event;
#endif
    return std::nullopt;
}

}  // namespace plix::desktop
