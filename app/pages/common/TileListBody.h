#pragma once
// The body of a paged tile list (the feed, a search): a spinner while the first page is on
// its way, "No data" when there is nothing, or the grid of tiles with the upload progress
// lists above the tiles and a small spinner below them while a further page loads. A first
// page slow to come offers "Retry" (retryRequested) and "Back".

#include <QStackedWidget>

class PostButton;
class PostGridView;
class QLabel;
class QVBoxLayout;
class Spinner;

class TileListBody : public QStackedWidget {
    Q_OBJECT
public:
    enum Page { SpinnerPage, NoDataPage, GridPage };

    explicit TileListBody(QWidget *parent = nullptr);

    PostGridView *grid() const { return m_grid; }
    PostButton *delegate() const { return m_delegate; }
    QLabel *noData() const { return m_noData; }
    Spinner *moreSpinner() const { return m_moreSpinner; }
    // Where upload progress lists go; empty (and taking no room) until uploads run.
    QVBoxLayout *uploads() const { return m_uploads; }

    // The grid when there are tiles, with the small spinner below them while more are
    // coming; with none, the spinner while the list waits for a page, else "No data".
    void showList(bool empty, bool waiting, bool more);
    bool moreSpinnerShown() const;

signals:
    // The first page is slow to come and the user asks for it again.
    void retryRequested();

private:
    QLabel *m_noData;
    PostGridView *m_grid;
    PostButton *m_delegate;
    QVBoxLayout *m_uploads;
    Spinner *m_moreSpinner;
};
