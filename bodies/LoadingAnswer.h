#pragma once
// Lets the window answer its events while a world is being built. Whoever
// builds the bodies installs the answer for the time of the build; the long
// steps inside one body (a cube face computed without a cache) call answer()
// between them. Outside a build, and offscreen, answer() does nothing.
#include <functional>
#include <utility>

class LoadingAnswer {
public:
    explicit LoadingAnswer(std::function<void()> answer)
        : previous(std::exchange(current(), std::move(answer)))
    {
    }
    ~LoadingAnswer() { current() = std::move(previous); }
    LoadingAnswer(const LoadingAnswer&) = delete;
    LoadingAnswer& operator=(const LoadingAnswer&) = delete;

    static void answer()
    {
        if (current())
            current()();
    }

private:
    static std::function<void()>& current()
    {
        static std::function<void()> installed;
        return installed;
    }
    std::function<void()> previous;
};
