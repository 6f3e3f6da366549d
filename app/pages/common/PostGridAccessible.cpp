/*
 * Presents the painted tile grid to assistive technology as a list: the widgets inside the grid
 * come first, then one item per model row. Qt calls the installed factory to build a Grid for a
 * view, and the Grid makes a TileItem when a reader asks for that child. A tile's child number is
 * the count of own widgets plus its row, and lookup, focus and announcements all rely on that sum.
 * The items are registered with QAccessible and remembered by persistent index, so a tile keeps
 * its interface while rows move around it.
 */
#include "PostGridAccessible.h"

#include "LorvanListModel.h"
#include "PostButton.h"
#include "PostGridView.h"
#include "common/FilePrivate.h"
#include "generated/S.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {
namespace LORVANS_UNITY_ID {

// Stands for one painted tile. There is no widget or QObject behind it, so what it reports is
// worked out from the view and the model at the time of the call. A reader may hold on to it after
// the tile is gone, hence the guarded view pointer and the persistent index.
class TileItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TileItem(PostGridView *view, const QModelIndex &index)
        : m_view(view)
        , m_index(index) {}

    // False once the view is destroyed, the row removed or the model reset; the methods that use
    // the index check this first.
    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description) {
            // The painted texts come from the delegate, so what is read out follows what is drawn.
            // With another kind of delegate the description is empty.
            auto *tile = qobject_cast<PostButton *>(m_view->itemDelegate());
            if (!tile)
                return {};
            const auto way = m_index.data(LorvanListModel::RecordRole).value<ShortLorvanModel>();
            QStringList texts = tile->paintedTexts(way);
            // The street is left out because the item's name already gives the place.
            texts.removeAll(way.street());
            return texts.join(QStringLiteral(", "));
        }
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = m_view->visualRect(m_index);
        // visualRect is in viewport coordinates with scrolling applied, while a reader needs
        // screen coordinates. Only the corner is mapped, as the size stays the same.
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // A tile scrolled out of view still exists for the reader; it is marked offscreen rather
        // than invalid.
        if (!m_view->visualRect(m_index).intersects(m_view->viewport()->rect()))
            s.offscreen = true;
        if (m_view->hasFocus() && m_view->currentIndex() == m_index)
            s.focused = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is the second base, so its address differs from
        // this, and a void pointer would lose that difference.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionName(const QString &name) const override {
        return name == pressAction() ? S::of(m_view).a11y_open() : QString();
    }
    QString localizedActionDescription(const QString &name) const override {
        return localizedActionName(name);
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && isValid()) {
            // The tile becomes current before the signal goes out, so keyboard position and opened
            // way agree. The signal is the one a click and Enter also lead to.
            m_view->setCurrentIndex(m_index);
            emit m_view->tileActivated(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PostGridView> m_view;
    QPersistentModelIndex m_index;
};

// The grid's own widgets (the header and footer) come first, then the tiles.
class Grid : public QAccessibleWidget {
public:
    explicit Grid(PostGridView *view)
        : QAccessibleWidget(view, QAccessible::List) {}
    // The tile interfaces have no QObject whose end would remove them from Qt's registry, so the
    // grid deletes them by id.
    ~Grid() override {
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    PostGridView *view() const { return static_cast<PostGridView *>(widget()); }
    // The grid's own widgets, which come before the tiles.
    int ownCount() const { return QAccessibleWidget::childCount(); }
    int tileCount() const { return view()->model() ? view()->model()->rowCount() : 0; }

    QString text(QAccessible::Text t) const override {
        // A name set on the widget wins; the translated default fills in for an empty one.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return S::of(widget()).a11y_tiles();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return QAccessibleWidget::childCount() + tileCount(); }
    QAccessibleInterface *child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        // With 2 own widgets, child 5 is row 3.
        const int row = index - own;
        if (row >= tileCount())
            return nullptr;
        const QModelIndex modelIndex = view()->model()->index(row, 0);
        // Qt declares child() const, yet items are created here on first request and have to be
        // remembered.
        auto &items = const_cast<Grid *>(this)->m_items;
        if (const auto it = items.constFind(modelIndex); it != items.constEnd()) {
            // The same tile gives back the same interface while that is still valid; otherwise the
            // old one is dropped and a new one made below.
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*it);
                known && known->isValid())
                return known;
            QAccessible::deleteAccessibleInterface(*it);
            items.remove(modelIndex);
        }
        auto *item = new TileItem(view(), modelIndex);
        // Registering hands the interface to Qt and returns an id. Keeping the id instead of the
        // pointer means a deleted interface is looked up as null, not followed.
        items.insert(modelIndex, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // The tile that has the keyboard, for a reader asking where it is.
    QAccessibleInterface *focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        if (view()->hasFocus() && current.isValid())
            return child(ownCount() + current.row());
        return QAccessibleWidget::focusChild();
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        // Searches just the tiles already handed out. The key check skips removed rows, which have
        // no position any more; a child not found here is left to the base class.
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(*it) == child && it.key().isValid())
                return QAccessibleWidget::childCount() + it.key().row();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QHash<QPersistentModelIndex, QAccessible::Id> m_items;
};

} // namespace LORVANS_UNITY_ID
} // namespace

namespace PostGridAccessible {

// Qt offers the class name and the object to its factories; null means "not mine" and lets it go
// on looking. The static_cast relies on the name and widget checks before it.
QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String("PostGridView") && object && object->isWidgetType())
        return new LORVANS_UNITY_ID::Grid(static_cast<PostGridView *>(object));
    return nullptr;
}

// The result holds only while the number of own widgets and the row stay as they are, so ask again
// for each event.
int childIndex(PostGridView *view, int row) {
    auto *grid = dynamic_cast<LORVANS_UNITY_ID::Grid *>(QAccessible::queryAccessibleInterface(view));
    if (!grid || row < 0 || row >= grid->tileCount())
        return -1;
    return grid->ownCount() + row;
}

void announceCurrent(PostGridView *view) {
    // Without an active reader nothing is built or sent, which keeps arrow keys cheap.
    if (!QAccessible::isActive() || !view->hasFocus() || !view->currentIndex().isValid())
        return;
    const int child = childIndex(view, view->currentIndex().row());
    if (child < 0)
        return;
    QAccessibleEvent focus(view, QAccessible::Focus);
    // The child number points the event at the tile; without it the event would speak of the list
    // as a whole.
    focus.setChild(child);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(view, QAccessible::Selection);
    selection.setChild(child);
    QAccessible::updateAccessibility(&selection);
}

void install() {
    // A static's initialiser runs once per process, so further grids can call install() freely.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace PostGridAccessible
