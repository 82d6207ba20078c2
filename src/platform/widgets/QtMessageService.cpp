/*
 * Builds QMessageBox dialogs from MessageRequest values and shows them in one of two ways:
 * modally, returning the clicked button, or modelessly, reporting the answer through a callback.
 * createBox turns a request into a box and tags each push button with its MessageButton in a
 * dynamic property; answerOf reads that property back after the box closes. Both show and ask
 * attach an F1 filter when a help context and a handler exist. ask returns an owning handle whose
 * destruction deletes the box, so the caller decides how long a modeless box lives.
 */
#include "QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTextDocument>

#include <array>

namespace platform::widgets {

namespace {

// The fixed order in which buttons are added. When the request's default button is not among them,
// the first one added becomes the default.
constexpr std::array AllButtons = {MessageButton::Yes, MessageButton::No, MessageButton::Ok, MessageButton::Cancel};

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(MessageButton button)
{
    switch (button) {
    case MessageButton::Yes: return QMessageBox::YesRole;
    case MessageButton::No: return QMessageBox::NoRole;
    case MessageButton::Ok: return QMessageBox::AcceptRole;
    case MessageButton::Cancel: return QMessageBox::RejectRole;
    case MessageButton::None: break;
    }
    return QMessageBox::InvalidRole;
}

// Texts use "\r" (and "\r\n") as line breaks; shown as rich text so that
// characters such as "<" in a path appear literally.
QString richText(QString text)
{
    // "\r\n" is folded first. Replacing the lone "\r" first would turn each "\r\n" into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // WhiteSpacePre keeps runs of blanks and the line breaks as written, while the conversion
    // escapes markup characters.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QString headingHtml(const QString &heading)
{
    // The heading is escaped before the <br> tags go in, so the tags take effect while the
    // heading's own "<" and "&" show literally.
    QString escaped = heading.toHtmlEscaped();
    escaped.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<span style=\"font-size:large; font-weight:600;\">%1</span>").arg(escaped);
}

// A dynamic property on each push button that holds the MessageButton value as an int; answerOf
// maps the clicked button back through it.
const char ButtonProperty[] = "messageButton";

// F1 anywhere in the box opens the help. A filter on the box sees the key
// after the focused button ignored it, whichever button has the focus.
class HelpKeyFilter final : public QObject
{
public:
    HelpKeyFilter(QObject *parent, std::function<void()> onHelp) : QObject(parent), m_onHelp(std::move(onHelp)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
            m_onHelp();
            // Returning true consumes the key, so F1 triggers nothing else in the box.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onHelp;
};

// The handle of a box that does not wait: it closes the box when it goes,
// and the box's answer no longer reaches anyone.
class OpenBox final : public QObject
{
public:
    explicit OpenBox(QMessageBox *box) : m_box(box) {}
    // QPointer is null if the box was already destroyed elsewhere, for example together with its
    // parent; deleting null then does nothing.
    ~OpenBox() override { delete m_box; }

private:
    QPointer<QMessageBox> m_box;
};

} // namespace

QtMessageService::QtMessageService(QWidget *parent, HelpHandler showHelp)
    : m_parent(parent), m_showHelp(std::move(showHelp))
{
}

QMessageBox *QtMessageService::createBox(const MessageRequest &request, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setWindowTitle(messageKindTitle(request.kind));
    box->setIcon(iconOf(request.kind));
    box->setTextFormat(Qt::RichText);
    if (request.heading.isEmpty()) {
        box->setText(richText(request.text));
    } else {
        box->setText(headingHtml(request.heading));
        if (!request.text.isEmpty())
            box->setInformativeText(richText(request.text));
    }
    // A request with no buttons still gets an Ok button, so the box always has a button to close
    // it.
    const MessageButtons buttons = request.buttons ? request.buttons : MessageButtons(MessageButton::Ok);
    QPushButton *first = nullptr;
    for (MessageButton button : AllButtons) {
        if (!buttons.testFlag(button))
            continue;
        QPushButton *pushButton = box->addButton(messageButtonText(button), roleOf(button));
        pushButton->setProperty(ButtonProperty, static_cast<int>(button));
        if (!first)
            first = pushButton;
        // Only a default that is among the added buttons takes effect. Otherwise the first added
        // button is made the default after the loop.
        if (button == request.defaultButton)
            box->setDefaultButton(pushButton);
        // Cancel, when it is present, is the button that Escape triggers.
        if (button == MessageButton::Cancel)
            box->setEscapeButton(pushButton);
    }
    if (!box->defaultButton())
        box->setDefaultButton(first);
    box->setProperty("helpContext", request.helpContext);
    return box;
}

MessageButton QtMessageService::answerOf(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    // A box closed without any button being clicked counts as Cancel.
    if (!clicked)
        return MessageButton::Cancel;
    return static_cast<MessageButton>(clicked->property(ButtonProperty).toInt());
}

MessageButton QtMessageService::show(const MessageRequest &request)
{
    // Unlike ask, show falls back to the active window, so the modal box sits over the window the
    // user is working in.
    QWidget *parent = m_parent ? m_parent : QApplication::activeWindow();
    // The box may be destroyed with its parent while it runs its own loop.
    QPointer<QMessageBox> box = createBox(request, parent);
    installHelpKey(box, request.helpContext);
    box->exec();
    // The box was destroyed during exec, so there is no clicked button left to read.
    if (!box)
        return MessageButton::Cancel;
    const MessageButton answer = answerOf(*box);
    // show owns the box and frees it once the answer has been read.
    delete box;
    return answer;
}

std::unique_ptr<QObject> QtMessageService::ask(const MessageRequest &request,
                                               std::function<void(MessageButton)> answered)
{
    // The parent may be null here. The returned handle, not the parent, decides when the box goes
    // away.
    QMessageBox *box = createBox(request, m_parent);
    box->setWindowModality(Qt::NonModal);
    installHelpKey(box, request.helpContext);
    auto handle = std::make_unique<OpenBox>(box);
    // The handle is the connection's context, so once the handle is destroyed the callback can no
    // longer run.
    QObject::connect(box, &QDialog::finished, handle.get(),
                     [box, answered = std::move(answered)] { answered(answerOf(*box)); });
    box->show();
    box->raise();
    box->activateWindow();
    return handle;
}

void QtMessageService::installHelpKey(QMessageBox *box, int helpContext)
{
    // With no help context (0) or no handler, F1 is left to the box's normal key handling.
    if (helpContext == 0 || !m_showHelp)
        return;
    // The filter is a child of the box and dies with it. It captures this, so the service must
    // outlive every box it has shown.
    box->installEventFilter(new HelpKeyFilter(box, [this, helpContext] { m_showHelp(helpContext); }));
}

} // namespace platform::widgets
