#include "PageBrowser.h"

#include "common/Log.h"
#include "theme/Theme.h"

#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

namespace {

// The document asks its resource provider and then loadResource; the default
// loadResource reads local files and data: addresses whatever the view answers, so
// the refusal has to sit in the document itself.
class PageDocument : public QTextDocument {
public:
    explicit PageDocument(QObject *parent)
        : QTextDocument(parent) {
        setResourceProvider([](const QUrl &) { return QVariant(); });
    }
    int refused = 0;

protected:
    QVariant loadResource(int type, const QUrl &name) override {
        ++refused;
        qCDebug(lcPages, "resource refused (type %d): %s", type, qUtf8Printable(name.toString().left(200)));
        return {};
    }
};

} // namespace

PageBrowser::PageBrowser(QWidget *parent)
    : QTextBrowser(parent) {
    setObjectName(QStringLiteral("pageText"));
    setDocument(new PageDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    // Selectable with the mouse, links reachable by Tab; no keyboard selection, which would
    // show a text caret in a page nobody can type into (the arrows scroll instead).
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const ThemeData &t = Theme::darkThemeData();
    QPalette p = palette();
    p.setColor(QPalette::Link, t.pageLink);
    p.setColor(QPalette::LinkVisited, t.pageLinkVisited);
    setPalette(p);
    QFont f = t.font(TextStyle::BodyLarge);
    document()->setDefaultFont(f);
    document()->setDocumentMargin(kTextMargin);
    // Tables drawn with the page's border attribute get a visible rule on the dark ground.
    document()->setDefaultStyleSheet(
        QStringLiteral("th { text-align: left; } a { text-decoration: underline; }"));
    connect(this, &QTextBrowser::anchorClicked, this, &PageBrowser::linkActivated);
    // Where a link goes is shown before it is clicked.
    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this,
            [this](const QUrl &url) { viewport()->setToolTip(url.isEmpty() ? QString() : url.toString()); });
}

QString PageBrowser::cutHtml(const QString &html, qsizetype limit, bool *cut) {
    if (cut)
        *cut = html.size() > limit;
    if (html.size() <= limit)
        return html;
    const qsizetype tag = html.lastIndexOf(u'<', limit);
    return html.left(tag > 0 ? tag : limit);
}

QString PageBrowser::withoutLinkTags(QString html) {
    static const QRegularExpression linkTag(QStringLiteral("<link\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Until none is left: removing one can join the text around it into another
    // ("<li<link>nk ...>").
    qsizetype size = 0;
    do {
        size = html.size();
        html.remove(linkTag);
    } while (html.size() != size);
    return html;
}

namespace {
namespace LORVANS_UNITY_ID {

bool isBlock(QStringView name) {
    for (const char16_t *block : {u"table", u"ul", u"ol", u"dl", u"blockquote", u"div"}) {
        if (name.compare(block, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isTablePart(QStringView name) {
    for (const char16_t *part : {u"tr", u"td", u"th", u"thead", u"tbody", u"tfoot", u"caption"}) {
        if (name.compare(part, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// colspan and rowspan of a cell's attributes, cut to the bounds: a column span also to the
// columns its row has left (*rowColumns counts those taken, one for a cell without a span).
QString boundedSpans(const QString &attributes, int *rowColumns) {
    static const QRegularExpression span(QStringLiteral("\\b((col|row)span\\s*=\\s*[\"']?\\s*)([0-9]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    int columns = 1;
    for (QRegularExpressionMatchIterator it = span.globalMatch(attributes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(attributes).mid(from, m.capturedStart(3) - from);
        const QStringView digits = m.capturedView(3);
        int value =
            digits.size() > 9 ? PageBrowser::kMaxSpan : std::min(digits.toInt(), PageBrowser::kMaxSpan);
        if (m.capturedView(2).compare(u"col", Qt::CaseInsensitive) == 0) {
            value = std::min(value, std::max(1, PageBrowser::kMaxRowColumns - *rowColumns));
            columns = std::max(1, value);
        }
        out += QString::number(value);
        from = m.capturedEnd(3);
    }
    *rowColumns += columns;
    return from == 0 ? attributes : out + QStringView(attributes).mid(from);
}

} // namespace LORVANS_UNITY_ID
} // namespace

QString PageBrowser::boundedHtml(const QString &html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"));
    QString out;
    out.reserve(html.size());
    qsizetype from = 0;
    int tables = 0;
    int blocks = 0;
    // Dropped opening tags whose closing tags are still to come, per kind.
    int droppedTables = 0;
    int droppedBlocks = 0;
    int rowColumns = 0; // the columns the cells of the current row take
    for (QRegularExpressionMatchIterator it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringView name = m.capturedView(2);
        const bool closing = !m.capturedView(1).isEmpty();
        const bool table = name.compare(u"table", Qt::CaseInsensitive) == 0;
        const bool cell = LORVANS_UNITY_ID::isTablePart(name);
        if (!table && !cell && !LORVANS_UNITY_ID::isBlock(name))
            continue;
        out += QStringView(html).mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        if (cell) {
            // The rows and cells of a dropped table go with it: Qt makes a table of its own
            // for a cell outside one.
            if (droppedTables == 0) {
                const bool spans = !closing && (name.compare(u"td", Qt::CaseInsensitive) == 0 ||
                                                name.compare(u"th", Qt::CaseInsensitive) == 0);
                if (!closing && name.compare(u"tr", Qt::CaseInsensitive) == 0)
                    rowColumns = 0;
                out += u'<' + m.captured(1) + name +
                       (spans ? LORVANS_UNITY_ID::boundedSpans(m.captured(3), &rowColumns) : m.captured(3)) +
                       u'>';
            }
            continue;
        }
        int &dropped = table ? droppedTables : droppedBlocks;
        if (closing) {
            // An unclosed tag counts as still open: the depth is never under-counted.
            if (dropped > 0) {
                --dropped;
                continue;
            }
            blocks = std::max(0, blocks - 1);
            if (table)
                tables = std::max(0, tables - 1);
        } else if (blocks >= kMaxBlockDepth || (table && tables >= kMaxTableDepth)) {
            ++dropped;
            continue;
        } else {
            ++blocks;
            if (table)
                ++tables;
        }
        out += m.capturedView();
    }
    if (from == 0)
        return html;
    out += QStringView(html).mid(from);
    return out;
}

void PageBrowser::showPage(const QString &html, const QString &dateLine, const QString &cutNote) {
    m_dateLine = dateLine;
    const QString shown = cutHtml(html, kMaxHtmlLength, &m_cut);
    if (m_cut)
        qCInfo(lcPages, "page of %lld characters cut to %lld", qlonglong(html.size()),
               qlonglong(shown.size()));
    setHtml(boundedHtml(withoutLinkTags(shown)));
    const ThemeData &t = Theme::darkThemeData();
    if (m_cut && !cutNote.isEmpty())
        appendLine(cutNote, t.secondary);
    appendLine(dateLine, t.hint);
    centreColumn();
    verticalScrollBar()->setValue(0);
}

void PageBrowser::setDateLine(const QString &dateLine) {
    if (dateLine == m_dateLine)
        return;
    m_dateLine = dateLine;
    // The date line is the document's last block.
    QTextCursor cursor(document()->lastBlock());
    const QTextCharFormat chars = cursor.charFormat();
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(dateLine, chars);
}

void PageBrowser::appendLine(const QString &text, const QColor &color) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block;
    block.setTopMargin(16);
    QTextCharFormat chars;
    chars.setFont(Theme::darkThemeData().font(TextStyle::BodyMedium));
    chars.setForeground(color);
    cursor.insertBlock(block, chars);
    cursor.insertText(text, chars); // plain text, never read as markup
}

int PageBrowser::refusedResources() const {
    const auto *doc = dynamic_cast<const PageDocument *>(document());
    return doc ? doc->refused : 0;
}

QVariant PageBrowser::loadResource(int, const QUrl &) {
    return {};
}

void PageBrowser::resizeEvent(QResizeEvent *event) {
    QTextBrowser::resizeEvent(event);
    centreColumn();
}

void PageBrowser::centreColumn() {
    // Margins of the document's root frame rather than of the viewport: the view then
    // lays the text out again at every width on its own, and the wheel scrolls anywhere.
    const int side = std::max(0, (viewport()->width() - kMaxWidth) / 2) + kTextMargin;
    QTextFrame *root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    if (format.leftMargin() == side && format.rightMargin() == side)
        return;
    format.setLeftMargin(side);
    format.setRightMargin(side);
    root->setFrameFormat(format);
}
