/*
 * Gives a test program whose tests need a Qt GUI application a complete entry point, built around
 * the application class that the program names.
 */
#pragma once
// A gtest main for tests that need a QGuiApplication (GL contexts, fonts, windows).
#include <QGuiApplication>
#include <gtest/gtest.h>

// Google Test parses argc and argv first and removes its own flags, so the application sees only
// the rest; the application stays alive until RUN_ALL_TESTS returns.
#define VELMORA_GUI_TEST_MAIN(ApplicationClass)                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        ::testing::InitGoogleTest(&argc, argv);                                                                        \
        ApplicationClass app(argc, argv);                                                                              \
        return RUN_ALL_TESTS();                                                                                        \
    }
