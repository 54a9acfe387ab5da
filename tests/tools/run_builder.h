#pragma once
// Runs the data builder on a folder, as `./velmora` does, and returns what it
// printed; a failing exit status is appended to the text.
#include <cstdio>
#include <string>

inline std::string runDataBuilder(const std::string& options, const std::string& dir)
{
    const std::string command =
        std::string("QT_QPA_PLATFORM=offscreen ") + VELMORA_DATA_TOOL + " " + options + " '" + dir + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = pclose(pipe);
        if (status != 0)
            output += "\nEXIT STATUS " + std::to_string(status);
    }
    return output;
}
