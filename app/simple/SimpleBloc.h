#pragma once
// A small machine that publishes one integer (the way page's cart count): a new
// value is published with its creation time, the same value again is ignored.

#include "SimpleEvent.h"
#include "SimpleState.h"

#include <QObject>

class SimpleBloc : public QObject {
    Q_OBJECT
public:
    explicit SimpleBloc(QObject *parent = nullptr);

    const SimpleState &state() const { return m_state; }
    void add(const UpdateSimpleEvent &event);

signals:
    void stateChanged(const SimpleState &state);

private:
    SimpleState m_state;
};
