/*
 * Stores a new value before signalling it, so slots that read state() already see it.
 */
#include "SimpleBloc.h"

#include <QDateTime>

SimpleBloc::SimpleBloc(QObject *parent)
    : QObject(parent) {}

void SimpleBloc::add(const UpdateSimpleEvent &event) {
    // Only the value is compared, as the time would differ; adding 3, 3, 4 signals twice.
    if (const auto *current = m_state.get<SimpleSuccessfulState>(); current && current->value == event.value)
        return;
    m_state = SimpleSuccessfulState{event.value, QDateTime::currentMSecsSinceEpoch()};
    emit stateChanged(m_state);
}
