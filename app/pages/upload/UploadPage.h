#pragma once
// The upload form ("Add Content"): the settings card with its two toggles, the preview and
// raw file cards, the description of the way (WayDescriptionFields), the uploads under way
// and the Upload button. Video files dropped on it are picked as the preview (one file, or
// dropped on the preview's card) or as the raw files (several, or dropped on their card).
// A successful submit closes it; the upload runs on in the queue.

#include "main/Screen.h"

class AppBar;
class QLabel;
class QStackedLayout;
class SelectDataWidget;
class SimpleButton;
class TwoPositionToggle;
class UploadPageState;
class WayDescriptionFields;

class UploadPage : public Screen {
    Q_OBJECT
public:
    explicit UploadPage(QWidget *parent = nullptr);

    UploadPageState *state() const { return m_state; }
    WayDescriptionFields *fields() const { return m_fields; }
    SelectDataWidget *previewCard() const { return m_previewCard; }
    SelectDataWidget *rawCard() const { return m_rawCard; }
    SimpleButton *uploadButton() const { return m_upload; }
    TwoPositionToggle *saveToggle() const { return m_saveToggle; }
    TwoPositionToggle *rawToggle() const { return m_rawToggle; }

    void rebuild() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onPhase();
    void buildForm();
    QWidget *settingsCard();
    void showChoices();
    void openDateDialog();

    UploadPageState *m_state;
    AppBar *m_bar;
    QStackedLayout *m_body;
    QWidget *m_form = nullptr;
    WayDescriptionFields *m_fields = nullptr;
    SelectDataWidget *m_previewCard = nullptr;
    SelectDataWidget *m_rawCard = nullptr;
    TwoPositionToggle *m_saveToggle = nullptr;
    TwoPositionToggle *m_rawToggle = nullptr;
    SimpleButton *m_upload = nullptr;
};
