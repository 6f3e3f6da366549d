#pragma once
// The platform's way of sharing a text (on the desktop, a small share dialog).

#include <QCoro/QCoroTask>
#include <QString>

// The labels of a sheet's own controls, in the interface language.
struct ShareSheetTexts {
    QString title;
    QString copy;
    QString mail;
    QString close;
    // What a reader calls the field holding the shared text.
    QString link;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString text) = 0;
    // The app hands its labels before every share; a sheet that draws no labels of its
    // own ignores them.
    virtual void setTexts(const ShareSheetTexts &) {}
};
