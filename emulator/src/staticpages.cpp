// The platform's static pages (rules, policies, offer, contacts), by the ids the client opens.
// Plain HTML: headings, paragraphs, lists, tables and links, nothing that runs.
#include "staticpages.h"

#include <iterator>

namespace staticpages {
namespace {

// The ids are part of the content: pages link to each other as /stpage/<id>, for example 4 to 10,
// 5 to 11, 7 to 9, 8 to 11 and 9 to 7. Renumbering an entry means changing those links too.
// Translations are separate entries that share a short name and differ in id and language, such as
// "policy" with 2 for English and 6 for Russian, while "about" and "contacts" hold both languages
// in one text marked "ru,en". The UTC times are written by hand, so editing a text does not move
// its time.
const Page kPages[] = {
    {1, "about", "ru,en", "О приложении / About", "2024-05-01T08:30:00Z",
     R"html(<h2>Lorvans</h2>
<p><b>Lorvans</b> — платформа, на которой водители и операторы публикуют, продают и покупают записи проездов по дорогам: видео с постером, местом на карте, датой, временем и тегами. Записи используют в кино, клипах, рекламе, играх и для обучения систем компьютерного зрения.</p>
<p><i>Lorvans is a platform where drivers and camera operators publish, sell and buy recordings of road drives: a video with its poster, its place on the map, the date and time and descriptive tags. Recordings are used in films, music videos, advertising, games and for training computer vision.</i></p>
<h3>Что умеет приложение / What the application does</h3>
<ul>
  <li>Лента, карта и поиск проездов / the feed, the map and the search of drives;</li>
  <li>Покупка и скачивание записей, библиотека покупок / buying and downloading recordings, the library of purchases;</li>
  <li>Публикация: превью с водяным знаком, постер и исходные файлы загружаются частями / publishing: a watermarked preview, a poster and the raw files are uploaded in chunks;</li>
  <li>Проекты (закладки) для подборок / projects (bookmarks) for collections.</li>
</ul>
<h3>Версии / Versions</h3>
<table border="1" cellpadding="4">
  <tr><th>Платформа / Platform</th><th>Версия / Version</th><th>Где взять / Where to get it</th></tr>
  <tr><td>Windows 10, 11 (64-bit)</td><td>1.0.0</td><td><a href="https://lorvans.example/download/windows">lorvans.example/download/windows</a></td></tr>
  <tr><td>Android</td><td>1.0.0</td><td><a href="https://lorvans.example/download/android">lorvans.example/download/android</a></td></tr>
  <tr><td>iOS</td><td>1.0.0</td><td><a href="https://lorvans.example/download/ios">lorvans.example/download/ios</a></td></tr>
</table>
<p>Карты: © участники <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a>. Maps: © <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors.</p>
<p>Вопросы и предложения / questions and suggestions: <a href="mailto:support@lorvans.example">support@lorvans.example</a>.</p>
)html"},
    {2, "policy", "en", "Privacy Policy", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Who we are</h2>
<p>This Privacy Policy explains how the Lorvans platform (“we”, “the platform”) collects and uses personal data of people who use the Lorvans applications and the site <a href="https://lorvans.example">lorvans.example</a>. By creating an account you confirm that you have read this Policy.</p>
<h2>2. What we collect</h2>
<table border="1" cellpadding="4">
  <tr><th>Data</th><th>Why</th><th>How long we keep it</th></tr>
  <tr><td>User name, name, e-mail, country</td><td>Your account, sign-in, e-mail confirmation and password recovery</td><td>While the account exists</td></tr>
  <tr><td>Public profile: about, site, public e-mail</td><td>Shown on your channel page to everyone</td><td>Until you change or delete it</td></tr>
  <tr><td>Published drives, their places and tags</td><td>Showing and selling your recordings</td><td>Until you delete them or the account</td></tr>
  <tr><td>Orders and payments</td><td>Delivering purchases, accounting duties</td><td>As the law on accounting requires</td></tr>
  <tr><td>Error reports of the application</td><td>Finding and fixing faults</td><td>90 days</td></tr>
</table>
<p>We never store your password itself, only a salted hash of it. Card data is entered on the payment provider's page and never reaches us.</p>
<h2>3. Your rights</h2>
<ul>
  <li>see and correct your profile in <i>Profile → My page → Edit</i>;</li>
  <li>delete your account in <i>Settings → Delete account</i>; drives that others have bought stay available to them;</li>
  <li>ask us what data we hold about you by writing to <a href="mailto:privacy@lorvans.example">privacy@lorvans.example</a>.</li>
</ul>
<h2>4. Third parties</h2>
<p>Maps and place search use <a href="https://www.openstreetmap.org">OpenStreetMap</a> services; their own policy applies to those requests. We do not sell personal data.</p>
<h2>5. Changes</h2>
<p>We announce changes of this Policy in the application at least 14 days before they take effect.</p>
)html"},
    {3, "contacts", "ru,en", "Контакты / Contacts", "2024-04-15T09:00:00Z",
     R"html(<h2>Контакты / Contacts</h2>
<table border="1" cellpadding="4">
  <tr><th>Вопрос / Topic</th><th>Адрес / Address</th><th>Ответ / Answer within</th></tr>
  <tr><td>Поддержка пользователей / User support</td><td><a href="mailto:support@lorvans.example">support@lorvans.example</a></td><td>24 ч / 24 h</td></tr>
  <tr><td>Оплата и возвраты / Payments and refunds</td><td><a href="mailto:billing@lorvans.example">billing@lorvans.example</a></td><td>2 рабочих дня / 2 working days</td></tr>
  <tr><td>Жалобы на контент / Content complaints</td><td><a href="mailto:abuse@lorvans.example">abuse@lorvans.example</a></td><td>24 ч / 24 h</td></tr>
  <tr><td>Персональные данные / Personal data</td><td><a href="mailto:privacy@lorvans.example">privacy@lorvans.example</a></td><td>10 дней / 10 days</td></tr>
  <tr><td>Сотрудничество / Partnership</td><td><a href="mailto:partners@lorvans.example">partners@lorvans.example</a></td><td>5 рабочих дней / 5 working days</td></tr>
</table>
<h3>Перед тем как написать / Before you write</h3>
<ol>
  <li>Укажите имя пользователя и, если вопрос о проезде, ссылку на него. / Give your user name and, for a drive, its link.</li>
  <li>Для вопросов об оплате приложите номер заказа. / For payments, add the order number.</li>
  <li>Пожаловаться на проезд быстрее всего из меню страницы проезда. / The quickest way to report a drive is the menu of its page.</li>
</ol>
<p>Сайт / Site: <a href="https://lorvans.example">lorvans.example</a></p>
)html"},
    {4, "eula", "ru", "Лицензионное соглашение с конечным пользователем", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Общие положения</h2>
<p>Настоящее Лицензионное соглашение с конечным пользователем (далее — «Соглашение») заключается между правообладателем приложения Lorvans (далее — «Правообладатель») и лицом, которое устанавливает или использует приложение (далее — «Пользователь»). Устанавливая приложение, Пользователь принимает условия Соглашения полностью.</p>
<h2>2. Предмет</h2>
<p>Правообладатель предоставляет Пользователю безвозмездную простую (неисключительную) лицензию на использование приложения на принадлежащих ему устройствах в пределах, указанных ниже.</p>
<h2>3. Пользователю разрешается</h2>
<ul>
  <li>устанавливать приложение на любое число личных устройств;</li>
  <li>просматривать, покупать, публиковать и скачивать записи проездов в соответствии с <a href="https://lorvans.example/stpage/10">Пользовательским соглашением</a>;</li>
  <li>делиться ссылками на проезды и каналы.</li>
</ul>
<h2>4. Пользователю запрещается</h2>
<ul>
  <li>декомпилировать, модифицировать и распространять приложение;</li>
  <li>обходить водяные знаки превью и ограничения доступа к исходным файлам;</li>
  <li>автоматически выгружать данные платформы.</li>
</ul>
<h2>5. Сроки и ответственность</h2>
<table border="1" cellpadding="4">
  <tr><th>Условие</th><th>Значение</th></tr>
  <tr><td>Срок лицензии</td><td>весь срок исключительного права</td></tr>
  <tr><td>Территория</td><td>весь мир</td></tr>
  <tr><td>Вознаграждение</td><td>не взимается</td></tr>
  <tr><td>Гарантии</td><td>приложение предоставляется «как есть»</td></tr>
</table>
<p>Вопросы по Соглашению: <a href="mailto:legal@lorvans.example">legal@lorvans.example</a>.</p>
)html"},
    {5, "eula", "en", "End User License Agreement", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Agreement</h2>
<p>This End User License Agreement (“Agreement”) is made between the owner of the Lorvans application (“Licensor”) and the person who installs or uses it (“User”). By installing the application the User accepts this Agreement in full.</p>
<h2>2. License</h2>
<p>The Licensor grants the User a free, non-exclusive, non-transferable license to use the application on devices the User owns or controls, within the limits below.</p>
<h2>3. The User may</h2>
<ul>
  <li>install the application on any number of personal devices;</li>
  <li>browse, buy, publish and download drive recordings as the <a href="https://lorvans.example/stpage/11">Terms of Service</a> allow;</li>
  <li>share links to drives and channels.</li>
</ul>
<h2>4. The User may not</h2>
<ul>
  <li>decompile, modify or redistribute the application;</li>
  <li>remove preview watermarks or get around the access limits of raw files;</li>
  <li>harvest the platform's data by automated means.</li>
</ul>
<h2>5. Terms</h2>
<table border="1" cellpadding="4">
  <tr><th>Term</th><th>Value</th></tr>
  <tr><td>Duration</td><td>as long as the copyright lasts</td></tr>
  <tr><td>Territory</td><td>worldwide</td></tr>
  <tr><td>Fee</td><td>none</td></tr>
  <tr><td>Warranty</td><td>the application is provided “as is”</td></tr>
</table>
<p>Questions about this Agreement: <a href="mailto:legal@lorvans.example">legal@lorvans.example</a>.</p>
)html"},
    {6, "policy", "ru", "Политика конфиденциальности", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Кто мы</h2>
<p>Настоящая Политика конфиденциальности объясняет, как платформа Lorvans (далее — «мы», «платформа») собирает и использует персональные данные пользователей приложений Lorvans и сайта <a href="https://lorvans.example">lorvans.example</a>. Создавая аккаунт, вы подтверждаете, что ознакомились с Политикой.</p>
<h2>2. Какие данные мы обрабатываем</h2>
<table border="1" cellpadding="4">
  <tr><th>Данные</th><th>Зачем</th><th>Сколько храним</th></tr>
  <tr><td>Имя пользователя, имя, e-mail, страна</td><td>Аккаунт, вход, подтверждение почты и восстановление пароля</td><td>Пока существует аккаунт</td></tr>
  <tr><td>Публичный профиль: о себе, сайт, публичный e-mail</td><td>Показываются на странице вашего канала всем</td><td>Пока вы их не измените или не удалите</td></tr>
  <tr><td>Опубликованные проезды, их места и теги</td><td>Показ и продажа ваших записей</td><td>Пока вы их не удалите</td></tr>
  <tr><td>Заказы и платежи</td><td>Выдача покупок, бухгалтерский учёт</td><td>Сколько требует закон</td></tr>
  <tr><td>Отчёты об ошибках приложения</td><td>Поиск и исправление сбоев</td><td>90 дней</td></tr>
</table>
<p>Мы не храним сам пароль — только его хеш с солью. Данные карты вводятся на странице платёжного сервиса и к нам не попадают.</p>
<h2>3. Ваши права</h2>
<ul>
  <li>просматривать и исправлять профиль: <i>Профиль → Моя страница → Редактировать</i>;</li>
  <li>удалить аккаунт: <i>Настройки → Удалить аккаунт</i>; купленные другими проезды останутся у покупателей;</li>
  <li>запросить сведения о своих данных по адресу <a href="mailto:privacy@lorvans.example">privacy@lorvans.example</a>.</li>
</ul>
<h2>4. Третьи лица</h2>
<p>Карты и поиск мест работают через сервисы <a href="https://www.openstreetmap.org">OpenStreetMap</a>; к этим запросам применяется их собственная политика. Мы не продаём персональные данные.</p>
<h2>5. Изменения</h2>
<p>Об изменениях Политики мы сообщаем в приложении не позднее чем за 14 дней до их вступления в силу.</p>
)html"},
    {7, "license", "ru", "Лицензионный договор", "2024-04-20T12:00:00Z",
     R"html(<h2>1. Предмет договора</h2>
<p>По настоящему Лицензионному договору автор записи проезда (далее — «Лицензиар») через платформу Lorvans предоставляет покупателю (далее — «Лицензиат») простую (неисключительную) лицензию на использование купленной записи. Договор заключается в момент оплаты заказа в соответствии с <a href="https://lorvans.example/stpage/9">Публичной офертой</a>.</p>
<h2>2. Что входит в лицензию</h2>
<table border="1" cellpadding="4">
  <tr><th>Материал</th><th>Разрешено</th><th>Не разрешено</th></tr>
  <tr><td>Превью с водяным знаком</td><td>просмотр на платформе</td><td>любое иное использование</td></tr>
  <tr><td>Купленная запись</td><td>монтаж, публикация в составе фильмов, клипов, рекламы, игр; обучение моделей</td><td>перепродажа записи отдельно или в сборниках</td></tr>
  <tr><td>Исходные файлы (RAW)</td><td>обработка, цветокоррекция, стабилизация</td><td>передача третьим лицам без монтажа</td></tr>
</table>
<h2>3. Условия</h2>
<ol>
  <li>Территория — весь мир, срок — весь срок исключительного права.</li>
  <li>Указание автора не обязательно, но приветствуется.</li>
  <li>Лицензия не передаётся другим лицам, кроме заказчика работы, в которой запись использована.</li>
</ol>
<h2>4. Ответственность</h2>
<p>Лицензиар гарантирует, что обладает правами на запись и что на ней нет лиц, возражающих против съёмки. Претензии направляйте на <a href="mailto:legal@lorvans.example">legal@lorvans.example</a>.</p>
)html"},
    {8, "offer", "en", "Public Offer and License Agreement", "2024-04-20T12:00:00Z",
     R"html(<h2>Part A. Public offer</h2>
<p>This document is a public offer of the Lorvans platform (“Platform”) to any person (“Buyer”) to buy licenses for drive recordings published by their authors. Paying an order is the acceptance of this offer.</p>
<h3>Prices and payment</h3>
<table border="1" cellpadding="4">
  <tr><th>Item</th><th>Price</th><th>Payment</th></tr>
  <tr><td>Drive recording (license below)</td><td>as shown on the drive's page, in RUB or USD</td><td>bank card on the payment provider's page</td></tr>
  <tr><td>Raw files of a bought drive</td><td>included</td><td>—</td></tr>
  <tr><td>Platform fee</td><td>included in the price</td><td>—</td></tr>
</table>
<ul>
  <li>Bought material appears in <i>Profile → Library</i> as soon as the payment is confirmed.</li>
  <li>A refund is possible within 14 days if the material was not downloaded; write to <a href="mailto:billing@lorvans.example">billing@lorvans.example</a>.</li>
</ul>
<h2>Part B. License agreement</h2>
<p>By the purchase the author of the recording (“Licensor”) grants the Buyer a non-exclusive license to use the recording worldwide for the whole term of copyright:</p>
<ol>
  <li>editing and publishing it as part of films, music videos, advertising and games;</li>
  <li>using it to train and test machine learning models;</li>
  <li>processing the raw files (grading, stabilisation).</li>
</ol>
<p>The Buyer may not resell the recording on its own or in collections. See also the <a href="https://lorvans.example/stpage/11">Terms of Service</a>.</p>
)html"},
    {9, "offer", "ru", "Публичная оферта", "2024-04-20T12:00:00Z",
     R"html(<h2>1. Общие положения</h2>
<p>Настоящий документ является публичной офертой платформы Lorvans (далее — «Платформа») любому лицу (далее — «Покупатель») о приобретении лицензий на записи проездов, опубликованные их авторами. Оплата заказа означает полное и безоговорочное принятие оферты.</p>
<h2>2. Цены и оплата</h2>
<table border="1" cellpadding="4">
  <tr><th>Позиция</th><th>Цена</th><th>Способ оплаты</th></tr>
  <tr><td>Запись проезда</td><td>указана на странице проезда, в рублях или долларах США</td><td>банковская карта на странице платёжного сервиса</td></tr>
  <tr><td>Исходные файлы купленного проезда</td><td>входят в цену</td><td>—</td></tr>
  <tr><td>Комиссия Платформы</td><td>входит в цену</td><td>—</td></tr>
</table>
<h2>3. Получение и возврат</h2>
<ul>
  <li>Купленные материалы появляются в разделе <i>Профиль → Библиотека</i> сразу после подтверждения оплаты.</li>
  <li>Возврат возможен в течение 14 дней, если материалы не скачивались: напишите на <a href="mailto:billing@lorvans.example">billing@lorvans.example</a>.</li>
  <li>Права на использование записи определяет <a href="https://lorvans.example/stpage/7">Лицензионный договор</a>.</li>
</ul>
<h2>4. Реквизиты</h2>
<p>Платформа Lorvans, <a href="https://lorvans.example">lorvans.example</a>, <a href="mailto:support@lorvans.example">support@lorvans.example</a>.</p>
)html"},
    {10, "terms", "ru", "Пользовательское соглашение", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Термины</h2>
<ul>
  <li><b>Платформа</b> — сервис Lorvans, его приложения и сайт <a href="https://lorvans.example">lorvans.example</a>.</li>
  <li><b>Проезд</b> — запись проезда по дороге с постером, местом, датой, временем и тегами.</li>
  <li><b>Автор</b> — пользователь, опубликовавший проезд; <b>Покупатель</b> — пользователь, купивший его.</li>
</ul>
<h2>2. Аккаунт</h2>
<p>Для покупки и публикации нужен аккаунт с подтверждённой почтой. Пользователь отвечает за сохранность пароля; при утрате доступа пароль восстанавливается кодом, отправленным на почту.</p>
<h2>3. Правила публикации</h2>
<ol>
  <li>Публикуйте только собственные записи или записи, на которые у вас есть права.</li>
  <li>Не публикуйте записи с нарушением правил дорожного движения ради съёмки.</li>
  <li>Номера автомобилей и лица людей крупным планом следует размывать.</li>
  <li>Запрещён контент из списка причин жалоб: насилие, мошенничество, спам и другие.</li>
</ol>
<h2>4. Жалобы и модерация</h2>
<table border="1" cellpadding="4">
  <tr><th>Ситуация</th><th>Что мы делаем</th><th>Срок</th></tr>
  <tr><td>Жалоба на проезд</td><td>проверяем и при нарушении скрываем проезд</td><td>24 часа</td></tr>
  <tr><td>Повторные нарушения автора</td><td>блокируем публикацию</td><td>до 3 дней</td></tr>
  <tr><td>Спор о правах на запись</td><td>приостанавливаем продажи до решения</td><td>до 10 дней</td></tr>
</table>
<p>Любой пользователь может скрыть для себя отдельный проезд или все проезды автора в меню страницы проезда.</p>
<h2>5. Прочее</h2>
<p>Соглашение может меняться; о существенных изменениях мы сообщаем заранее. Вопросы: <a href="mailto:support@lorvans.example">support@lorvans.example</a>.</p>
)html"},
    {11, "terms", "en", "Terms of Service", "2024-04-15T09:00:00Z",
     R"html(<h2>1. Definitions</h2>
<ul>
  <li><b>Platform</b> — the Lorvans service, its applications and the site <a href="https://lorvans.example">lorvans.example</a>.</li>
  <li><b>Drive</b> — a recording of a road drive with its poster, place, date, time and tags.</li>
  <li><b>Author</b> — the user who published a drive; <b>Buyer</b> — a user who bought it.</li>
</ul>
<h2>2. Account</h2>
<p>Buying and publishing need an account with a confirmed e-mail address. Users keep their password safe; a lost password is reset with a code sent to the e-mail address.</p>
<h2>3. Publishing rules</h2>
<ol>
  <li>Publish only your own recordings or recordings you hold the rights to.</li>
  <li>Do not break traffic rules for the sake of a recording.</li>
  <li>Blur licence plates and faces shown in close-up.</li>
  <li>Content from the list of complaint reasons is not allowed: violence, fraud, spam and the others.</li>
</ol>
<h2>4. Complaints and moderation</h2>
<table border="1" cellpadding="4">
  <tr><th>Case</th><th>What we do</th><th>Within</th></tr>
  <tr><td>A complaint about a drive</td><td>review it and hide the drive if it breaks the rules</td><td>24 hours</td></tr>
  <tr><td>Repeated violations by an author</td><td>block publishing</td><td>3 days</td></tr>
  <tr><td>A dispute about rights</td><td>pause sales until it is settled</td><td>10 days</td></tr>
</table>
<p>Any user can hide a single drive or all drives of an author for themselves from the menu of the drive's page.</p>
<h2>5. Other</h2>
<p>These Terms may change; we announce important changes in advance. Questions: <a href="mailto:support@lorvans.example">support@lorvans.example</a>.</p>
)html"},
};

} // namespace

// Looks a page up by its id, not by its place in the table, so entries may be reordered freely.
// The result points into kPages itself: it stays valid for the whole run, and the caller must
// neither free nor change it. To show a page in another language a caller needs the other id,
// since neither the short name nor the language plays a part here.
const Page *find(int id) {
    // A plain scan from the top is enough for a table this small. It goes by reference, so that
    // the address taken below is that of the table's entry and not of a copy that ends with the
    // loop.
    for (const Page &page : kPages) {
        // The first match wins: if two entries had the same id, the later one could never be
        // reached, so a new page needs an id of its own. For example, find(7) passes over the
        // entries 1 to 6 and returns the Russian license agreement.
        if (page.id == id)
            return &page;
    }
    // Ids outside the table, such as 0, -1 or 12, end up here, so callers must test for null
    // before they read the page.
    return nullptr;
}

// The number of entries, which counts translations separately: the two versions of "terms" add 2.
// The ids now run from 1 to 11 without gaps, so the count equals the highest id, but nothing here
// enforces that. Taking an entry out of the middle would leave the last id above the count, and a
// loop from 1 to count() would then miss a page.
int count() {
    // The size comes from the array's type at compile time, so it follows the table when a page is
    // added. The cast narrows the unsigned size to the int that ids use too.
    return int(std::size(kPages));
}

} // namespace staticpages
