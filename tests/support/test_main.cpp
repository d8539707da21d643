// Every test program runs inside a QApplication on the platform CTest chooses (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The reader's settings (and whatever else follows the desktop's configuration folder) go to
    // a folder of the test run, never to the user's own ~/.config; programs the tests start
    // inherit it.
    QTemporaryDir config(QDir::tempPath() + "/pagivox-test-config-XXXXXX");
    if (config.isValid()) qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Books the reader imports go to the run's own cache folder too.
    QTemporaryDir cache(QDir::tempPath() + "/pagivox-test-cache-XXXXXX");
    if (cache.isValid()) qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
