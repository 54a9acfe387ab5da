#pragma once
// The main of test programs whose bodies need an OpenGL context (textures are
// made while they are built) and the caustic frames in their working directory.
#include "bodies/BodyTestWorld.h"

#include <QGuiApplication>

inline int runWorldTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The caustic tests end the program on purpose; run them in a fresh process
    // rather than a fork of one that has GUI threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QGuiApplication app(argc, argv);
    ::testing::AddGlobalTestEnvironment(new testworld::Environment);
    return RUN_ALL_TESTS();
}
