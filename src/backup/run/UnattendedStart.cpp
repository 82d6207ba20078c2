/*
 * Runs a profile from the command line without the main window. exec reads the program settings,
 * parses the switches and loads the profile. It then either prints a preview or hands the profile
 * to the BackupRun, whose return code becomes the exit code. Each refusal and each caught
 * exception is also shown through the MessageService before returning. isUnattended and isPreview
 * look only at the switches, parsed without a data or program folder, so they can be asked before
 * anything is set up.
 */
#include "UnattendedStart.h"

#include "BackupPreview.h"
#include "BackupRun.h"
#include "CommandLine.h"
#include "PreviewScan.h"

#include "AppError.h"
#include "BackupProfile.h"
#include "Clock.h"
#include "InfoSwitch.h"
#include "MessageService.h"
#include "ErrorMessage.h"
#include "NativePath.h"
#include "ProfileFile.h"
#include "ProfileLoadMessage.h"
#include "ProgramSettingsFile.h"

#include <QFileInfo>

namespace backup::run {

UnattendedStart::UnattendedStart(BackupRun &run, const shared::Clock &clock, platform::MessageService &messages,
                                 QString settingsFileName, QString programFolder)
    : m_run(run), m_clock(clock), m_messages(messages), m_settingsFileName(std::move(settingsFileName)),
      m_programFolder(std::move(programFolder))
{
}

bool UnattendedStart::isUnattended(const QStringList &arguments)
{
    // Unattended means /S and /X together without /V.
    const CommandLineOptions options = CommandLine(QString(), QString()).parse(arguments);
    return options.autoStart && options.autoClose && !options.preview;
}

bool UnattendedStart::isPreview(const QStringList &arguments)
{
    return CommandLine(QString(), QString()).parse(arguments).preview;
}

QString UnattendedStart::usageText()
{
    return QStringLiteral(
        "Sarvento – Datensicherung\n"
        "\n"
        "Aufruf:  Sarvento /P:<Profil> /S /X [/F]\n"
        "         Sarvento /P:<Profil> /V\n"
        "\n"
        "  /P:<Profil>  Sicherungsprofil (.kvx); ein Name ohne Verzeichnis wird im\n"
        "               Datenverzeichnis und dann im Programmverzeichnis gesucht\n"
        "  /S           Sicherung sofort starten\n"
        "  /X           Programm nach der Sicherung beenden\n"
        "  /F           keinen Fortschritt anzeigen\n"
        "  /V           Vorschau: ausgeben, was eine Sicherung jetzt kopieren, anlegen\n"
        "               und löschen würde, ohne etwas zu verändern (eine Zeile je\n"
        "               Datei: Grund, Größe in Bytes, Pfad; dann die Summen); der\n"
        "               Rückgabewert ist der, den die Sicherung hätte\n"
        "\n"
        "Ohne /P: wird das zuletzt verwendete Profil gesichert.\n"
        "\n"
        "Rückgabewerte: 0 Sicherung ohne Fehler, 1 Profil nicht gefunden, nicht lesbar,\n"
        "               ohne Einträge oder Zielverzeichnis ohne absoluten Pfad,\n"
        "               2 falscher Aufruf, 3 Ziellaufwerk nicht vorhanden,\n"
        "               4 Sicherung mit Fehlern oder abgebrochen,\n"
        "               5 eine andere Sicherung schreibt gerade in dasselbe Ziel\n"
        "\n"
        "Ohne /S und /X öffnet sich auf einem Bildschirm das Programmfenster;\n"
        "ohne Bildschirm läuft nur eine unbeaufsichtigte Sicherung (/S und /X).\n");
}

int UnattendedStart::exec(const QStringList &arguments, bool undecodableProfile)
{
    try {
        // The settings are read first; if that throws, the call ends with code 4 before any switch
        // is looked at.
        const profile::ProgramSettingsFile settingsFile(m_settingsFileName);
        const profile::ProgramSettingsFile::Settings settings = settingsFile.readSettings(m_clock.now());
        const profile::ProgramSettingsFile::Options options = settingsFile.readOptions(profile::ProgramSettingsFile::Options{});
        const CommandLineOptions commandLine =
            CommandLine(settingsFile.dataFolder(), m_programFolder).parse(arguments);

        // Nobody reads an exit code alone: whatever keeps the run from
        // starting is said on stderr too (cron mails it to its user).
        if (undecodableProfile)
            return refuse(QStringLiteral("Profilname ungültig"),
                          QStringLiteral("Der Pfad des Sicherungsprofils nach \"/P:\" ist kein gültiger "
                                         "UTF-8-Text und kann nicht geöffnet werden."));
        // Like an undecodable path, an empty name after /P: ends with code 1. Without /P: at all,
        // the last used profile from the settings is taken instead.
        if (commandLine.profileNameMissing)
            return refuse(QStringLiteral("Kein Sicherungsprofil"),
                          QStringLiteral("Nach \"/P:\" fehlt der Name des Sicherungsprofils."));
        const QString profName = commandLine.profName.isEmpty() ? settings.profileName : commandLine.profName;
        // Stored before the emptiness check, so it holds the chosen name even when the run is
        // refused.
        m_profileName = profName;
        if (profName.isEmpty())
            return refuse(QStringLiteral("Kein Sicherungsprofil"),
                          QStringLiteral("Es wurde kein Sicherungsprofil angegeben (/P:<Profil>), und es ist "
                                         "kein zuletzt verwendetes Profil bekannt."));

        // The start values take today's date from the clock, and LoadProfile then fills the
        // profile in place.
        profile::BackupProfile profile = profile::BackupProfile::startValues(m_clock.now().date());
        const profile::ProfileLoadResult loaded = profile::ProfileFile(QStringLiteral("Sarvento")).LoadProfile(profName, profile);
        // A failed load shows its own message and also returns code 1.
        if (!loaded.loaded) {
            profile::showProfileLoadError(m_messages, loaded);
            m_run.setReturnCode(RunReturnCode::ProfileNotFound);
            return m_run.returnCode();
        }
        // A file without entries (garbage, another program's file, another
        // encoding) would "succeed" at every run without saving anything.
        if (profile.entries.isEmpty())
            return refuse(QStringLiteral("Profil ohne Sicherungseinträge"),
                          QStringLiteral("Die Profildatei \"%1\" enthält keine Sicherungseinträge; es wurde "
                                         "nichts gesichert. Ist es eine Profildatei dieses Programms?")
                              .arg(profName));

        // The preview returns before any run setting is made, so /V leaves the run's sound, folder
        // and progress options as they were.
        if (commandLine.preview)
            return preview(profile, profName, settingsFile.dataFolder());
        m_run.setAutoClose(commandLine.autoClose);
        m_run.setHideProgressDialog(commandLine.hideProgressDialog);
        m_run.setSoundFile(options.soundFinish);
        m_run.setDataFolder(settingsFile.dataFolder());
        // Without /S the run is only configured, and the exit code is the code the run already
        // holds.
        if (commandLine.autoStart) {
            m_run.runBackup(profile, profName);
            reportErrors();
        }
        // Reset after the run so that the hidden-progress switch does not outlast this call.
        m_run.setHideProgressDialog(false);
    } catch (const shared::AppError &error) {
        m_messages.show(platform::errorMessage(error.message()));
        // Both kinds of exception end with code 4, the code for a run with errors.
        m_run.setReturnCode(RunReturnCode::Errors);
    } catch (const std::exception &error) {
        m_messages.show(platform::errorMessage(QString::fromLocal8Bit(error.what())));
        m_run.setReturnCode(RunReturnCode::Errors);
    }
    return m_run.returnCode();
}

int UnattendedStart::preview(const profile::BackupProfile &profile, const QString &profName, const QString &dataFolder)
{
    // The scan gets the run's drive, the clock, the data folder and the profile name.
    const BackupPreview preview = PreviewScan::make(profile, {m_clock, m_run.drive(), dataFolder, profName});
    // If stdout cannot be written, the code is 4 at once, no message is shown and the run's own
    // code stays untouched.
    if (!shared::WriteToStdout(preview.text()))
        return int(RunReturnCode::Errors);
    // As a run would say it: why it would not start, or the errors it would meet.
    if (preview.returnCode == RunReturnCode::Errors)
        m_messages.show({QStringLiteral("Vorschau mit Fehlern"),
                         QStringLiteral("Sicherungsprofil: %1\r%2").arg(shared::NativePath::display(profName),
                                                                         preview.errors.join(u'\r')),
                         platform::MessageKind::Error, platform::MessageButton::Ok});
    else if (preview.returnCode != RunReturnCode::Ok)
        m_messages.show({QStringLiteral("Sicherung nicht möglich"), preview.errors.join(u'\r'), platform::MessageKind::Error,
                         platform::MessageButton::Ok});
    // The run keeps the preview's code too, so a caller that reads the run sees the same value as
    // the exit code.
    m_run.setReturnCode(preview.returnCode);
    return int(preview.returnCode);
}

int UnattendedStart::refuse(const QString &heading, const QString &text)
{
    // Each refusal is shown as an error box with only OK and maps to code 1, ProfileNotFound.
    m_messages.show({heading, text, platform::MessageKind::Error, platform::MessageButton::Ok});
    m_run.setReturnCode(RunReturnCode::ProfileNotFound);
    return m_run.returnCode();
}

void UnattendedStart::reportErrors()
{
    const BackupReport &report = m_run.report();
    // No box is shown for a run without errors, nor for one whose destination stayed empty.
    if (!report.hasErrors() || m_run.destination().isEmpty())
        return;
    m_messages.show({QStringLiteral("Sicherung mit Fehlern"),
                     QStringLiteral("Sicherungsprofil: %1\r%2").arg(report.ProfName, report.EdtFilesError.join(u'\r')),
                     platform::MessageKind::Error, platform::MessageButton::Ok});
}

} // namespace backup::run
