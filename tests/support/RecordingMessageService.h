// Test double of MessageService: answers from a script and records every box that was asked for.
#pragma once

#include "MessageService.h"

#include <QList>
#include <QQueue>

// Usage:
//   RecordingMessageService messages;
//   messages.setNextAnswer(MessageButton::Yes);   // answer of the first box
//   ... code under test ...
//   QCOMPARE(messages.requests().size(), 1);
//   QCOMPARE(messages.last().heading, u"Profil speichern?"_qs);
//
// Boxes are answered in order from the queue. A box beyond the script is a
// test failure (QTest::qFail, the test function fails when it returns) and
// is answered with Cancel, unless setUnscriptedAnswer() allows it: then every
// unscripted box gets that answer and nothing fails.
class RecordingMessageService final : public platform::MessageService
{
public:
    platform::MessageButton show(const platform::MessageRequest &request) override;

    // Appends an answer to the script.
    void setNextAnswer(platform::MessageButton answer);
    // Accept boxes beyond the script and answer them with `answer`.
    void setUnscriptedAnswer(platform::MessageButton answer);

    // Every request in the order asked, scripted or not.
    const QList<platform::MessageRequest> &requests() const { return m_requests; }
    // The last request; a default request when there was none.
    platform::MessageRequest last() const;
    // Headings of all requests, handy for one QCOMPARE.
    QStringList headings() const;
    // Scripted answers not yet used.
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    // Boxes that found the script empty.
    int unscriptedCount() const { return m_unscripted; }

    // Forgets requests and script; strict again.
    void clear();

private:
    QQueue<platform::MessageButton> m_answers;
    QList<platform::MessageRequest> m_requests;
    bool m_allowUnscripted = false;
    platform::MessageButton m_unscriptedAnswer = platform::MessageButton::Cancel;
    int m_unscripted = 0;
};
