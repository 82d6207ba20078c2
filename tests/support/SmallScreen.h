// One small offscreen screen at twice the scale, for windows that must fit a screen smaller than they were designed for.
#pragma once

#include <QFile>
#include <QString>

// Call before the QApplication exists: the offscreen platform then shows one
// screen of `width` x `height` device pixels (without window frames), and Qt
// scales every window by 2, so the windows see half of that in logical pixels.
// Returns the platform's configuration file, to be removed once the
// application has read it.
QString useSmallScaledScreen(int width, int height);

// The same for a screen of TEST_SCREEN ("1024x600") device pixels at the
// scale the environment gives (QT_SCALE_FACTOR), so one test runs on several
// screens from its registrations.
QString useScreenFromEnvironment();

// A Qt Test main() on that screen, with the application object of the programs
// (the test includes ErrorCatchingApplication.h).
#define SMALL_SCREEN_TEST_MAIN(TestClass, width, height)                                                             \
    int main(int argc, char **argv)                                                                                  \
    {                                                                                                                \
        const QString screenConfig = useSmallScaledScreen(width, height);                                            \
        shared::widgets::ErrorCatchingApplication application(argc, argv);                                                            \
        QFile::remove(screenConfig);                                                                                 \
        TestClass test;                                                                                              \
        return QTest::qExec(&test, argc, argv);                                                                      \
    }

// A Qt Test main() on the screen of TEST_SCREEN.
#define ENVIRONMENT_SCREEN_TEST_MAIN(TestClass)                                                                      \
    int main(int argc, char **argv)                                                                                  \
    {                                                                                                                \
        const QString screenConfig = useScreenFromEnvironment();                                                     \
        shared::widgets::ErrorCatchingApplication application(argc, argv);                                                            \
        QFile::remove(screenConfig);                                                                                 \
        TestClass test;                                                                                              \
        return QTest::qExec(&test, argc, argv);                                                                      \
    }
