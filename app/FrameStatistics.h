#pragma once
// Counts passes and milliseconds and, once a second, moves the adaptive quality
// one step towards what the measured rate allows. Kept apart from the engine so
// the rule can be checked without a window.

class FrameStatistics {
public:
    // One pass took part in a frame that lasted dtMs. Returns true when a second
    // (or more) has been accumulated: the quality was re-evaluated, `fps` holds the
    // measured rate and the counters restarted. The pass itself is counted after
    // the check, so it belongs to the next second.
    bool addPass(int dtMs, int& currentQuality, int minQuality, bool qualityLocked);

    float fps = 0.0f;

private:
    int accumulatedMs = 0;
    int countedPasses = 0;
};
