/*
 * Runs the registered tests under a Qt application without a GUI.
 */
#include "testengine.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags here.
    qvtest::UseTestEngine(argc, argv);
    const int rc = RUN_ALL_TESTS();
    qvtest::DropTestDatabases();
    return rc;
}
