// Build tool: makes the PDF manual of a program from its German help pages (index first, then the pages it links).
//
//   HelpManual <help folder> <program> <title> <version> <output.pdf>
//
// The help folder holds <program>/index.html, its pages and bilder/. Qt lays
// out the pages' HTML and writes the PDF, so no tool beyond Qt is needed.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

// Widest picture on an A4 page with these margins, in the document's pixels.
constexpr int MaxPictureWidth = 620;

QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The pages the index links to, in its order, each once.
QStringList linkedPages(const QString &index)
{
    QStringList pages;
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:/]+\\.html)\""));
    for (const QRegularExpressionMatch &match : link.globalMatch(index)) {
        const QString page = match.captured(1);
        if (page != QStringLiteral("index.html") && !pages.contains(page))
            pages.append(page);
    }
    return pages;
}

// The body of a page without its navigation line; pictures get a size that
// fits the page (Qt draws them at their own size otherwise) and that the
// layout knows before they are loaded.
QString bodyOf(const QString &page, const QString &pageFolder)
{
    static const QRegularExpression body(QStringLiteral("<body>(.*)</body>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nav(QStringLiteral("<nav>.*?</nav>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression picture(QStringLiteral("<img src=\"([^\"]+)\"[^>]*>"));
    QString text = body.match(page).captured(1);
    text.remove(nav);
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : picture.globalMatch(text)) {
        const QString file = QFileInfo(pageFolder + QLatin1Char('/') + match.captured(1)).absoluteFilePath();
        const QSize size = QImageReader(file).size();
        const int width = qMin(size.width(), MaxPictureWidth);
        const int height = size.isEmpty() ? 0 : size.height() * width / size.width();
        result += text.mid(last, match.capturedStart() - last);
        // A paragraph of its own: Qt would set a picture between paragraphs into a line of text.
        result += QStringLiteral("<p><img width=\"%1\" height=\"%2\" src=\"%3\"></p>")
                      .arg(width)
                      .arg(height)
                      .arg(QUrl::fromLocalFile(file).toString());
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

// Lays the document out in pages of the writer's text area (at 96 pixels per
// inch, as the pictures' widths are given) and draws them one by one with the
// page number below.
bool printPages(QTextDocument &document, QPdfWriter &pdf)
{
    const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
    const qreal scale = pdf.resolution() / 96.0;
    const QSizeF page(area.width() / scale, area.height() / scale - 30);
    document.setPageSize(page);
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    for (int number = 0; number < document.pageCount(); ++number) {
        if (number > 0)
            pdf.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -number * page.height());
        document.drawContents(&painter, QRectF(QPointF(0, number * page.height()), page));
        painter.restore();
        painter.save();
        painter.scale(scale, scale);
        painter.drawText(QRectF(0, page.height(), page.width(), 30), Qt::AlignRight | Qt::AlignBottom,
                         QString::number(number + 1));
        painter.restore();
    }
    return painter.end();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "Aufruf: HelpManual <Hilfeordner> <Programm> <Titel> <Version> <Ausgabe.pdf>\n");
        return 2;
    }
    const QString folder = args.at(1) + QLatin1Char('/') + args.at(2);
    const QString index = readPage(folder + QStringLiteral("/index.html"));
    if (index.isEmpty()) {
        std::fprintf(stderr, "HelpManual: %s/index.html fehlt\n", qPrintable(folder));
        return 1;
    }

    QString html = QStringLiteral("<html><body><h1 style=\"font-size:xx-large\">%1</h1><p>Handbuch, Version %2</p>")
                       .arg(args.at(3).toHtmlEscaped(), args.at(4).toHtmlEscaped());
    html += bodyOf(index, folder);
    for (const QString &name : linkedPages(index)) {
        const QString page = readPage(folder + QLatin1Char('/') + name);
        if (page.isEmpty()) {
            std::fprintf(stderr, "HelpManual: %s fehlt\n", qPrintable(name));
            return 1;
        }
        // Each page starts on a new sheet.
        html += QStringLiteral("<div style=\"page-break-before:always\">") + bodyOf(page, folder)
                + QStringLiteral("</div>");
    }
    html += QStringLiteral("</body></html>");

    QPdfWriter pdf(args.at(5));
    pdf.setTitle(args.at(3) + QStringLiteral(" – Handbuch"));
    pdf.setCreator(args.at(3));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                  QPageLayout::Millimeter));
    QTextDocument document;
    document.setDefaultStyleSheet(QStringLiteral("h1 { color: #2d7d2d; } code { font-family: monospace; }"));
    document.setHtml(html);
    if (!printPages(document, pdf))
        return 1;
    return QFileInfo(args.at(5)).size() > 0 ? 0 : 1;
}
