/*
 * Writes a screen description for the offscreen platform into the temporary folder and points
 * QT_QPA_PLATFORM at it; the scaled variant also sets QT_SCALE_FACTOR. Both only take effect for
 * an application created afterwards.
 */
#include "SmallScreen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>

namespace {

QString useOffscreenScreen(int width, int height)
{
    // The process id in the name keeps test processes that run at once from sharing one file.
    const QString configFile =
        QDir::temp().filePath(QStringLiteral("small-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(configFile);
    // A file that cannot be written ends the whole process through qFatal.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(configFile));
    file.write(QStringLiteral(R"({"windowFrameMargins": false,
  "screens": [{"name": "Klein", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(configFile));
    return configFile;
}

} // namespace

QString useSmallScaledScreen(int width, int height)
{
    const QString configFile = useOffscreenScreen(width, height);
    qputenv("QT_SCALE_FACTOR", "2");
    return configFile;
}

QString useScreenFromEnvironment()
{
    // "1024x600" splits into two parts; any other count, also an unset variable (one empty part),
    // ends the process. A part that is not a number becomes 0.
    const QList<QByteArray> size = qgetenv("TEST_SCREEN").split('x');
    if (size.size() != 2)
        qFatal("TEST_SCREEN must be <width>x<height>");
    return useOffscreenScreen(size.at(0).toInt(), size.at(1).toInt());
}
