// The message tables and the localized text accessor.

#include "TestMain.h"
#include "generated/S.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The keys of the tables, in the tables' order.
const QStringList kAllKeys = {
    u"about_app"_s,
    u"about_profile"_s,
    u"accept"_s,
    u"account"_s,
    u"add"_s,
    u"addButtonText"_s,
    u"add_content"_s,
    u"add_in_bookmark"_s,
    u"add_to_cart"_s,
    u"add_way"_s,
    u"additionally"_s,
    u"all"_s,
    u"amount_to_pay"_s,
    u"and"_s,
    u"anonymous"_s,
    u"autumn"_s,
    u"back"_s,
    u"back_to_order"_s,
    u"bookmarks"_s,
    u"bridge"_s,
    u"bulling"_s,
    u"cancel_upload"_s,
    u"cart"_s,
    u"change_profile"_s,
    u"change_way"_s,
    u"changes_saved"_s,
    u"china"_s,
    u"chunk_refused_retry"_s,
    u"city"_s,
    u"click_here"_s,
    u"close"_s,
    u"cloudy"_s,
    u"cm"_s,
    u"code_no_found"_s,
    u"comment_hidden"_s,
    u"complain"_s,
    u"complain_about"_s,
    u"complain_question"_s,
    u"complain_success"_s,
    u"complain_title"_s,
    u"contacts"_s,
    u"content_management"_s,
    u"copy"_s,
    u"cottage_village"_s,
    u"country"_s,
    u"created"_s,
    u"data_not_fill"_s,
    u"date_record"_s,
    u"datetime_record"_s,
    u"day"_s,
    u"debug_aa"_s,
    u"debug_add_way"_s,
    u"debug_add_way_d"_s,
    u"debug_bookmark"_s,
    u"debug_err"_s,
    u"debug_ind_dev"_s,
    u"debug_index_page"_s,
    u"debug_login_and_reg"_s,
    u"debug_menu"_s,
    u"debug_place"_s,
    u"debug_profile_page"_s,
    u"debug_seoson"_s,
    u"debug_settings"_s,
    u"debug_weather"_s,
    u"dev_video_cut"_s,
    u"didntReceiveCode"_s,
    u"ffmpeg_installed"_s,
    u"kuvExceptionType"_s,
    u"dislike"_s,
    u"lorvan_only_lic"_s,
    u"lorvans"_s,
    u"e_access"_s,
    u"e_status_1"_s,
    u"e_status_2"_s,
    u"e_user"_s,
    u"edit"_s,
    u"edit_content"_s,
    u"email"_s,
    u"embankment"_s,
    u"empty"_s,
    u"entry"_s,
    u"error"_s,
    u"error_of_open"_s,
    u"eula_short_title"_s,
    u"eula_title"_s,
    u"evening"_s,
    u"false_info"_s,
    u"fee"_s,
    u"field"_s,
    u"file_info"_s,
    u"file_not_exist"_s,
    u"file_not_selected"_s,
    u"filter"_s,
    u"fog"_s,
    u"for_example"_s,
    u"forest"_s,
    u"forgot_pass"_s,
    u"framerate"_s,
    u"goods"_s,
    u"have_to_select_point"_s,
    u"height"_s,
    u"height_camera"_s,
    u"hide_author"_s,
    u"hide_way"_s,
    u"hiding_about"_s,
    u"hiding_complain_note"_s,
    u"home"_s,
    u"i_agree_with"_s,
    u"if_you_closed_payment_page"_s,
    u"in_dev"_s,
    u"in_library"_s,
    u"in_library_status"_s,
    u"information"_s,
    u"ios_massage"_s,
    u"library"_s,
    u"license_agreement"_s,
    u"link"_s,
    u"link_not_opened"_s,
    u"login"_s,
    u"login_required_for_cart"_s,
    u"logout"_s,
    u"map"_s,
    u"massage"_s,
    u"media_cancelled"_s,
    u"media_no_extension"_s,
    u"media_no_output"_s,
    u"media_tool_crashed"_s,
    u"media_tool_exit"_s,
    u"media_tool_failed"_s,
    u"media_tool_missing"_s,
    u"media_work_folder"_s,
    u"menu"_s,
    u"mode"_s,
    u"more"_s,
    u"morning"_s,
    u"multiSelection"_s,
    u"my_page"_s,
    u"name"_s,
    u"name_bookmark"_s,
    u"name_lorvan"_s,
    u"nearby"_s,
    u"new_lorvans"_s,
    u"night"_s,
    u"no"_s,
    u"noBookmarksMessage"_s,
    u"noBookmarksMessageEnd"_s,
    u"no_data"_s,
    u"no_info"_s,
    u"no_page_at"_s,
    u"no_select_on_map"_s,
    u"not_selected"_s,
    u"nothing_to_pay"_s,
    u"notifications"_s,
    u"o_cancel_all_raw_upload"_s,
    u"o_error"_s,
    u"o_error_formats"_s,
    u"o_error_login"_s,
    u"o_have_to_enable_all"_s,
    u"o_hidden_user"_s,
    u"o_hidden_way"_s,
    u"o_logout"_s,
    u"o_register_successful"_s,
    u"o_remove_account"_s,
    u"o_select_bookmark_is_changed"_s,
    u"o_signed_out"_s,
    u"o_subscribe_successful"_s,
    u"o_unsubscribe_successful"_s,
    u"offer"_s,
    u"on_map"_s,
    u"on_sale"_s,
    u"open_app_store"_s,
    u"open_way_named"_s,
    u"order_number"_s,
    u"order_number_copied"_s,
    u"order_payment"_s,
    u"other"_s,
    u"page_cut"_s,
    u"page_not_found"_s,
    u"pass"_s,
    u"pass_repeat"_s,
    u"passwords_not_match"_s,
    u"path_not_exist"_s,
    u"pay"_s,
    u"payment"_s,
    u"payment_error"_s,
    u"payment_order"_s,
    u"payment_processing"_s,
    u"payment_provider"_s,
    u"payment_successful"_s,
    u"payment_successful_with_value"_s,
    u"payment_system"_s,
    u"payment_url_refused"_s,
    u"phone_number"_s,
    u"place"_s,
    u"place_on_map"_s,
    u"platform"_s,
    u"platform_name"_s,
    u"policy"_s,
    u"policy_title"_s,
    u"posts"_s,
    u"preview"_s,
    u"price"_s,
    u"problems_url_generate"_s,
    u"proceed_to_payment"_s,
    u"profile"_s,
    u"projects"_s,
    u"public_email"_s,
    u"public_name"_s,
    u"public_phone"_s,
    u"purchases"_s,
    u"q2_logout"_s,
    u"q2_remove_account"_s,
    u"q_logout"_s,
    u"q_remove_account"_s,
    u"rainy"_s,
    u"raw_file_download"_s,
    u"raw_file_info"_s,
    u"ready"_s,
    u"redacting"_s,
    u"region"_s,
    u"register"_s,
    u"reload_failed"_s,
    u"remove_account"_s,
    u"remove_from_bookmark"_s,
    u"remove_from_cart"_s,
    u"resend"_s,
    u"resendIn"_s,
    u"resendTimerMessage"_s,
    u"resolution"_s,
    u"restore_access"_s,
    u"restricted_goods"_s,
    u"retry"_s,
    u"road"_s,
    u"route"_s,
    u"rule_order_lic"_s,
    u"russia"_s,
    u"save"_s,
    u"save_preset"_s,
    u"save_preview__raw"_s,
    u"search"_s,
    u"search_for_street_map"_s,
    u"search_of_list"_s,
    u"season"_s,
    u"seconds"_s,
    u"select"_s,
    u"select_FPS"_s,
    u"select_RAW"_s,
    u"select_datetime"_s,
    u"select_or_add_bookmark"_s,
    u"select_or_add_project"_s,
    u"select_place"_s,
    u"select_preview"_s,
    u"select_resolution"_s,
    u"select_season"_s,
    u"select_weather"_s,
    u"send"_s,
    u"server_slow"_s,
    u"server_unavailable"_s,
    u"settings"_s,
    u"sexual"_s,
    u"share"_s,
    u"site"_s,
    u"skyscrapers"_s,
    u"snow"_s,
    u"spam"_s,
    u"sponsorship"_s,
    u"spring"_s,
    u"standartServerExceptions"_s,
    u"started_upload"_s,
    u"street"_s,
    u"subscribe"_s,
    u"subscribers"_s,
    u"subscriptions"_s,
    u"success"_s,
    u"success_payment"_s,
    u"successfully"_s,
    u"suicide"_s,
    u"summer"_s,
    u"sun_cloud"_s,
    u"sunny"_s,
    u"tech_task"_s,
    u"terms_of_service"_s,
    u"text_please_write"_s,
    u"time_left"_s,
    u"time_of_day"_s,
    u"time_record"_s,
    u"total"_s,
    u"total_with_currency"_s,
    u"transfer_rate"_s,
    u"type_content"_s,
    u"uerope"_s,
    u"unsubscribe"_s,
    u"upladed_way"_s,
    u"upload"_s,
    u"upload_failed"_s,
    u"upload_file_changed"_s,
    u"upload_file_gone"_s,
    u"upload_preview"_s,
    u"upload_raw"_s,
    u"url_copied"_s,
    u"usa"_s,
    u"user"_s,
    u"user_agreement"_s,
    u"user_map"_s,
    u"verification"_s,
    u"verificationDescription"_s,
    u"verifyCodeTitle"_s,
    u"video"_s,
    u"video_lenght"_s,
    u"view"_s,
    u"village"_s,
    u"violence"_s,
    u"waiting"_s,
    u"waiting_for_app_return"_s,
    u"waiting_for_payment"_s,
    u"waiting_payment_confirmation"_s,
    u"weather"_s,
    u"winter"_s,
    u"write_to_us"_s,
    u"yes"_s,
    u"yoomoney_payment_error"_s,
    u"your_email"_s,
    u"raw_file_not_found"_s,
    u"raw_already_uploading"_s,
    u"raw_all_uploaded"_s,
    u"raw_remaining"_s,
    u"raw_upload_all"_s,
    u"raw_upload_all_hint"_s,
    u"raw_upload_way"_s,
    u"raw_missing_hint"_s,
    u"raw_count"_s,
    u"missing_files"_s,
    u"raw_open_folder"_s,
    u"upload_check_unreadable"_s,
    u"upload_check_empty"_s,
    u"upload_check_format"_s,
    u"upload_check_not_media"_s,
    u"upload_check_no_video"_s,
    u"upload_check_no_duration"_s,
    u"upload_checking"_s,
    u"upload_date_implausible"_s,
    u"today"_s,
    u"tomorrow"_s,
    u"fill_in"_s,
    u"add_own_text"_s,
    u"picker_date"_s,
    u"picker_time"_s,
    u"preview_is_raw"_s,
    u"done"_s,
    u"upload_form_restored"_s,
    u"raw_file_not_registered"_s,
    u"a11y_reload"_s,
    u"a11y_new_project"_s,
    u"a11y_choose_project"_s,
    u"a11y_archive_project"_s,
    u"a11y_show_password"_s,
    u"a11y_code_cell"_s,
    u"a11y_channel_map"_s,
    u"a11y_write_to"_s,
    u"a11y_open_site"_s,
    u"a11y_tiles"_s,
    u"a11y_open"_s,
    u"a11y_map"_s,
    u"a11y_page_text"_s,
    u"a11y_scrolled"_s,
    u"a11y_marker"_s,
    u"a11y_download_for"_s,
    u"a11y_download_site"_s,
};

// Returns the top-level keys as they stand in the text. The pattern relies on the tables being
// indented by two blanks: a top-level key has its quote right after them and matches, while a case
// inside a select message stands deeper and is passed over. A key written twice comes out twice,
// which a JSON object would hide. A file that cannot be opened gives an empty list, so the
// comparison with the expected keys fails.
QStringList keysInFileOrder(const QString &name) {
    // QJsonObject sorts its keys, so read the order from the text itself.
    QFile f(QStringLiteral(LORVANS_SOURCE_DIR "/app/generated/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList keys;
    // MultilineOption lets ^ match at the start of each line and not just at the start of the
    // text. The capture stops at the first quote, so it holds the bare key.
    static const QRegularExpression topLevelKey(QStringLiteral("^  \"([^\"]+)\":"),
                                                QRegularExpression::MultilineOption);
    for (auto it = topLevelKey.globalMatch(text); it.hasNext();)
        keys << it.next().captured(1);
    return keys;
}

// Reads and parses the file again on each call, so a test compares S with the table in the source
// tree. An unreadable or malformed file yields an empty object, whose lookups give undefined
// values and empty strings.
QJsonObject table(const QString &name) {
    QFile f(QStringLiteral(LORVANS_SOURCE_DIR "/app/generated/") + name);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

// S keeps one current locale for the whole process. load() sets it, and byKey(), selectChoices()
// and the accessors of an S pointer obtained earlier then read it, so a test that depends on a
// language loads it first and relies on nothing an earlier test left behind. Expected texts are
// written out by hand or taken from the JSON files through table().
class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void tablesHoldExactlyTheKeys() {
        // A fixed count beside the list: a new message has to go into the list at its place and
        // into the two counts here. It also catches a key dropped from the list and the tables
        // together.
        QCOMPARE(kAllKeys.size(), 368);
        // Lists compare by position, so a key in the wrong place fails just as a missing or extra
        // one does.
        QCOMPARE(keysInFileOrder(u"messages_en.json"_s), kAllKeys);
        // The Russian table leaves out uerope, which is then shown in English (see lookups_data).
        // Taking it from a copy and counting 368 - 1 = 367 proves that the list held it exactly
        // once.
        QStringList ru = kAllKeys;
        ru.removeAll(u"uerope"_s);
        QCOMPARE(ru.size(), 367);
        QCOMPARE(keysInFileOrder(u"messages_ru.json"_s), ru);
        QCOMPARE(S::keys(), kAllKeys);
    }

    void everyPlainKeyHasATextInBothTables() {
        const QJsonObject en = table(u"messages_en.json"_s);
        const QJsonObject ru = table(u"messages_ru.json"_s);
        for (const QString &key : kAllKeys) {
            QVERIFY2(en.contains(key), qPrintable(key));
            // Select messages are JSON objects with a text per case, so the check for an empty
            // text applies to strings alone.
            if (en.value(key).isString())
                QVERIFY2(!en.value(key).toString().isEmpty(), qPrintable(key));
            // Comparing types catches two slips at once: a key missing from the Russian table
            // reads as undefined, and a plain text in one table against a select message in the
            // other reads as string against object. uerope is exempt because it has no Russian
            // entry.
            if (key != u"uerope")
                QVERIFY2(ru.value(key).type() == en.value(key).type(), qPrintable(key));
        }
    }

    // The rows cover three ways to a text: the table named by the locale, the table of its
    // language when a region is given too (en_GB reads the English one), and the English defaults
    // when the language has no table (de).
    void lookups_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en all") << u"en"_s << u"all"_s << u"All"_s;
        QTest::newRow("ru all") << u"ru"_s << u"all"_s << u"Всё"_s;
        QTest::newRow("en share") << u"en"_s << u"share"_s << u"Share"_s;
        QTest::newRow("ru share") << u"ru"_s << u"share"_s << u"Поделиться"_s;
        // The Russian table is loaded but has no uerope, so the fallback to English works key by
        // key and not just for a whole missing table.
        QTest::newRow("ru uerope falls back") << u"ru"_s << u"uerope"_s << u"Europe"_s;
        QTest::newRow("en uerope") << u"en"_s << u"uerope"_s << u"Europe"_s;
        // A Cyrillic letter of the same shape looks no different on the screen, but the comparison
        // goes by character code, so a look-alike in the table fails here.
        QTest::newRow("en tech_task with a Latin T") << u"en"_s << u"tech_task"_s << u"Technical task"_s;
        // The blanks on both sides are part of the text; trimming the tables or the result would
        // break this row and the next.
        QTest::newRow("en and keeps blanks") << u"en"_s << u"and"_s << u" and "_s;
        QTest::newRow("ru and") << u"ru"_s << u"and"_s << u" и "_s;
        QTest::newRow("en login typo mended") << u"en"_s << u"o_error_login"_s << u"Invalid login/password"_s;
        QTest::newRow("en camera height in cm") << u"en"_s << u"height_camera"_s << u"Height camera(cm)"_s;
        QTest::newRow("ru camera height in см") << u"ru"_s << u"height_camera"_s << u"Высота камеры(см)"_s;
        QTest::newRow("ru home") << u"ru"_s << u"home"_s << u"Дом"_s;
        QTest::newRow("en_GB loads English") << u"en_GB"_s << u"home"_s << u"Home"_s;
        // A hyphen and a lower-case region must lead to the same table as the en_GB form above.
        QTest::newRow("en-gb canonicalized") << u"en-gb"_s << u"cart"_s << u"Cart"_s;
        QTest::newRow("ru_RU loads Russian") << u"ru_RU"_s << u"cart"_s << u"Корзина"_s;
        QTest::newRow("de shows defaults") << u"de"_s << u"cart"_s << u"Cart"_s;
        QTest::newRow("de shows English all") << u"de"_s << u"all"_s << u"All"_s;
        // The text has a blank before the line break, and both have to come through unchanged.
        QTest::newRow("line break kept")
            << u"en"_s << u"complain_about"_s
            << u"Select one of the items below. If you want to add, then in *Additional* describe your complaint in your own words. \nYour complaint will be reviewed within 24 hours"_s;
    }
    void lookups() {
        QFETCH(QString, locale);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // byKey() is called without an object and reads the current locale, so load() has to come
        // first; its return value is not needed here.
        S::load(locale);
        QCOMPARE(S::byKey(key), expected);
    }

    // The words and and register are C++ keywords, so their accessors end in an underscore, while
    // the keys in the tables do not.
    void propertiesMatchLookups() {
        S *s = S::load(u"en"_s);
        QCOMPARE(s->and_(), u" and "_s);
        QCOMPARE(s->register_(), u"Register"_s);
        QCOMPARE(s->url_copied(), u"Url is Copied in buffer"_s);
        // Loading Russian must leave s valid and change what it returns, so code may hold an S
        // pointer across a change of language.
        S::load(u"ru"_s);
        QCOMPARE(s->url_copied(),
                 u"Ссылка скопирована в буффер обмена"_s); // an older accessor reads the current locale
    }

    void functions_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << u"en"_s << u"You can resend the email in 30 seconds"_s;
        QTest::newRow("ru") << u"ru"_s << u"Повторно письмо сможете отправить через 30 секунд"_s;
        // There is no table for fr, so a text with a placeholder falls back to English just as the
        // plain texts do for de.
        QTest::newRow("none") << u"fr"_s << u"You can resend the email in 30 seconds"_s;
    }
    void functions() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const S *s = S::load(locale);
        QCOMPARE(s->resendTimerMessage(u"30"_s), expected);
    }

    // The placeholders must be filled in one pass. With {currency} as the amount and $ as the
    // currency, replacing one after the other over the same text would first give "Total:
    // {currency} {currency}" and then "Total: $ $", where "Total: {currency} $" is expected.
    void functionArgumentsGoInUnchanged() {
        const S *s = S::load(u"en"_s);
        QCOMPARE(s->total_with_currency(u"12.50"_s, u"₽"_s), u"Total: 12.50 ₽"_s);
        // An argument that looks like a placeholder stays as typed.
        QCOMPARE(s->total_with_currency(u"{currency}"_s, u"$"_s), u"Total: {currency} $"_s);
        // An empty argument is no error: the text before it stays, with its final blank.
        QCOMPARE(s->yoomoney_payment_error(u""_s), u"YooMoney payment error: "_s);
        QCOMPARE(s->verificationDescription(u"email"_s), u"Enter the verification code sent to your email"_s);
    }

    // Each locale reads its own table's case; a locale without a table the English one.
    void selects_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("expected");
        // The rows come from the tables themselves, so a case added to kuvExceptionType is covered
        // without a change here.
        for (const QString &locale : {u"en"_s, u"ru"_s, u"de"_s}) {
            // There is no table for de, so its expected texts come from the English file, like
            // those of en.
            const QJsonObject kinds = table(locale == u"ru" ? u"messages_ru.json"_s : u"messages_en.json"_s)
                                          .value(u"kuvExceptionType"_s)
                                          .toObject();
            for (auto it = kinds.begin(); it != kinds.end(); ++it)
                QTest::addRow("%s %s", qPrintable(locale), qPrintable(it.key()))
                    << locale << it.key() << it.value().toString();
            // noSuchKind must give the text of the other case, not an empty string. The row after
            // it asks the same of a null choice.
            QTest::addRow("%s unknown choice is other", qPrintable(locale))
                << locale << u"noSuchKind"_s << kinds.value(u"other"_s).toString();
            QTest::addRow("%s empty choice is other", qPrintable(locale))
                << locale << QString() << kinds.value(u"other"_s).toString();
        }
        // The rows above take their expected texts from the files, so they could not show a table
        // that holds the wrong language. These two are written out by hand and pin one text in
        // each language.
        QTest::newRow("en is English") << u"en"_s << u"cancel"_s << u"The request was cancelled."_s;
        QTest::newRow("ru is Russian") << u"ru"_s << u"cancel"_s << u"Отмена запроса."_s;
    }
    void selects() {
        QFETCH(QString, locale);
        QFETCH(QString, choice);
        QFETCH(QString, expected);
        const S *s = S::load(locale);
        QCOMPARE(s->kuvExceptionType(choice), expected);
    }

    void serverSelectFallsBackToOther() {
        const S *s = S::load(u"en"_s);
        const QJsonObject cases =
            table(u"messages_en.json"_s).value(u"standartServerExceptions"_s).toObject();
        // email_exist needs a case of its own. If the table lost it, value() would give an empty
        // string here while the accessor fell back to the other case, and the comparison would
        // fail.
        QCOMPARE(s->standartServerExceptions(u"email_exist"_s), cases.value(u"email_exist"_s).toString());
        // 404 has no case of its own, so the text is that of the other case.
        QCOMPARE(s->standartServerExceptions(u"404"_s), cases.value(u"other"_s).toString());
    }

    // The English table is English throughout: no text, no case of a select message and no
    // function holds a Cyrillic letter (the Russian table keeps its own texts).
    void englishTableHoldsNoCyrillic() {
        // Covers U+0400 to U+04FF, the basic Cyrillic block, and so also the letters that look
        // like Latin ones and are easily missed by eye.
        static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
        const QJsonObject en = table(u"messages_en.json"_s);
        QStringList found;
        for (auto it = en.begin(); it != en.end(); ++it) {
            // A select message is an object, so its cases are read one level down; toString() on
            // the object itself would give an empty string and hide the texts inside.
            if (it.value().isObject()) {
                const QJsonObject cases = it.value().toObject();
                for (auto c = cases.begin(); c != cases.end(); ++c) {
                    // A hit is noted as key and case, for example kuvExceptionType.cancel, to show
                    // which text has to change.
                    if (c.value().toString().contains(cyrillic))
                        found << it.key() + u'.' + c.key();
                }
            } else if (it.value().toString().contains(cyrillic)) {
                found << it.key();
            }
        }
        // Hits are gathered first, so one failure names them together instead of stopping at the
        // first.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u", ")));
    }

    // Each select message has the same choices in both tables, so a word the server names
    // is known in either language.
    void selectChoicesMatchInBothTables() {
        for (const QString &key : {u"kuvExceptionType"_s, u"standartServerExceptions"_s}) {
            S::load(u"en"_s);
            // selectChoices() answers for the current locale, so the English list is stored before
            // Russian is loaded. The comparison goes by position, so the two lists must agree in
            // order too.
            const QStringList en = S::selectChoices(key);
            S::load(u"ru"_s);
            QCOMPARE(S::selectChoices(key), en);
            // An unknown choice falls back to this case, so a select message without it would have
            // no text to give for a word it does not know.
            QVERIFY(en.contains(u"other"_s));
        }
        QVERIFY(S::selectChoices(u"standartServerExceptions"_s).contains(u"password_changed"_s));
        // A plain text and an unknown key both give an empty list, so the result does not tell the
        // two apart.
        QVERIFY(S::selectChoices(u"all"_s).isEmpty());
        QVERIFY(S::selectChoices(u"noSuchKey"_s).isEmpty());
    }

    // The result tells whether a table was found for the name, if need be for its language alone:
    // en_US finds the English one. A false does not mean that texts are missing: German has no
    // table, yet loading it shows the English defaults.
    void initializeMessagesMatchesNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("en") << u"en"_s << true;
        QTest::newRow("en_US") << u"en_US"_s << true;
        QTest::newRow("ru_RU") << u"ru_RU"_s << true;
        QTest::newRow("de_DE") << u"de_DE"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void initializeMessagesMatchesNames() {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QCOMPARE(S::initializeMessages(name), found);
    }

    void loadFromQLocale() {
        S::load(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The default locale keeps the full name asked for, en_GB, though the texts come from the
        // English table.
        QCOMPARE(S::defaultLocale(), u"en_GB"_s);
        QCOMPARE(S::byKey(u"home"_s), u"Home"_s);
        S::load(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(S::byKey(u"home"_s), u"Home"_s);
        // No region is given here; QLocale fills one in by itself, and the Russian table must
        // still be found.
        S::load(QLocale(QLocale::Russian));
        QCOMPARE(S::byKey(u"home"_s), u"Дом"_s);
        // Given a null pointer, maybeOf() must return the same object as current().
        QVERIFY(S::maybeOf(nullptr) == S::current());
    }
};

// These tests read files and strings and open no window, so a main without the GUI is enough.
LORVANS_TEST_GUILESS_MAIN(MessagesTest)
#include "tst_messages.moc"
