/*
 * Builds a fixed-size question dialog with a heading, a text and three command links, each of
 * which closes the dialog through done() with its own result code. choose() runs the dialog
 * modally and turns a rejection into Cancelled, so the caller gets one of four distinct codes.
 */
#include "DlgCopyFoldersToClipboard.h"

#include <QCommandLinkButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace backup::ui {

DlgCopyFoldersToClipboard::DlgCopyFoldersToClipboard(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgCopyFoldersToClipboard"));
    setWindowTitle(QStringLiteral("Einträge kopieren"));
    // Title bar and close button only; the fixed-size hint asks the window manager not to allow
    // resizing.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    // The icon takes the style's message box icon size, as a standard message box would.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    auto *heading = new QLabel(QStringLiteral("Welche Einträge kopieren?"), this);
    heading->setObjectName(QStringLiteral("LblHeading"));
    QFont large = heading->font();
    // Example: a 9 pt font becomes 11.7 pt, bold.
    large.setPointSizeF(large.pointSizeF() * 1.3);
    large.setBold(true);
    heading->setFont(large);
    auto *text = new QLabel(QStringLiteral("Welche Einträge sollen in die Zwischenablage kopiert werden?"), this);
    text->setObjectName(QStringLiteral("LblText"));

    auto *column = new QVBoxLayout;
    column->addWidget(heading);
    column->addWidget(text);
    const struct
    {
        const char *name;
        QString caption;
        int result;
    } links[] = {{"BtnAllEntries", QStringLiteral("Alle Einträge"), AllEntries},
                 {"BtnSelectedEntries", QStringLiteral("Markierte Einträge"), SelectedEntries},
                 {"BtnAbort", QStringLiteral("Abbrechen"), Abort}};
    for (const auto &link : links) {
        auto *button = new QCommandLinkButton(link.caption, this);
        // Object names let the buttons be found with findChild().
        button->setObjectName(QLatin1String(link.name));
        // The result is copied into the lambda, which so does not refer to the links array that
        // ends with the constructor.
        const int result = link.result;
        connect(button, &QCommandLinkButton::clicked, this, [this, result] { done(result); });
        column->addWidget(button);
    }
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addLayout(column, 1);
    // SetFixedSize keeps the dialog at its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int DlgCopyFoldersToClipboard::choose()
{
    const int result = exec();
    // Esc and the window's close button reject the dialog.
    return result == QDialog::Rejected ? Cancelled : result;
}

} // namespace backup::ui
