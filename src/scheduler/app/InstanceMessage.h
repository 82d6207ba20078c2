// A request of a second scheduler start to the running one, and its framing on the local socket.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace scheduler::app {

// Frame: payload length (4 bytes, big-endian), then the payload: one type
// byte and the text in UTF-16LE. The receiver answers a handled request with
// the single byte Ack; a sender that "posts" does not wait for it.
struct InstanceMessage
{
    enum class Type : quint8 {
        Show = 1,    // show the main window (then add a pending new task)
        Logoff = 2,  // run the log-off handling
        Close = 3,   // end the program
        NewTask = 4, // a new task as "program|parameters", after its name and a NUL when named
    };

    Type type = Type::Show;
    QString text;

    static constexpr char Ack = 0x06;
    // Longer frames are refused: a task text is a command line, not a file.
    static constexpr quint32 MaxPayload = 1 << 20;

    // A NewTask request; `name` may be empty. No argument of a command line
    // holds a NUL, so it cannot occur in either part.
    static InstanceMessage newTask(const QString &task, const QString &name);
    // The parts of a NewTask request.
    QString taskText() const;
    QString taskName() const;

    QByteArray encode() const;
    // Takes one complete frame off the front of `buffer`; nothing while the
    // frame is incomplete. `malformed` is set for a frame no sender writes.
    static std::optional<InstanceMessage> takeFrame(QByteArray &buffer, bool *malformed);
};

} // namespace scheduler::app
