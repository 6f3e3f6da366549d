/*
 * Puts a search box and its results panel over a map and works as a view of a PlaceSearch, which
 * holds the text, the places and whether the panel shows. Typing goes to the search through the
 * box's callback; its changed signal leads to refresh(), which fills the list, picks one of four
 * panel pages and has place() fit the widget to its parent. Nothing here watches the parent's
 * size, so whoever resizes the map has to call place() itself.
 */
#include "PlaceSearchBar.h"

#include "controls/SimpleButton.h"
#include "controls/SimpleInputFieldContainer.h"
#include "generated/S.h"
#include "pages/common/WidgetRowList.h"
#include "pages/map/PlaceSearch.h"
#include "theme/IconLabel.h"
#include "theme/Icons.h"
#include "theme/Spinner.h"
#include "theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// These values are the page indexes in m_pages, so the constructor has to insert the pages in this
// order, from 0 up.
enum PanelPage { ResultsPage, IdlePage, SpinnerPage, MessagePage };

} // namespace

PlaceSearchBar::PlaceSearchBar(PlaceSearch *search, const QString &label, QWidget *trailing, bool greenBox,
                               QWidget *parent)
    : QWidget(parent)
    , m_search(search)
    , m_trailing(trailing)
    , m_greenBox(greenBox)
    , m_row(new QWidget(this))
    , m_panel(new QWidget(this))
    , m_resultTexts(new QStringListModel(this))
    , m_results(new WidgetRowList([this](const QModelIndex &index) { return makeResult(index); },
                                  kItemHeight - 10, 0))
    , m_idle(new IconLabel(QStringLiteral("travel_explore"), Theme::darkThemeData().onSurface, 40))
    , m_message(new QLabel)
    , m_spinner(new Spinner(nullptr, 36)) {
    setObjectName(QStringLiteral("placeSearch"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Made here and not in the initialiser list: m_box is declared before m_row, so there it would
    // get a parent not yet set.
    m_box = new SimpleInputFieldContainer(
        [this](const QString &text) {
            // Caret and focus are read at the moment of the change; the search hands the caret
            // back through restoreFocus.
            m_search->setText(text, m_box->lineEdit()->cursorPosition(), m_box->lineEdit()->hasFocus());
        },
        label, QStringLiteral("search"), nullptr, [this] { m_search->setViewSearchList(true); }, m_row);
    m_box->setObjectName(QStringLiteral("placeSearchBox"));
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(greenBox ? 12 : 0, greenBox ? 7 : 0, greenBox ? 12 : 0, greenBox ? 7 : 0);
    row->setSpacing(10);
    row->addWidget(m_box, 1);
    if (trailing) {
        trailing->setParent(m_row);
        row->addWidget(trailing);
    }

    m_panel->setObjectName(QStringLiteral("placeResults"));
    m_results->setObjectName(QStringLiteral("placeResultList"));
    m_results->setMargins(QMargins(10, 10, 10, 10));
    m_results->setModel(m_resultTexts);
    const ThemeData &t = Theme::darkThemeData();
    m_idle->setAlignment(Qt::AlignCenter);
    m_message->setObjectName(QStringLiteral("placeMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // A problem text is shown letter by letter; by default QLabel would render anything that looks
    // like HTML.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(t.font(TextStyle::BodyMedium));
    m_message->setProperty("styleRole", QStringLiteral("mapText"));
    auto *spinnerBox = new QWidget;
    auto *spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_pages = new QStackedLayout(m_panel);
    m_pages->insertWidget(ResultsPage, m_results);
    m_pages->insertWidget(IdlePage, m_idle);
    m_pages->insertWidget(SpinnerPage, spinnerBox);
    m_pages->insertWidget(MessagePage, m_message);

    connect(m_search, &PlaceSearch::changed, this, &PlaceSearchBar::refresh);
    // Focus first, then the caret. QLineEdit selects its whole text on focus by Tab, but not for
    // OtherFocusReason, so the next key does not overwrite what was typed.
    connect(m_search, &PlaceSearch::restoreFocus, this, [this](int caret) {
        m_box->lineEdit()->setFocus(Qt::OtherFocusReason);
        m_box->lineEdit()->setCursorPosition(caret);
    });
    refresh();
}

QLineEdit *PlaceSearchBar::lineEdit() const {
    return m_box->lineEdit();
}

void PlaceSearchBar::setLabel(const QString &label) {
    m_box->setLabel(label);
}

QList<QWidget *> PlaceSearchBar::resultButtons() const {
    return m_results->rowWidgets();
}

// The button remembers its row, not its place. That works because refresh() builds the texts in
// the order of mapData(), so row i is place i. Its fixed height of 90 equals the row height given
// to WidgetRowList in the constructor; change both together.
QWidget *PlaceSearchBar::makeResult(const QModelIndex &index) {
    const int i = index.row();
    auto *button = new SimpleButton(
        index.data().toString(), [this, i] { m_search->choose(i); }, 200, 45, 10);
    button->setObjectName(QStringLiteral("placeResult%1").arg(i));
    // The whole width of the panel, so a long address is not cut at the button's 200.
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(kItemHeight - 10);
    return button;
}

// Leaves at least 22 pixels on either side: a map 1000 wide gives a bar of 800 at x = 100, a map
// 400 wide one of 356 at x = 22. The height is 60 with the panel hidden, 170 with a panel of 100
// for an icon, spinner or message, and 370 once there are places.
void PlaceSearchBar::place(const QSize &mapSize) {
    const int width = std::min(kMaxWidth, mapSize.width() - 44);
    const bool shown = m_search->viewSearchList();
    const int panelHeight = m_search->mapData().isEmpty() ? 100 : 300;
    const int height = shown ? kPanelTop + panelHeight : kRowHeight;
    setGeometry((mapSize.width() - width) / 2, 20, width, height);
    m_row->setGeometry(0, 0, width, kRowHeight);
    m_panel->setGeometry(0, kPanelTop, width, panelHeight);
    m_panel->setVisible(shown);
    raise();
}

void PlaceSearchBar::refresh() {
    const QList<OpenStreetMapPlace> places = m_search->mapData();
    QStringList texts;
    texts.reserve(places.size());
    for (const OpenStreetMapPlace &place : places)
        texts.append(PlaceSearch::resultText(place));
    // setStringList resets the model even when the texts are the same, so it is called only for a
    // different list.
    if (texts != m_resultTexts->stringList())
        m_resultTexts->setStringList(texts);
    // The order of the tests matters. An empty box shows the idle icon even if places are still
    // held, and places already found stay on show while a newer search runs, so the spinner
    // appears only when there is nothing to list.
    if (!places.isEmpty() && !m_search->searchStr().isEmpty()) {
        m_pages->setCurrentIndex(ResultsPage);
    } else if (m_search->searchStr().isEmpty()) {
        m_pages->setCurrentIndex(IdlePage);
    } else if (m_search->settled()) {
        const QString problem = m_search->problem();
        m_message->setText(problem.isEmpty() ? S::of(this).no_data() : problem);
        m_pages->setCurrentIndex(MessagePage);
    } else {
        m_pages->setCurrentIndex(SpinnerPage);
    }
    // The panel's height depends on whether there are places, so the geometry is worked out again
    // after each change.
    if (parentWidget())
        place(parentWidget()->size());
}

void PlaceSearchBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_greenBox) {
        // A dark field, so the box reads on light and dark map areas alike.
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::darkThemeData().mapSearchField);
        // The box's geometry is relative to m_row, so it is moved by the row's position into this
        // widget's coordinates.
        p.drawRoundedRect(QRectF(m_box->geometry().translated(m_row->pos())).adjusted(-2, -2, 2, 2), 14, 14);
        return;
    }
    const ThemeData &t = Theme::darkThemeData();
    QLinearGradient green(0, 0, width(), 0);
    green.setColorAt(0, t.secondary.darker(130));
    green.setColorAt(1, t.secondary);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawRoundedRect(QRectF(m_row->geometry()), 16, 16);
}
