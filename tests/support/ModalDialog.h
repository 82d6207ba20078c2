// Acts on a modal dialog once it is open, and fails the test when the dialog never opens.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <source_location>

// Usage:
//   const auto edit = onModal<TFrmEdit>([](TFrmEdit &dialog) { ...; dialog.accept(); });
//   action->trigger();   // opens the dialog; the action runs inside its loop
// The action runs once, for the first visible modal dialog of type T. When
// the expectation ends (at the end of its scope) without that dialog having
// opened, it waits a little for a dialog that opens later, then fails the
// test at the line of onModal: a test that expects a dialog never passes
// because the dialog did not come.
template <class T>
class [[nodiscard]] ModalExpectation final
{
public:
    ModalExpectation(std::function<void(T &)> act, std::source_location where)
        : m_state(std::make_unique<State>())
    {
        m_state->where = where;
        m_state->timer.setInterval(5);
        State *state = m_state.get();
        QObject::connect(&state->timer, &QTimer::timeout, &state->timer, [state, act = std::move(act)] {
            T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            state->timer.stop();
            state->shown = true;
            act(*dialog);
        });
        m_state->timer.start();
    }
    ModalExpectation(ModalExpectation &&) noexcept = default;
    ModalExpectation &operator=(ModalExpectation &&) noexcept = default;
    ~ModalExpectation()
    {
        if (!m_state)
            return;
        // A test that failed already ended early; its dialog was never meant to come then.
        if (!m_state->shown && !QTest::currentTestFailed() && !waitShown())
            QTest::qFail("the expected modal dialog never opened", m_state->where.file_name(),
                         int(m_state->where.line()));
    }

    // Whether the dialog opened (and the action ran), waiting for it up to `timeoutMs`.
    bool waitShown(int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([state = m_state.get()] { return state->shown; }, timeoutMs);
    }

private:
    struct State
    {
        QTimer timer;
        bool shown = false;
        std::source_location where;
    };
    std::unique_ptr<State> m_state;
};

template <class T>
ModalExpectation<T> onModal(std::function<void(T &)> act, std::source_location where = std::source_location::current())
{
    return ModalExpectation<T>(std::move(act), where);
}
