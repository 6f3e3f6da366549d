#include "facilities/ShareSheet.h"
#include "plugin_registrant.h"
#include "plugins.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A cross drawn in the text colour: the icon theme's close icon is missing or dark on the
// dark dialog.
QIcon closeIcon() {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), size / 8.0, Qt::SolidLine,
                      Qt::RoundCap));
        const qreal m = size * 0.25;
        p.drawLine(QPointF(m, m), QPointF(size - m, size - m));
        p.drawLine(QPointF(size - m, m), QPointF(m, size - m));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The desktop's share sheet: the text, selectable, with copy, open and e-mail.
class DialogShareSheet final : public ShareSheet {
public:
    void setTexts(const ShareSheetTexts &texts) override { m_texts = texts; }

    QCoro::Task<> share(QString text) override {
        auto *dialog = new QDialog(QApplication::activeWindow());
        dialog->setObjectName(QStringLiteral("shareSheet"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(label(m_texts.title, "Share"));
        auto *field = new QLineEdit(text);
        field->setObjectName(QStringLiteral("shareText"));
        field->setReadOnly(true);
        field->setAccessibleName(label(m_texts.link, "Link"));
        field->setMinimumWidth(380);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        buttons->button(QDialogButtonBox::Close)->setText(label(m_texts.close, "Close"));
        buttons->button(QDialogButtonBox::Close)->setIcon(closeIcon());
        auto *copy = buttons->addButton(label(m_texts.copy, "Copy"), QDialogButtonBox::ActionRole);
        auto *mail = buttons->addButton(label(m_texts.mail, "E-Mail"), QDialogButtonBox::ActionRole);
        QObject::connect(copy, &QPushButton::clicked, dialog,
                         [text] { QApplication::clipboard()->setText(text); });
        QObject::connect(mail, &QPushButton::clicked, dialog, [text] {
            QDesktopServices::openUrl(
                QUrl(QStringLiteral("mailto:?body=") + QString::fromUtf8(QUrl::toPercentEncoding(text))));
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(field);
        layout->addWidget(buttons);
        // Selected for copying, with the cursor at its start so the address reads from its
        // beginning (selectAll would leave the view scrolled to its end).
        field->setSelection(int(text.size()), -int(text.size()));
        dialog->open();
        co_return;
    }

private:
    // The app's label, or the English one when it gave none.
    static QString label(const QString &given, const char *fallback) {
        return given.isEmpty() ? QString::fromLatin1(fallback) : given;
    }

    ShareSheetTexts m_texts;
};
} // namespace

void ShareSheetPluginRegisterWithRegistrar(const PluginRegistrar &registrar) {
    registrar.addFacility<ShareSheet>("ShareSheet", new DialogShareSheet);
}
