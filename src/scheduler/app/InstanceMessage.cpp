/*
 * Builds and parses the frames that a later start sends to the running instance. encode writes a
 * big-endian length, the type byte and each UTF-16 unit low byte first. takeFrame reads these back
 * only once the whole frame is buffered. A named NewTask packs name, NUL and task into one text,
 * which taskText and taskName split again.
 */
#include "InstanceMessage.h"

#include <QtEndian>

namespace scheduler::app {

InstanceMessage InstanceMessage::newTask(const QString &task, const QString &name)
{
    return {Type::NewTask, name.isEmpty() ? task : name + QChar(0) + task};
}

QString InstanceMessage::taskText() const
{
    // Section -1 is the part after the last NUL, so an unnamed text, which has no NUL, comes back
    // whole.
    return text.section(QChar(0), -1);
}

QString InstanceMessage::taskName() const
{
    return text.contains(QChar(0)) ? text.section(QChar(0), 0, 0) : QString();
}

QByteArray InstanceMessage::encode() const
{
    QByteArray payload;
    payload.append(static_cast<char>(type));
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        payload.append(static_cast<char>(unit & 0xFF));
        payload.append(static_cast<char>(unit >> 8));
    }
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), frame.data());
    return frame + payload;
}

std::optional<InstanceMessage> InstanceMessage::takeFrame(QByteArray &buffer, bool *malformed)
{
    *malformed = false;
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // The payload is one type byte plus two bytes per unit, so its length is always odd: the text
    // "ab" gives 1 + 4 = 5. A malformed frame stays in the buffer.
    if (length < 1 || length > MaxPayload || (length - 1) % 2 != 0) {
        *malformed = true;
        return std::nullopt;
    }
    if (quint32(buffer.size()) < 4 + length)
        return std::nullopt;
    const auto type = static_cast<quint8>(buffer.at(4));
    if (type < quint8(Type::Show) || type > quint8(Type::NewTask)) {
        *malformed = true;
        return std::nullopt;
    }
    InstanceMessage message;
    message.type = static_cast<Type>(type);
    const char *text = buffer.constData() + 5;
    for (quint32 i = 0; i + 1 < length; i += 2) {
        const auto unit = static_cast<char16_t>(quint8(text[i]) | (quint8(text[i + 1]) << 8));
        message.text.append(QChar(unit));
    }
    buffer.remove(0, qsizetype(4 + length));
    return message;
}

} // namespace scheduler::app
