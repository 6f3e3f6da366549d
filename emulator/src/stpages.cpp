// The static pages endpoint.
#include "modules.h"
#include "router.h"
#include "staticpages.h"

using namespace Qt::StringLiterals;

namespace {

// A page is looked up by number; the language is not chosen here, and the reply's lang field tells
// the client what the page holds.
Reply staticPage(ApiCall &call) {
    bool ok = false;
    const int id = call.query("id").toInt(&ok);
    // An id that is no integer, such as "abc", ends here with 400; a number that names no page
    // goes on to find and gets 404.
    if (!ok)
        return Reply::failure(400, u"data_not_correct"_s, u"id must be a page number"_s);
    const staticpages::Page *page = staticpages::find(id);
    if (!page)
        return Reply::failure(404, u"not_found"_s, u"no page with this id"_s);
    // Title and text are decoded as UTF-8 because some pages are Russian; the other three texts
    // are plain ASCII, for which Latin-1 is enough.
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"ok"_s},
                      {u"data"_s, QJsonObject{{u"id"_s, page->id},
                                              {u"title"_s, QString::fromUtf8(page->title)},
                                              {u"text"_s, QString::fromUtf8(page->html)},
                                              {u"dt"_s, QString::fromLatin1(page->dt)},
                                              {u"type"_s, QString::fromLatin1(page->type)},
                                              {u"lang"_s, QString::fromLatin1(page->lang)}}}});
}

} // namespace

void registerStaticPages(Router &router) {
    router.api("GET", "/stpage/get", Access::Optional, staticPage);
}
