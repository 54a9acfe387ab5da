/*
 * Runs the system tests by passing argc and argv to runWorldTests.
 */
#include "common/WorldTestMain.h"

int main(int argc, char** argv)
{
    return runWorldTests(argc, argv);
}
