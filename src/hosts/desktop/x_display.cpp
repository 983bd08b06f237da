/*
 * Turns a DISPLAY value into the path of a local X socket, and tests such a path by connecting and
 * closing again without sending anything.
 */
#include "hosts/desktop/x_display.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace plix::desktop {

std::string localXSocket(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return {};
    std::string_view number = display.substr(colon + 1);
    // Drops a screen number: "0.1" becomes "0", while "99" has no dot, so find gives npos and
    // substr keeps it whole.
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return {};
    }
    std::string path = "/tmp/.X11-unix/X";
    path += number;
    return path;
}

bool xServerAnswers(const std::string& socketPath) {
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name begins with a zero byte, already there in the zeroed address, so the
        // path goes in one byte later.
        const std::size_t offset = abstract ? 1 : 0;
        if (socketPath.size() + offset >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path + offset, socketPath.data(), socketPath.size());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        // Counts only the bytes used, since trailing zeros would become part of an abstract name.
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socketPath.size());
        const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        if (connected) return true;
    }
    return false;
}

}  // namespace plix::desktop
