// Where the files installed beside the programs are found at run time: relative to the executable, never a build path.
#pragma once

#include <QString>

namespace shared {

// The installed tree is <prefix>/bin/<program> and <prefix>/share/sarvento/…,
// whatever the prefix (/usr, /usr/local, /opt/…, a DESTDIR copy), so every
// lookup starts from the executable's own folder.
namespace InstalledData {

// <executable folder>/../share/sarvento, cleaned; the folder need not exist.
QString dataFolder(const QString &executableFolder);
QString dataFolder();

// The folder holding Qt's own translations (qtbase_<lang>.qm): the copy
// installed with the programs when it has a German catalogue, else Qt's
// folder of the system.
QString qtTranslationsFolder(const QString &executableFolder);
QString qtTranslationsFolder();

// Loads Qt's own texts in the user's language from that folder into the
// running application (which owns the translator); false when none is found.
bool installQtTranslations();

// The help page of a help context of `program` ("Sarvento",
// "TbxScheduler"): hilfe/<program>/kontext-<n>.html, else the program's
// index.html when the context has no page; empty when no help is installed.
QString helpPage(const QString &program, int helpContext, const QString &executableFolder);
QString helpPage(const QString &program, int helpContext);

// The PDF manual of `program`: the installed one (hilfe/<program>.pdf), else
// one lying beside the executable; empty when there is none, and the manual
// command is shown only when this is not empty.
QString manualFile(const QString &program, const QString &executableFolder);
QString manualFile(const QString &program);

} // namespace InstalledData

} // namespace shared
