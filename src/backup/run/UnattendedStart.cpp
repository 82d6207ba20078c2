#include "UnattendedStart.h"

#include "BackupRun.h"
#include "CommandLine.h"

#include "AppError.h"
#include "BackupProfile.h"
#include "Clock.h"
#include "MessageService.h"
#include "ProfileFile.h"
#include "ProgramSettingsFile.h"

#include <QFileInfo>

UnattendedStart::UnattendedStart(BackupRun &run, const Clock &clock, MessageService &messages,
                                 QString settingsFileName, QString programFolder)
    : m_run(run), m_clock(clock), m_messages(messages), m_settingsFileName(std::move(settingsFileName)),
      m_programFolder(std::move(programFolder))
{
}

bool UnattendedStart::isUnattended(const QStringList &arguments)
{
    const CommandLineOptions options = CommandLine(QString(), QString()).parse(arguments);
    return options.autoStart && options.autoClose;
}

QString UnattendedStart::usageText()
{
    return QStringLiteral(
        "Sarvento – Datensicherung\n"
        "\n"
        "Aufruf:  Sarvento /P:<Profil> /S /X [/F]\n"
        "\n"
        "  /P:<Profil>  Sicherungsprofil (.kvx); ein Name ohne Verzeichnis wird im\n"
        "               Datenverzeichnis und dann im Programmverzeichnis gesucht\n"
        "  /S           Sicherung sofort starten\n"
        "  /X           Programm nach der Sicherung beenden\n"
        "  /F           keinen Fortschritt anzeigen\n"
        "\n"
        "Ohne /P: wird das zuletzt verwendete Profil gesichert.\n"
        "\n"
        "Rückgabewerte: 0 Sicherung ohne Fehler, 1 Profil nicht gefunden,\n"
        "               3 Ziellaufwerk nicht vorhanden, 4 Sicherung mit Fehlern\n"
        "\n"
        "Das Programmfenster steht in dieser Version noch nicht zur Verfügung;\n"
        "gestartet werden kann nur eine unbeaufsichtigte Sicherung (/S und /X).\n");
}

int UnattendedStart::exec(const QStringList &arguments)
{
    try {
        const ProgramSettingsFile settingsFile(m_settingsFileName);
        const ProgramSettingsFile::Settings settings = settingsFile.readSettings(m_clock.now());
        const ProgramSettingsFile::Options options = settingsFile.readOptions(ProgramSettingsFile::Options{});
        const CommandLineOptions commandLine =
            CommandLine(settingsFile.dataFolder(), m_programFolder).parse(arguments);

        QString profName = commandLine.profName.isEmpty() ? settings.profileName : commandLine.profName;
        if (!profName.isEmpty() && !QFileInfo(profName).isFile()) {
            profName.clear();
            m_run.setReturnCode(rcProfileNotFound);
        }
        BackupProfile profile = BackupProfile::startValues(m_clock.now().date());
        if (!profName.isEmpty()) {
            const ProfileLoadResult loaded =
                ProfileFile(m_messages, QStringLiteral("Sarvento")).LoadProfile(profName, profile);
            if (!loaded.loaded) {
                // Unreadable: running the empty profile instead would read as success.
                m_run.setReturnCode(rcProfileNotFound);
                return m_run.returnCode();
            }
        }
        m_run.setAutoClose(commandLine.autoClose);
        m_run.setHideProgressDialog(commandLine.hideProgressDialog);
        m_run.setSoundFile(options.soundFinish);
        if (commandLine.autoStart)
            m_run.BtnBackupClick(profile, profName);
        m_run.setHideProgressDialog(false);
    } catch (const AppError &error) {
        showError(error.message());
        m_run.setReturnCode(rcErrors);
    } catch (const std::exception &error) {
        showError(QString::fromLocal8Bit(error.what()));
        m_run.setReturnCode(rcErrors);
    }
    return m_run.returnCode();
}

void UnattendedStart::showError(const QString &message)
{
    MessageRequest request;
    request.heading = QStringLiteral("Fehler");
    request.text = message;
    request.kind = MessageKind::Error;
    request.buttons = MessageButton::Ok;
    m_messages.show(request);
}
