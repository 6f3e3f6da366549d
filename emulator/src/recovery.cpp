// Confirming the e-mail address and recovering a forgotten password, both by a six-digit code.
// No mail leaves the emulator: codes are shown on the console in demo runs and on the test
// control surface.
#include "accountfields.h"
#include "clock.h"
#include "database.h"
#include "modules.h"
#include "onetimecodes.h"
#include "options.h"
#include "router.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Purpose = OneTimeCodes::Purpose;

// Both code checks answer with this, for a malformed code as well as for one that take() does not
// accept, so the caller cannot tell the two apart.
Reply codeNotFound() {
    return Reply::failure(400, u"code_no_found"_s, u"no valid code matches"_s);
}

Reply tooMany() {
    return Reply::failure(429, u"too_many_requests"_s, u"too many codes asked for this address"_s);
}

// The mail the platform would send; a demo run prints it so that its user can go on.
void deliver(const EmulatorContext &context, Purpose purpose, const QString &email, const QString &code,
             const QString &lang) {
    // The check sits here and not in the callers: the code has already been issued by then, so in
    // other runs it exists without being printed.
    if (context.options.seed != u"demo")
        return;
    // Only the exact text "ru" selects Russian. An empty or unknown language falls back to
    // English, so callers may pass on whatever the client sent.
    const bool russian = lang == u"ru";
    const QString what = purpose == Purpose::Verify
                             ? (russian ? u"код подтверждения почты"_s : u"e-mail confirmation code"_s)
                             : (russian ? u"код восстановления пароля"_s : u"password recovery code"_s);
    // The lifetime goes through its own arg() call because the overload with several arguments
    // takes strings only.
    const QString line = u"mail to %1: %2 %3 (valid %4 minutes)\n"_s.arg(email, what, code)
                             .arg(OneTimeCodes::kCodeLifetimeS / 60);
    // The Russian text has to be converted to the encoding of the terminal. The flush matters when
    // stdout is a pipe or a file, where a short line would otherwise wait in the buffer.
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Compares with '0' to '9' because QChar::isDigit() would also accept digits of other scripts. The
// code stays a text, so leading zeros count: "004217" passes, "4217" and "12 456" do not.
bool sixDigits(const QString &code) {
    if (code.size() != 6)
        return false;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

Reply sendVerifyCode(ApiCall &call) {
    // A type left out of the query counts as Email; a different one is refused.
    const QString type = call.hasQuery("type") ? call.query("type") : u"Email"_s;
    if (type != u"Email")
        return Reply::failure(400, u"data_not_correct"_s, u"only the e-mail address can be confirmed"_s);
    // Access::Required makes the router refuse a call without a viewer before this handler runs,
    // so the pointer can be followed unchecked.
    const UserRecord &user = *call.viewer;
    QString code;
    const auto issued = call.context.codes.issue(Purpose::Verify, OneTimeCodes::verifyKey(user.id),
                                                 OneTimeCodes::Recipient{user.id, user.username, user.email},
                                                 call.context.clock.now(), &code);
    if (issued == OneTimeCodes::Issue::TooMany)
        return tooMany();
    deliver(call.context, Purpose::Verify, user.email, code, call.query("lang"));
    // The reply shows the address only in masked form and does not carry the code.
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"code_sent"_s},
                      {u"email"_s, accountfields::maskedEmail(user.email)}});
}

Reply checkVerifyCode(ApiCall &call) {
    const auto code = field::text(call.body, u"code"_s);
    const auto type = field::text(call.body, u"type"_s);
    if (!code || !type || *type != u"Email")
        return Reply::failure(400, u"data_not_correct"_s, u"code and type Email are required"_s);
    const std::int64_t userId = call.viewer->id;
    // The format is tested first, so take() is not asked about a text that cannot be a code. The
    // key must be built as in sendVerifyCode(), from the user id, or the issued code would not be
    // found.
    if (!sixDigits(*code) || !call.context.codes.take(Purpose::Verify, OneTimeCodes::verifyKey(userId), *code,
                                                      call.context.clock.now()))
        return codeNotFound();
    call.context.users.markEmailVerified(userId);
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"successfully"_s}, {u"data"_s, true}});
}

// Answers alike for every well-formed address, known or not, so the answer does not tell who has
// an account here; only a known address gets a code.
Reply sendForgotCode(ApiCall &call) {
    const auto mail = field::text(call.body, u"mail"_s);
    if (!mail || !accountfields::validEmail(mail->trimmed()))
        return Reply::failure(400, u"data_not_correct"_s, u"mail must be an e-mail address"_s);
    const QString address = mail->trimmed();
    // Stays empty for an unknown address. issue() is called all the same, so the limit on requests
    // is decided in one place for known and unknown addresses.
    std::optional<OneTimeCodes::Recipient> recipient;
    if (const auto user = call.context.users.byEmail(address))
        recipient = OneTimeCodes::Recipient{user->id, user->username, user->email};
    QString code;
    const auto issued = call.context.codes.issue(Purpose::Forgot, OneTimeCodes::forgotKey(address), recipient,
                                                 call.context.clock.now(), &code);
    if (issued == OneTimeCodes::Issue::TooMany)
        return tooMany();
    // The recipient is followed without a check, which relies on issue() reporting Issued only
    // when it was given one. The mail goes to the address stored with the account, not to the one
    // typed.
    if (issued == OneTimeCodes::Issue::Issued)
        deliver(call.context, Purpose::Forgot, recipient->email, code,
                field::text(call.body, u"lang"_s).value_or(QString()));
    // Masks the address as typed. Echoing the stored spelling would reveal that an account exists.
    return Reply::ok(
        {{u"log"_s, u""_s}, {u"info"_s, u"code_sent"_s}, {u"email"_s, accountfields::maskedEmail(address)}});
}

// Second step of the recovery: trades the code for a reset token, which the client sends back as
// "token" to changeForgotten().
Reply checkForgotCode(ApiCall &call) {
    const auto code = field::text(call.body, u"code"_s);
    const auto type = field::text(call.body, u"type"_s);
    const auto mail = field::text(call.body, u"mail"_s);
    if (!code || !mail || !type || *type != u"Forgot")
        return Reply::failure(400, u"data_not_correct"_s, u"code, mail and type Forgot are required"_s);
    // One reading of the clock serves both the check of the code and the start of the token.
    const QDateTime now = call.context.clock.now();
    if (!sixDigits(*code))
        return codeNotFound();
    const auto recipient =
        call.context.codes.take(Purpose::Forgot, OneTimeCodes::forgotKey(*mail), *code, now);
    if (!recipient)
        return codeNotFound();
    return Reply::ok({{u"log"_s, u""_s},
                      {u"info"_s, u"successfully"_s},
                      {u"data"_s, call.context.codes.issueResetToken(recipient->userId, now)}});
}

Reply changeForgotten(ApiCall &call) {
    const auto token = field::text(call.body, u"token"_s);
    const auto password = field::text(call.body, u"pass"_s);
    const auto repeated = field::text(call.body, u"rep"_s);
    if (!token || !password || !repeated)
        return Reply::failure(400, u"data_not_correct"_s, u"token, pass and rep must be texts"_s);
    OneTimeCodes &codes = call.context.codes;
    // This only looks the token up; it is dropped further down, after the change. The byId() test
    // covers an account that can no longer be found although its token still can.
    const auto userId = codes.resetTokenUser(*token, call.context.clock.now());
    if (!userId || !call.context.users.byId(*userId))
        return Reply::failure(400, u"token_not_found"_s, u"the recovery has expired or was used"_s);
    // The token stays valid after these, so the user can correct the passwords and send again.
    if (password->isEmpty())
        return Reply::failure(400, u"data_not_correct"_s, u"the password is empty"_s);
    if (*password != *repeated)
        return Reply::failure(400, u"passwords_not_match"_s, u"the passwords differ"_s);

    // The order matters: the token is dropped only after the commit, so if storing the password
    // throws, the user still holds a token to try again with.
    Database::Transaction transaction(call.context.db);
    call.context.users.changePassword(*userId, *password);
    transaction.commit();
    codes.dropResetToken(*token);
    codes.forgetUser(*userId);
    return Reply::ok({{u"log"_s, u""_s}, {u"info"_s, u"password_changed"_s}, {u"data"_s, true}});
}

} // namespace

// The two verify routes act on the signed-in viewer and so require a token. The forgot routes
// serve people who cannot sign in; with NoToken the router does not look at the Authorization
// header at all, so a stale token sent along does not block the recovery.
void registerRecovery(Router &router) {
    router.api("GET", "/user/verify", Access::Required, sendVerifyCode);
    router.api("POST", "/user/verify", Access::Required, checkVerifyCode);
    router.api("POST", "/user/forgot_email", Access::NoToken, sendForgotCode);
    router.api("POST", "/user/forgot_verify", Access::NoToken, checkForgotCode);
    router.api("POST", "/user/forgot_change", Access::NoToken, changeForgotten);
}
