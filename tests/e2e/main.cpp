// End-to-end tests: the program's real window on a real X server, driven by
// xdotool (real X input events), checked through the engine's state and the
// pictures it saves.
//
// The tests run on a private Xvfb of their own. On a shared server another test's
// window can open under the pointer while a key is on its way and take it (there
// is no window manager to keep the focus where it was).
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t xserver = -1;

void stopPrivateServer()
{
    if (xserver > 0) {
        kill(xserver, SIGTERM);
        waitpid(xserver, nullptr, 0);
        xserver = -1;
    }
}

// Starts Xvfb on a display number it picks itself (-displayfd) and points DISPLAY
// at it. Returns false when no server could be started.
bool startPrivateServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    xserver = child;
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        stopPrivateServer();
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!onlyListing(argc, argv) && !qEnvironmentVariableIsSet("VELMORA_E2E_SHARED_DISPLAY")) {
        if (!startPrivateServer()) {
            std::fprintf(stderr, "end-to-end tests: could not start a private Xvfb\n");
            return 1;
        }
        std::atexit(stopPrivateServer);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "end-to-end tests need an X server (DISPLAY)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stopPrivateServer();
    return result;
}
