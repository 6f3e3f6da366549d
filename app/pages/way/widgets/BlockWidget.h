#pragma once
// A rounded panel with a title and child blocks below it; groups the fields of a form.

#include <QFrame>
#include <QList>

class BlockWidget : public QFrame {
    Q_OBJECT
public:
    BlockWidget(const QString &title, const QList<QWidget *> &children, QWidget *parent = nullptr);
};
