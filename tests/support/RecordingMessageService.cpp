/*
 * Answers each box from the scripted queue first, and only when the queue is empty falls back to
 * the unscripted answer or a test failure. Requests, the script and the strict mode live in
 * members that clear() resets together.
 */
#include "RecordingMessageService.h"

#include <QTest>

using namespace platform;

MessageButton RecordingMessageService::show(const MessageRequest &request)
{
    // Recorded before any answer is chosen, so requests() and headings() also list a box that
    // failed the test.
    m_requests.append(request);
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    // Counted whether or not unscripted boxes are allowed.
    ++m_unscripted;
    if (!m_allowUnscripted) {
        const QByteArray message = "unexpected message box: \"" + request.heading.toUtf8() + "\" / \""
                                   + request.text.toUtf8() + '"';
        // qFail only marks the test failed and returns, so the code under test goes on along its
        // Cancel path.
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return MessageButton::Cancel;
    }
    return m_unscriptedAnswer;
}

void RecordingMessageService::setNextAnswer(MessageButton answer)
{
    m_answers.enqueue(answer);
}

void RecordingMessageService::setUnscriptedAnswer(MessageButton answer)
{
    m_allowUnscripted = true;
    m_unscriptedAnswer = answer;
}

MessageRequest RecordingMessageService::last() const
{
    return m_requests.isEmpty() ? MessageRequest{} : m_requests.last();
}

QStringList RecordingMessageService::headings() const
{
    QStringList result;
    for (const MessageRequest &request : m_requests)
        result.append(request.heading);
    return result;
}

void RecordingMessageService::clear()
{
    m_answers.clear();
    m_requests.clear();
    // Back to strict: a later unscripted box fails the test again.
    m_allowUnscripted = false;
    m_unscriptedAnswer = MessageButton::Cancel;
    m_unscripted = 0;
}
