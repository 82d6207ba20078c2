// The switches of an unattended start: profile ("/P:"), start ("/S"), close ("/X"), no progress display ("/F"), preview ("/V").
#pragma once

#include <QString>
#include <QStringList>

namespace backup::run {

struct CommandLineOptions
{
    QString profName;              // empty: the remembered profile is used
    bool autoStart = false;        // FAutoStart
    bool autoClose = false;        // FAutoClose
    bool hideProgressDialog = false; // FHideProgressDialog
    bool profileNameMissing = false; // the last "/P:" had nothing after it
    bool preview = false;          // list what a run would do, and do nothing
};

class CommandLine final
{
public:
    // dataFolder: folder of the program settings file; programFolder: folder
    // of the executable. Both are searched, in this order, for a bare profile
    // name.
    CommandLine(const QString &dataFolder, const QString &programFolder);

    // Evaluates the arguments after the program name, in order. Switches are
    // recognised by their beginning, in any letter case, with "/" or "\".
    CommandLineOptions parse(const QStringList &arguments) const;

    // The profile path named by the text after "/P:" (at most 255 characters
    // of it are used).
    QString resolveProfile(const QString &argument) const;

    static constexpr int MaxProfileNameLength = 255;

    // Whether a "/P:" argument, as the system handed it over, is not valid
    // UTF-8: such a path cannot be named as text and would silently become
    // another path.
    static bool hasUndecodableProfile(const QList<QByteArray> &rawArguments);

private:
    QString m_dataFolder;
    QString m_programFolder;
};

} // namespace backup::run
