/*
 * Builds the preview dialog from one BackupPreview. The file list goes into a PreviewTableModel
 * behind a QSortFilterProxyModel, which both sorts the table by the model's SortRole and filters
 * it on the reason column. The reason combo box drives that filter through CbxReasonChange. New
 * folders and errors fill two lists whose tab titles carry their counts, and showSummary writes
 * the totals. Start accepts the dialog and Close rejects it; Start is enabled only when the return
 * code is Ok or Errors and a destination is set.
 */
#include "TFrmPreview.h"

#include "ui_TFrmPreview.h"

#include "PreviewTableModel.h"
#include "RunFormat.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace backup::ui {

namespace {

// One constant serves as both the first combo entry and the text CbxReasonChange compares against,
// so the two can never drift apart.
const QString AllReasons = QStringLiteral("Alle Gründe");

QString kiloBytes(qint64 bytes)
{
    // Integer division truncates, so 1023 bytes show as "0 KB" and 1536 bytes as "1 KB".
    return run::FormatThousands(bytes / 1024) + QStringLiteral(" KB");
}

} // namespace

TFrmPreview::TFrmPreview(const run::BackupPreview &preview, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFrmPreview>())
    , m_model(new PreviewTableModel(preview.files, this))
    , m_sorted(new QSortFilterProxyModel(this))
{
    ui->setupUi(this);
    m_sorted->setSourceModel(m_model);
    // Sorting uses the model's SortRole instead of the displayed text.
    m_sorted->setSortRole(PreviewTableModel::SortRole);
    // Only the reason column is matched, so a file name that contains a reason text does not pass
    // the filter.
    m_sorted->setFilterKeyColumn(PreviewTableModel::ColumnReason);
    ui->TblFiles->setModel(m_sorted);
    ui->TblFiles->setSortingEnabled(true);
    ui->TblFiles->sortByColumn(-1, Qt::AscendingOrder); // the order of the run until a header is clicked
    ui->TblFiles->horizontalHeader()->setSectionResizeMode(PreviewTableModel::ColumnReason,
                                                          QHeaderView::ResizeToContents);
    ui->TblFiles->horizontalHeader()->setSectionResizeMode(PreviewTableModel::ColumnSize,
                                                          QHeaderView::ResizeToContents);
    // Reason and size fit their content, and the last column takes the remaining width.
    ui->TblFiles->horizontalHeader()->setStretchLastSection(true);
    // One line of text per row, as in the program's other lists.
    ui->TblFiles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);

    ui->CbxReason->addItem(AllReasons);
    // CbxReasonChange matches these texts exactly against the reason column, so that column must
    // show the same strings reasonText returns.
    for (run::PreviewReason reason : {run::PreviewReason::New, run::PreviewReason::SourceNewer, run::PreviewReason::HourOffset})
        ui->CbxReason->addItem(run::BackupPreview::reasonText(reason));
    // Connected after the entries are added, so the index change caused by the first addItem does
    // not trigger a filter during setup.
    connect(ui->CbxReason, &QComboBox::currentIndexChanged, this, [this] { CbxReasonChange(); });

    ui->LstFolders->addItems(preview.newFolders);
    ui->LstErrors->addItems(preview.errors);
    ui->TabPages->setTabText(ui->TabPages->indexOf(ui->TabFolders),
                             QStringLiteral("Neue Ordner (%1)").arg(run::FormatThousands(preview.newFolders.size())));
    ui->TabPages->setTabText(ui->TabPages->indexOf(ui->TabErrors),
                             QStringLiteral("Fehler (%1)").arg(run::FormatThousands(preview.errors.size())));
    showSummary(preview);

    // A run that could not start is not offered.
    const bool startable = preview.returnCode == run::RunReturnCode::Ok || preview.returnCode == run::RunReturnCode::Errors;
    // Both conditions must hold: a startable return code and a non-empty destination.
    ui->BtnStart->setEnabled(startable && !preview.destination.isEmpty());
    connect(ui->BtnStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::CbxReasonChange()
{
    const QString reason = ui->CbxReason->currentText();
    // An empty QRegularExpression lets every row through. Otherwise the reason text is escaped and
    // anchored with ^...$. This means characters such as "(" or "+" are taken literally, and a
    // reason that is a prefix of another reason does not match both.
    m_sorted->setFilterRegularExpression(reason == AllReasons
                                             ? QRegularExpression()
                                             : QRegularExpression(QLatin1Char('^')
                                                                  + QRegularExpression::escape(reason)
                                                                  + QLatin1Char('$')));
}

void TFrmPreview::showSummary(const run::BackupPreview &preview)
{
    ui->LblDestination->setText(preview.destination.isEmpty() ? QStringLiteral("–") : preview.destination);
    ui->LblFileNew->setText(QStringLiteral("%1 Dateien, %2").arg(run::FormatThousands(preview.countNew),
                                                                 kiloBytes(preview.sizeNew)));
    ui->LblFileUpdated->setText(QStringLiteral("%1 Dateien, %2").arg(run::FormatThousands(preview.countUpdated),
                                                                     kiloBytes(preview.sizeUpdated)));
    // The bytes are summed before dividing. So 1536 new plus 1536 updated bytes show as 1 KB and 1
    // KB, but the total shows 3 KB.
    ui->LblFileAll->setText(QStringLiteral("%1 Dateien, %2")
                                .arg(run::FormatThousands(preview.countNew + preview.countUpdated),
                                     kiloBytes(preview.sizeNew + preview.sizeUpdated)));
    // Files with an hour offset are listed on their own and are not added to the totals above.
    ui->LblHourOffset->setText(QStringLiteral("%1 Dateien (nicht gezählt)").arg(run::FormatThousands(preview.countHourOffset)));
    // When deletesDestination is false, "nein" is shown whatever the deleted counts hold.
    ui->LblDeletion->setText(preview.deletesDestination
                                 ? QStringLiteral("%1 Einträge, %2").arg(run::FormatThousands(preview.deleted.entries),
                                                                        kiloBytes(preview.deleted.bytes))
                                 : QStringLiteral("nein"));
}

} // namespace backup::ui
