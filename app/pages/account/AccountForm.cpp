/*
 * Builds the scrolling frame the account forms put their rows in. The fixed-width column sits
 * between two stretches on a page inside a scroll area, and the credit line lies below that area,
 * so it stays put while the form scrolls. The constructor ends with rebuild(), which fills in the
 * texts.
 */
#include "AccountForm.h"

#include "generated/S.h"
#include "pages/common/DownloadLinks.h"
#include "pages/common/Labels.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

AccountForm::AccountForm(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout)
    , m_credit(::creditLine()) {
    auto *columnBox = m_columnBox = new QWidget;
    columnBox->setObjectName(QStringLiteral("formColumn"));
    columnBox->setFixedWidth(kColumnWidth);
    columnBox->setLayout(m_column);
    m_column->setContentsMargins(0, 16, 0, 16);
    m_column->setSpacing(14);

    auto *page = new QWidget;
    auto *pageLayout = m_pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(8, 0, 8, 0);
    pageLayout->addStretch();
    pageLayout->addWidget(columnBox, 0, Qt::AlignVCenter);
    pageLayout->addStretch();

    auto *scroll = new QScrollArea;
    // The controls inside take the keyboard, and scroll into view as they do.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow to the viewport's height; without it the column's vertical alignment
    // would have no spare room to act in.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the page's background filling on.
    page->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_credit);
    rebuild();
}

void AccountForm::setAlignment(Qt::Alignment vertical) {
    m_pageLayout->setAlignment(m_columnBox, vertical);
}

void AccountForm::rebuild() {
    m_credit->setText(S::of(this).created());
    // The search goes through all descendants, so links that a form added to the column are found
    // too.
    for (DownloadLinks *links : findChildren<DownloadLinks *>())
        links->rebuild();
}
