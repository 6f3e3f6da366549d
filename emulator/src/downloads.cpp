// The addresses /shop/purchased/download hands out: a random token, looked up by its digest,
// good for one whole delivery of the raw file (ranges before that are served, so a browser can
// resume) and for 15 minutes at most. Neither the address nor the file's name ever becomes a path:
// the file is found by the raw file's uuid in the database.
#include "clock.h"
#include "crypto.h"
#include "database.h"
#include "fileanswer.h"
#include "htmlpage.h"
#include "mediafiles.h"
#include "modules.h"
#include "router.h"
#include "shopstore.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

void refuseDownload(httplib::Response &response, int status, const QString &title, const QString &text) {
    html::send(response, status,
               html::page(u"en"_s, title,
                          u"<h1>"_s + html::escape(title) + u"</h1><p>"_s + html::escape(text) + u"</p>"_s));
}

void serveDownload(EmulatorContext &context, const httplib::Request &request, httplib::Response &response) {
    const QString token = QString::fromStdString(request.matches[1]);
    std::int64_t linkId = 0;
    QString path;
    QString name;
    {
        auto lock = context.db.lock();
        auto row = context.db.prepare(
            "SELECT l.id, l.expires_at, l.used_at, r.uuid, r.file, r.local_link, "
            "EXISTS (SELECT 1 FROM purchases p WHERE p.user_id = l.user_id AND p.way_id = r.way_id) "
            "FROM download_links l JOIN raw_files r ON r.id = l.raw_file_id WHERE l.digest = ?1");
        row.with(crypto::sha256Hex(token.toUtf8()));
        if (!row.next()) {
            refuseDownload(response, 404, u"Download not found"_s,
                           u"This download address is not known. Ask the app for a new one."_s);
            return;
        }
        const QDateTime expires = QDateTime::fromString(row.text(1), Qt::ISODateWithMs);
        if (!row.isNull(2) || !expires.isValid() || context.clock.now() >= expires || row.integer(6) == 0) {
            refuseDownload(
                response, 410, u"Download address used up"_s,
                u"This download address has been used or has expired. Ask the app for a new one."_s);
            return;
        }
        linkId = row.integer(0);
        const auto raw = context.media.rawPath(row.text(3));
        if (!raw || !QFileInfo(*raw).isFile()) {
            refuseDownload(response, 404, u"File not found"_s, u"The file's content is not on the server."_s);
            return;
        }
        path = *raw;
        name = rawDownloadName(row.optionalText(4), row.optionalText(5), row.text(3));
    }
    response.set_header("Content-Disposition", "attachment; filename=\"" + name.toStdString() + '"');
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    Database &db = context.db;
    Clock &clock = context.clock;
    answerWithFile(request, response, path, MediaFiles::contentType(name), [&db, &clock, linkId] {
        try {
            auto lock = db.lock();
            db.prepare("UPDATE download_links SET used_at = ?2 WHERE id = ?1 AND used_at IS NULL")
                .with(linkId, clock.now().toString(Qt::ISODateWithMs))
                .run();
        } catch (const SqlError &) {
            // The answer is already on its way; the address then stays usable until it expires.
        }
    });
}

} // namespace

void registerDownloads(Router &router) {
    EmulatorContext &context = router.context();
    router.route("GET", "/download/([0-9a-f]{64})",
                 [&context](const httplib::Request &request, httplib::Response &response) {
                     serveDownload(context, request, response);
                 });
}
