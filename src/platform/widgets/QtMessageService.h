// Message boxes on screen: a task-dialog style QMessageBox with German title and buttons.
#pragma once

#include "MessageService.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace platform::widgets {

class QtMessageService final : public MessageService
{
public:
    using HelpHandler = std::function<void(int helpContext)>;

    // `parent`: the window the boxes are modal to (none: the active window).
    // `showHelp`: opens the help at a context; F1 in a box with a help
    // context calls it.
    explicit QtMessageService(QWidget *parent = nullptr, HelpHandler showHelp = {});

    MessageButton show(const MessageRequest &request) override;
    // A box of its own, not modal: the program goes on while it is open.
    std::unique_ptr<QObject> ask(const MessageRequest &request,
                                 std::function<void(MessageButton)> answered) override;

    // The box for a request, not yet shown: the heading as a large first line,
    // the text below it, icon and title of the kind, German captions, the
    // default button and the help context (property "helpContext").
    static QMessageBox *createBox(const MessageRequest &request, QWidget *parent);
    // The button of the request that a closed box's clicked button stands for.
    static MessageButton answerOf(const QMessageBox &box);

private:
    void installHelpKey(QMessageBox *box, int helpContext);

    QWidget *m_parent;
    HelpHandler m_showHelp;
};

} // namespace platform::widgets
