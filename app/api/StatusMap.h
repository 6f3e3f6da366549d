#pragma once
// How the status of an answer becomes a state, for all four request machines in one
// table (StatusMap.cpp). A machine looks up its rule, prints the rule's console line and
// then either reads the answer (Answer) or publishes the error the rule names
// (ApiBloc::publishStatusError). What is a machine's own stays in the machine: the GET's
// retry without a refused token, the token that sign-in and registration store, and the
// notices sign-in (400, 500) and registration (500) show before the error.

enum class ApiMachine { Get, Post, Login, Register };

// What a status leads to.
enum class StatusOutcome {
    Answer,       // a success: the machine reads the body
    BodyMessage,  // error: the message the body carries (ApiBloc::bodyMessage)
    ErrorRecord,  // error: the info of an error record ({info, log}), else as BodyMessage
    SignInText,   // error: the login_error text
    StatusText,   // error: the text for the status code itself (none of its own: "other")
    ReasonInData, // error: the text for the server error kind named under "data", else as BodyMessage
    Other,        // error: "!other"
};

// The console line printed before the outcome.
enum class StatusLine {
    None,
    Excerpt,    // the body (its start, secrets masked)
    GetOk,      // "is ok _get"
    LoginOk,    // "_login is ok"
    PostOther,  // "_post error other  = <status> <body>"
    LoginOther, // "_login error other  =<status>"
};

struct StatusRule {
    StatusOutcome outcome;
    StatusLine line;
    bool operator==(const StatusRule &) const = default;
};

namespace StatusMap {
// The rule of the machine for the status: a row for the code itself (401, 403) first,
// else the row of its class (ApiTransport::statusClass).
StatusRule rule(ApiMachine machine, int statusCode);
} // namespace StatusMap
