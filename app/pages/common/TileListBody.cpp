/*
 * Keeps three pages in a stack and shows one at a time. The grid page gives its grid a header for
 * the upload lists and a footer spinner, so both scroll with the tiles. showList() alone picks the
 * page and sets the footer, from the three flags it is given.
 */
#include "TileListBody.h"

#include "PostButton.h"
#include "PostGridView.h"
#include "pages/common/WaitingBody.h"
#include "theme/Spinner.h"
#include "theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

TileListBody::TileListBody(QWidget *parent)
    : QStackedWidget(parent)
    , m_noData(new QLabel(this))
    , m_grid(new PostGridView(this))
    , m_delegate(new PostButton(m_grid))
    , m_uploads(new QVBoxLayout)
    , m_moreSpinner(new Spinner(this, 28)) {
    auto *spinnerPage = new WaitingBody(36, this);
    connect(spinnerPage, &WaitingBody::retryRequested, this, &TileListBody::retryRequested);
    m_noData->setAlignment(Qt::AlignCenter);
    m_noData->setObjectName(QStringLiteral("noData"));
    m_noData->setFont(Theme::darkThemeData().font(TextStyle::TitleMedium));

    auto *gridPage = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(10, 10, 10, 0);
    gridLayout->addWidget(m_grid);
    // The upload progress lists scroll with the tiles above them.
    auto *uploadsBox = new QWidget;
    uploadsBox->setObjectName(QStringLiteral("uploads"));
    uploadsBox->setLayout(m_uploads);
    m_uploads->setContentsMargins(0, 0, 0, 0);
    m_uploads->setSpacing(10);
    m_grid->setHeader(uploadsBox);
    m_moreSpinner->hide();
    m_grid->setFooter(m_moreSpinner);
    m_grid->setItemDelegate(m_delegate);

    // The enum values serve as stack indexes, so the pages go in by ascending value: an index past
    // the end would just append.
    insertWidget(SpinnerPage, spinnerPage);
    insertWidget(NoDataPage, m_noData);
    insertWidget(GridPage, gridPage);
}

void TileListBody::showList(bool empty, bool waiting, bool more) {
    // With tiles present, waiting has no effect: (false, true, false) still gives the grid.
    setCurrentIndex(empty ? (waiting ? SpinnerPage : NoDataPage) : GridPage);
    m_moreSpinner->setVisible(!empty && more);
}

bool TileListBody::moreSpinnerShown() const {
    return m_moreSpinner->isVisibleTo(this);
}
