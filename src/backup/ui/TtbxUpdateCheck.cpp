/*
 * Check runs a whole update check. First, download fetches the PAD file over http or https into
 * memory, with a size cap and a transfer timeout. PadFile::parse then yields the name, version,
 * release date and download address. toVersionNumber turns the local and published versions into
 * doubles for a numeric comparison. Every failure becomes one error text, shown only when
 * showMessages is set. A newer version is offered with a Yes/No question, and the address goes to
 * openExternal only if isDownloadAddress accepts it. download runs a local event loop that
 * excludes user input, so the call blocks until the reply finishes.
 */
#include "TtbxUpdateCheck.h"

#include "BusyCursor.h"
#include "LocaleFormat.h"
#include "MessageService.h"
#include "PadFile.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace backup::ui {

const QString TtbxUpdateCheck::LoadFailed = QStringLiteral("Die Versionsinformationen konnten nicht geladen werden.");
const QString TtbxUpdateCheck::LocalVersionUnknown = QStringLiteral("Lokale Version konnte nicht ermittelt werden.");
const QString TtbxUpdateCheck::PublishedVersionUnknown =
    QStringLiteral("Die aktuelle Version konnte nicht ermittelt werden.");

namespace {

QString loadFailed(const QString &reason)
{
    // The fixed sentence and the reason are joined by two "\r", the same separator the update
    // question uses between its paragraphs.
    return TtbxUpdateCheck::LoadFailed + QStringLiteral("\r\r") + reason;
}

void showText(platform::MessageService &messages, platform::MessageKind kind, const QString &heading,
              const QString &text, platform::MessageButtons buttons = platform::MessageButton::Ok)
{
    platform::MessageRequest request;
    request.heading = heading;
    request.text = text;
    request.kind = kind;
    request.buttons = buttons;
    messages.show(request);
}

} // namespace

bool TtbxUpdateCheck::toVersionNumber(const QString &text, double &value)
{
    // Leading blanks are allowed but trailing ones are not, since $ follows the number directly.
    // "6.3" and " 6.3" pass, and ".5" gives 0.5 and "1e2" gives 100. "6.3 " and "6.3.1" fail.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    // The C locale makes "." the decimal separator regardless of the user's locale; trimmed()
    // removes the leading blanks the pattern allowed.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

bool TtbxUpdateCheck::isDownloadAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString TtbxUpdateCheck::download(const QUrl &url, int timeoutMs, QByteArray &data)
{
    // The address is checked before any request is made, so nothing but http or https is ever
    // fetched.
    if (!isDownloadAddress(url.toString()))
        return loadFailed(QStringLiteral("Ungültige Adresse: %1").arg(url.toString()));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // A server that accepts the connection and then sends nothing must not hang the program.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);
    QString tooLarge;
    // The first time a size exceeds MaxFileBytes, the reason is kept and the reply is aborted; a
    // non-empty tooLarge prevents a second abort. A Content-Length of 2,000,000 is refused before
    // any body arrives. Without that header, the running total read in readyRead triggers the
    // refusal.
    const auto refuseWhenTooLarge = [&](qint64 size) {
        if (size > MaxFileBytes && tooLarge.isEmpty()) {
            tooLarge = QStringLiteral("Die Datei ist größer als 1 MiB.");
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseWhenTooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        if (!tooLarge.isEmpty())
            return;
        data.append(reply->readAll());
        refuseWhenTooLarge(data.size());
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so exec would never return;
    // the loop is skipped in that case.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up data that arrived after the last readyRead; after an abort the reply is closed and
    // nothing is read.
    if (tooLarge.isEmpty() && reply->isOpen())
        data.append(reply->readAll());
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // Checked first because the abort also sets OperationCanceledError, which would otherwise be
    // reported as a timeout. The cleared buffer keeps a partial file from reaching the caller.
    if (!tooLarge.isEmpty()) {
        data.clear();
        return loadFailed(tooLarge);
    }
    // The transfer timeout ends the reply as cancelled, so both codes give the same "not in time"
    // text.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return loadFailed(QStringLiteral("Der Server hat nicht rechtzeitig geantwortet."));
    if (error != QNetworkReply::NoError)
        return loadFailed(errorText);
    // An empty text means success; data then holds the whole file.
    return {};
}

void TtbxUpdateCheck::Check(const QUrl &padUrl, bool showMessages, const Services &services)
{
    const auto fail = [&](const QString &error) {
        if (showMessages)
            showText(services.messages, platform::MessageKind::Error, QString(), error);
    };
    QByteArray data;
    // The busy cursor covers only the download and is reset before any message box appears.
    shared::widgets::SetBusyCursor();
    const QString loadError = download(padUrl, services.timeoutMs, data);
    shared::widgets::SetDefaultCursor();
    // fail returns void, so `return fail(...)` shows the error when asked and then ends the check.
    if (!loadError.isEmpty())
        return fail(loadError);
    shared::PadFile::Info info;
    if (const QString error = shared::PadFile::parse(data, info); !error.isEmpty())
        return fail(error);
    double local = 0;
    double published = 0;
    // The local version is checked only after a successful download and parse, so a bad local
    // version is reported only when the server was reached.
    if (!toVersionNumber(services.localVersion, local))
        return fail(LocalVersionUnknown);
    if (!toVersionNumber(info.version, published))
        return fail(PublishedVersionUnknown);

    // Only a strictly higher published number is offered. Local 6.2 against published 6.3 asks the
    // question, while 6.3 against 6.3 falls through to "Keine neue Programmversion".
    if (local < published) {
        platform::MessageRequest request;
        request.heading = QStringLiteral("Neue Programmversion verfügbar");
        request.text = QStringLiteral("Sie verwenden derzeit %1 %2.\rEs ist eine neue Version %3 vom %4 erhältlich."
                                      "\r\rMöchten Sie die neue Version herunterladen?")
                           .arg(info.programName, services.localVersion, info.version,
                                shared::LocaleFormat::user().formatShortDate(info.releaseDate));
        request.kind = platform::MessageKind::Confirmation;
        request.buttons = platform::MessageButton::Yes | platform::MessageButton::No;
        // Any answer other than Yes, including closing the box, ends the check silently.
        if (services.messages.show(request) != platform::MessageButton::Yes)
            return;
        // The address comes from the network: only a web address goes to the browser.
        if (isDownloadAddress(info.downloadUrl))
            services.openExternal(info.downloadUrl);
        else
            showText(services.messages, platform::MessageKind::Error, QString(),
                     QStringLiteral("Die Download-Adresse \"%1\" ist keine Web-Adresse.").arg(info.downloadUrl));
        return;
    }
    // The "up to date" box appears only when messages were requested.
    if (showMessages)
        showText(services.messages, platform::MessageKind::Information,
                 QStringLiteral("Keine neue Programmversion verfügbar"),
                 QStringLiteral("Sie verwenden bereits die aktuelle Programmversion."));
}

} // namespace backup::ui
