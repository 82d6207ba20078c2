#include "ReportPage.h"
#include "ui_ReportPage.h"

#include "BackupReport.h"

#include <QPlainTextEdit>
#include <QSplitter>

namespace backup::ui {

namespace {

// The height a text box needs to show `lines` lines without scrolling.
int heightForLines(const QPlainTextEdit &edit, int lines)
{
    // The text box counts a line as shown only with one pixel to spare below the margins.
    const int margin = qCeil(edit.document()->documentMargin());
    const int lineHeight = qMax(edit.fontMetrics().lineSpacing(), edit.fontMetrics().height());
    return lines * lineHeight + 2 * (edit.frameWidth() + margin) + 2;
}

} // namespace

ReportPage::ReportPage(QWidget *parent) : QWidget(parent), ui(new Ui::ReportPage)
{
    ui->setupUi(this);
    // Failures stand out in red, heading and lines alike.
    QPalette red = ui->EdtFilesError->palette();
    red.setColor(QPalette::Text, Qt::red);
    ui->EdtFilesError->setPalette(red);
    QPalette redLabel = ui->LblHeadingErrors->palette();
    redLabel.setColor(QPalette::WindowText, Qt::red);
    ui->LblHeadingErrors->setPalette(redLabel);
    // The copied files are what the user looks at: their list takes every
    // height the error box does not need for its lines.
    ui->SplReport->setStretchFactor(0, 0);
    ui->SplReport->setStretchFactor(1, 1);
    for (QPlainTextEdit *edit : {ui->EdtFilesError, ui->EdtFilesOK})
        edit->setMinimumHeight(heightForLines(*edit, 2));
    connect(ui->SplReport, &QSplitter::splitterMoved, this,
            [this] { m_chosenFilesOkHeight = ui->SplReport->sizes().value(1); });
}

ReportPage::~ReportPage() = default;

void ReportPage::showReport(const run::BackupReport &r)
{
    ui->LblFileNew->setText(r.LblFileNew);
    ui->LblSizeNew->setText(r.LblSizeNew);
    ui->LblFileUpdated->setText(r.LblFileUpdated);
    ui->LblSizeUpdated->setText(r.LblSizeUpdated);
    ui->LblFileAll->setText(r.LblFileAll);
    ui->LblSizeAll->setText(r.LblSizeAll);
    ui->LblFileFail->setText(r.LblFileFail);
    ui->LblDauer->setText(r.LblDauer);
    ui->LblSpeed->setText(r.LblSpeed);
    ui->EdtFilesError->setPlainText(r.EdtFilesError.join(QLatin1Char('\n')));
    ui->EdtFilesOK->setPlainText(r.EdtFilesOK.join(QLatin1Char('\n')));
    if (isVisible())
        placeSplitter();
}

void ReportPage::bindActions(QAction *saveBericht, QAction *copyBericht)
{
    for (QToolButton *button : {ui->BtnSaveBericht, ui->BtnCopyBericht})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui->BtnSaveBericht->setDefaultAction(saveBericht);
    ui->BtnCopyBericht->setDefaultAction(copyBericht);
}

int ReportPage::filesOkHeight() const
{
    return m_chosenFilesOkHeight;
}

void ReportPage::setFilesOkHeight(int height)
{
    m_chosenFilesOkHeight = qMax(0, height);
    if (isVisible())
        placeSplitter();
}

int ReportPage::errorPaneHeight() const
{
    const int lines = qMax(1, ui->EdtFilesError->document()->blockCount());
    return ui->LblHeadingErrors->sizeHint().height() + ui->LayoutFilesError->spacing()
           + heightForLines(*ui->EdtFilesError, lines);
}

void ReportPage::placeSplitter()
{
    const QList<int> sizes = ui->SplReport->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0)
        return;
    // The error box gets what its lines need, at most a third; the splitter
    // keeps both panes at least at their minimum.
    const int errors = m_chosenFilesOkHeight > 0 ? total - m_chosenFilesOkHeight : qMin(errorPaneHeight(), total / 3);
    ui->SplReport->setSizes({errors, total - errors});
}

void ReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The splitter has its real size only now.
    placeSplitter();
}

} // namespace backup::ui
