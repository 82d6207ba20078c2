/*
 * Finds installed data, Qt translations, help pages and manuals relative to the executable's
 * folder. Each lookup has a form that takes that folder and a form that passes ExecutableFolder(),
 * so any folder can be tried.
 */
#include "InstalledData.h"

#include "tbxGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace shared {

namespace InstalledData {

QString dataFolder(const QString &executableFolder)
{
    // "/usr/bin" gives "/usr/share/sarvento".
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/sarvento"));
}

QString dataFolder()
{
    return dataFolder(ExecutableFolder());
}

QString qtTranslationsFolder(const QString &executableFolder)
{
    const QString installed = dataFolder(executableFolder) + QStringLiteral("/translations");
    // The German Qt catalogue is the sign that the programs brought their own copy; without it the
    // system's Qt folder is used, even when other catalogues lie beside the programs.
    if (QFileInfo::exists(installed + QStringLiteral("/qtbase_de.qm")))
        return installed;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString qtTranslationsFolder()
{
    return qtTranslationsFolder(ExecutableFolder());
}

bool installQtTranslations()
{
    // The application object owns the translator once it is created; after a failed load it is
    // deleted here because it is never installed.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), qtTranslationsFolder())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString helpPage(const QString &program, int helpContext, const QString &executableFolder)
{
    const QString folder = dataFolder(executableFolder) + QStringLiteral("/hilfe/") + program;
    // Context 12 of "Sarvento" looks for hilfe/Sarvento/kontext-12.html below the data folder.
    const QString page = folder + QStringLiteral("/kontext-%1.html").arg(helpContext);
    if (QFileInfo(page).isFile())
        return page;
    const QString index = folder + QStringLiteral("/index.html");
    return QFileInfo(index).isFile() ? index : QString();
}

QString helpPage(const QString &program, int helpContext)
{
    return helpPage(program, helpContext, ExecutableFolder());
}

QString manualFile(const QString &program, const QString &executableFolder)
{
    const QString fileName = program + QStringLiteral(".pdf");
    // The installed manual comes before one lying beside the executable.
    for (const QString &manual : {dataFolder(executableFolder) + QStringLiteral("/hilfe/") + fileName,
                                  QDir(executableFolder).filePath(fileName)}) {
        if (QFileInfo(manual).isFile())
            return QDir::cleanPath(manual);
    }
    return QString();
}

QString manualFile(const QString &program)
{
    return manualFile(program, ExecutableFolder());
}

} // namespace InstalledData

} // namespace shared
