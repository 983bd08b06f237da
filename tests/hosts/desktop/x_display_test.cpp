// The local X server a DISPLAY names, and the check that one answers there.
#include "hosts/desktop/x_display.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace plix::desktop {
namespace {

TEST(XDisplay, LocalSocketOfADisplayName) {
    struct Case {
        const char* display;
        const char* socket;
    };
    const Case cases[] = {
        {":0", "/tmp/.X11-unix/X0"},
        {":99", "/tmp/.X11-unix/X99"},
        {":1.0", "/tmp/.X11-unix/X1"},
        {"unix:3.1", "/tmp/.X11-unix/X3"},
        // Over the network (TCP), or not a display name at all: none.
        {"localhost:10.0", ""},
        {"otherhost:0", ""},
        {"", ""},
        {":", ""},
        {":x", ""},
        {":1x", ""},
        {"0", ""},
        {":.0", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localXSocket(c.display), c.socket) << "'" << c.display << "'";
    }
}

// A listening socket file of the test's own in a fresh folder.
class ListeningSocket {
  public:
    ListeningSocket() {
        char folder[] = "/tmp/plix-xsocket-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        path_ = folder_ + "/X0";
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd_, 4) != 0) {
            path_.clear();
        }
    }
    ~ListeningSocket() {
        if (fd_ >= 0) close(fd_);
        if (!folder_.empty()) {
            unlink((folder_ + "/X0").c_str());
            rmdir(folder_.c_str());
        }
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
    int fd_ = -1;
};

TEST(XDisplay, ServerAnswersOnlyWhereOneListens) {
    ListeningSocket listening;
    ASSERT_FALSE(listening.path().empty()) << "cannot make a listening socket";
    EXPECT_TRUE(xServerAnswers(listening.path()));
    EXPECT_FALSE(xServerAnswers(listening.path() + "-none"));
    EXPECT_FALSE(xServerAnswers("/tmp/.X11-unix/X98765"));
    // A name longer than a socket address can hold is no server.
    EXPECT_FALSE(xServerAnswers("/tmp/" + std::string(200, 'x')));
}

}  // namespace
}  // namespace plix::desktop
