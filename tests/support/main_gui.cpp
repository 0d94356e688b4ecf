#include "ui/app/application.h"

#include <QApplication>
#include <gtest/gtest.h>
#include "testengine.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object, with its last-resort handler.
    qv::TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qvtest::UseTestEngine(argc, argv);
    const int rc = RUN_ALL_TESTS();
    qvtest::DropTestDatabases();
    return rc;
}
