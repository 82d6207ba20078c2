/*
 * Builds a module path in the folder beside the executable and opens it with dlopen at the first
 * entry() call. The handle is kept for the life of the process, and symbols are then looked up
 * with dlsym. Each failure (a missing file, a refused load or a missing symbol) writes its own
 * German text into m_error for errorText() to return. While no handle is held, each entry() call
 * tries the load again.
 */
#include "ProgramModule.h"

#include "tbxGlobals.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace backup::ui {

namespace {

QString lastLoaderError()
{
    // dlerror returns the loader's pending message and clears it; with none pending it gives null,
    // which becomes an empty text.
    const char *text = dlerror();
    return text != nullptr ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

ProgramModule::ProgramModule(const char *fileName)
    : m_fileName(folder() + QLatin1Char('/') + QString::fromLatin1(fileName))
{
}

void *ProgramModule::entry(const char *name)
{
    if (!load())
        return nullptr;
    void *function = dlsym(m_handle, name);
    if (function == nullptr)
        m_error = QStringLiteral("Dem Programmteil %1 fehlt der Einsprung %2; er passt nicht zu diesem Programm.")
                      .arg(m_fileName, QString::fromLatin1(name));
    return function;
}

bool ProgramModule::load()
{
    if (m_handle != nullptr)
        return true;
    // Checked before dlopen so that a missing file gets its own message rather than the loader's.
    if (!QFileInfo(m_fileName).isFile()) {
        m_error = QStringLiteral("Der Programmteil %1 fehlt.").arg(m_fileName);
        return false;
    }
    // Every symbol now: a module that does not fit this executable is
    // refused here rather than failing in the middle of a call.
    m_handle = dlopen(QFile::encodeName(m_fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        m_error = QStringLiteral("Der Programmteil %1 lässt sich nicht laden: %2").arg(m_fileName, lastLoaderError());
    return m_handle != nullptr;
}

QString ProgramModule::errorText() const
{
    return m_error;
}

QString ProgramModule::folder()
{
    return QDir::cleanPath(shared::ExecutableFolder() + QLatin1Char('/') + QStringLiteral(SARVENTO_MODULE_FOLDER));
}

} // namespace backup::ui
