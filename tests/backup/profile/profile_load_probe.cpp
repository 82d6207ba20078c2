// Loads one profile file and prints what happened; the tests run it as another user.
#include "ProfileFile.h"
#include "ProfileLoadMessage.h"
#include "MessageService.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace backup::profile;
using namespace platform;

namespace {

// Prints every message box instead of showing it.
class PrintingMessageService final : public MessageService
{
public:
    explicit PrintingMessageService(QTextStream &out) : m_out(out) {}
    MessageButton show(const MessageRequest &request) override
    {
        m_out << "heading=" << request.heading << '\n';
        return MessageButton::Ok;
    }

private:
    QTextStream &m_out;
};

} // namespace

// Usage: profile_load_probe <profile path>
// Output lines: "heading=…" per message box, "loaded=0|1", "BackupDir=…".
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    QTextStream out(stdout);
    PrintingMessageService messages(out);
    const ProfileFile file(QStringLiteral("Sarvento"));
    BackupProfile profile = BackupProfile::startValues(QDate(2024, 5, 17));
    profile.destination = QStringLiteral("/vorher/");
    const ProfileLoadResult result = file.LoadProfile(app.arguments().at(1), profile);
    showProfileLoadError(messages, result);
    out << "loaded=" << (result.loaded ? 1 : 0) << '\n';
    out << "BackupDir=" << profile.destination << '\n';
    return 0;
}
