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
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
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
        field->setReadOnly(true);
        field->setMinimumWidth(380);
        field->setStyleSheet(QStringLiteral("border: 1px solid #37474F; border-radius: 10px; padding: 8px;"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
        buttons->button(QDialogButtonBox::Close)->setText(label(m_texts.close, "Close"));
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
        field->selectAll();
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
