#include "TFrmCheck.h"
#include "ui_TFrmCheck.h"

#include "FileDialogService.h"
#include "MessageService.h"
#include "tbxGlobals.h"

#include <QStyle>

TFrmCheck::TFrmCheck(MessageService &messages, FileDialogService &dialogs, QWidget *parent)
    : QDialog(parent), ui(new Ui::TFrmCheck), m_messages(messages), m_dialogs(dialogs)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->ActSelectFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    ui->BtnSelectFolder->setDefaultAction(ui->ActSelectFolder);
    connect(ui->ActSelectFolder, &QAction::triggered, this, [this] {
        const QString folder = m_dialogs.getExistingFolder(QStringLiteral("Verzeichnis wählen"), fieldText());
        if (!folder.isEmpty())
            setFieldText(withTrailingSlash(folder));
    });
    connect(ui->BtnDelete, &QPushButton::clicked, this, [this] { finish(EntryCheck::Answer::Delete); });
    connect(ui->BtnIgnore, &QPushButton::clicked, this, [this] { finish(EntryCheck::Answer::Keep); });
    connect(ui->BtnCorrect, &QPushButton::clicked, this, &TFrmCheck::BtnCorrectClick);
    connect(ui->BtnCancel, &QPushButton::clicked, this, [this] { finish(EntryCheck::Answer::Cancel); });
    ui->BtnDelete->setDefault(true);
    ui->BtnDelete->setFocus();
}

TFrmCheck::~TFrmCheck() = default;

QString TFrmCheck::promptFor(EntryCheck::Finding finding)
{
    return finding == EntryCheck::Finding::Duplicate ? QStringLiteral("Der folgende Eintrag ist doppelt vorhanden:")
                                                     : QStringLiteral("Das folgende Verzeichnis ist nicht vorhanden:");
}

void TFrmCheck::SetPrompt(const QString &prompt)
{
    ui->LblPrompt->setText(prompt);
}

void TFrmCheck::setFieldText(const QString &text)
{
    ui->EdtPfad->setText(text);
}

QString TFrmCheck::fieldText() const
{
    return ui->EdtPfad->text();
}

EntryCheck::Reply TFrmCheck::ask()
{
    m_answer = EntryCheck::Answer::Cancel;
    ui->BtnDelete->setFocus();
    exec();
    return EntryCheck::Reply{m_answer, fieldText()};
}

void TFrmCheck::finish(EntryCheck::Answer answer)
{
    m_answer = answer;
    done(answer == EntryCheck::Answer::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void TFrmCheck::BtnCorrectClick()
{
    if (!EntryCheck::correctionFolderExists(fieldText())) {
        MessageRequest request;
        request.heading = QStringLiteral("Ungültiger Pfad");
        request.text = QStringLiteral("Der Pfad \"%1\" ist ungültig.\r\rSoll er trotzdem übernommen werden?")
                           .arg(fieldText());
        request.kind = MessageKind::Confirmation;
        request.buttons = MessageButton::Yes | MessageButton::No;
        if (m_messages.show(request) != MessageButton::Yes)
            return;
    }
    finish(EntryCheck::Answer::Correct);
}
