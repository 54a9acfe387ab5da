/*
 * Averages the pass rate over at least a second and steps the quality up or down by one, within
 * the minimum and 5.
 */
#include "app/FrameStatistics.h"

bool FrameStatistics::addPass(int dtMs, int& currentQuality, int minQuality, bool qualityLocked)
{
    bool evaluated = false;
    accumulatedMs += dtMs;
    if (accumulatedMs >= 1000) {
        // For example, 30 passes over 1000 ms gives 30 fps, above 25, so the quality rises by one.
        fps = float(countedPasses) * 1000.0f / float(accumulatedMs);
        if (fps > 25.0f)
            ++currentQuality;
        if (fps < 12.0f)
            --currentQuality;
        if (currentQuality < minQuality)
            currentQuality = minQuality;
        else if (currentQuality > 5)
            currentQuality = 5;
        // A locked quality always ends at the minimum, whatever the rate did.
        if (qualityLocked)
            currentQuality = minQuality;
        accumulatedMs = 0;
        countedPasses = 0;
        evaluated = true;
    }
    // Counted after the reset, so this pass opens the next second.
    ++countedPasses;
    return evaluated;
}
