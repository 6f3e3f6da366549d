#pragma once
// A static page's text: the server's HTML rendered as a document (headings, lists,
// tables, links; selectable), followed by the page's date line. The page is text and
// nothing more: it fetches no image, style sheet or anything else (not from the
// network, not from local files), runs nothing, and its links are only reported
// (the screen decides what happens to them). The text column is at most kMaxWidth
// wide, centred, and the whole width scrolls.

#include <QTextBrowser>

class PageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1000;
    static constexpr int kTextMargin = 16; // around the text, inside the column
    // Past this many characters of HTML the page is cut (at a tag) so that laying it
    // out never holds the window for seconds (setHtml of a few megabytes does). Real
    // pages are a few kilobytes.
    static constexpr qsizetype kMaxHtmlLength = 1'000'000;

    explicit PageBrowser(QWidget *parent = nullptr);

    // Replaces the document. The date line and the note (when the page is cut, if not
    // empty) are added as plain text.
    void showPage(const QString &html, const QString &dateLine, const QString &cutNote);
    bool wasCut() const { return m_cut; }
    QString dateLine() const { return m_dateLine; }
    // Writes the date line again (the reader's language changed); the rest and the scroll
    // position stay.
    void setDateLine(const QString &dateLine);
    // Resources the page asked for and did not get, for tests and the console.
    int refusedResources() const;

    // The HTML that is laid out: all of it, or its beginning up to the last tag that
    // starts within the limit.
    static QString cutHtml(const QString &html, qsizetype limit, bool *cut = nullptr);
    // Drops <link> tags: nothing they point to is loaded, and Qt's reader takes an
    // unclosed one (the usual HTML form) as a hidden element that swallows the rest of
    // the page.
    static QString withoutLinkTags(QString html);
    // Qt's layout of nested tables doubles in time with each level (16 levels, a few hundred
    // bytes, hold it for seconds), a column span is laid out column by column, and the two
    // multiply (7 levels of wide cells in 1 KB: 17 s in the fuzz target, 2.4 s at 3 levels).
    // Past these depths the nesting tags are dropped (their text stays), spans are cut to
    // kMaxSpan, and a row's column spans together to kMaxRowColumns: a cell past that spans
    // one column.
    static constexpr int kMaxTableDepth = 3;
    static constexpr int kMaxBlockDepth = 32; // lists, quotes, divisions and tables together
    static constexpr int kMaxSpan = 20;
    static constexpr int kMaxRowColumns = 64;
    static QString boundedHtml(const QString &html);

signals:
    // A link was clicked or activated with the keyboard (never followed here).
    void linkActivated(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void appendLine(const QString &text, const QColor &color);
    void centreColumn();

    QString m_dateLine;
    bool m_cut = false;
};
