// Bytes on the single-instance socket: frames are taken or refused, never read past their end,
// and every message taken goes through encoding unchanged.
#include "FuzzInput.h"
#include "InstanceMessage.h"

using namespace scheduler::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    startQt();
    QByteArray buffer = bytesOf(data, size);
    bool malformed = false;
    while (!malformed) {
        const qsizetype before = buffer.size();
        const std::optional<InstanceMessage> message = InstanceMessage::takeFrame(buffer, &malformed);
        if (!message)
            break;
        FUZZ_REQUIRE(buffer.size() < before);
        QByteArray frame = message->encode();
        bool again = false;
        const std::optional<InstanceMessage> copy = InstanceMessage::takeFrame(frame, &again);
        FUZZ_REQUIRE(copy && !again && frame.isEmpty());
        FUZZ_REQUIRE(copy->type == message->type && copy->text == message->text);
    }
    return 0;
}
