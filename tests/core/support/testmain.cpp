// Test entry point: GoogleTest under a QCoreApplication, so core code that
// needs an event loop (timers, sockets, serial ports) runs as it does headless.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
