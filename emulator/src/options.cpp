/*
 * Turns the command line into an Options value, a request for help or an error message. Arguments
 * are read once from left to right, each value checked as it is met, and the first problem ends
 * the parse. Rules that span several options are tested after the loop, so their order on the
 * command line does not matter. The options reach the result only when everything has passed.
 */
#include "options.h"

#include <QUrl>

using namespace Qt::StringLiterals;

// The ranges and defaults named here are plain text, so they must be kept in step with the checks
// in parseOptions and the defaults in Options.
QString usageText() {
    return u"usage: emulator --data DIR [--port P] [--host ADDR] [--https] [--seed demo]\n"
           "                [--extra-ways N] [--test-control] [--public-origin URL] [--ffmpeg PATH]\n"
           "  --data DIR          folder for the database and the media files (created if missing)\n"
           "  --port P            port to listen on; 0 (the default) picks a free one\n"
           "  --host ADDR         address to listen on (default 127.0.0.1)\n"
           "  --https             serve HTTPS with a throw-away self-signed certificate\n"
           "  --seed demo         add demo users and ways unless the folder already has them\n"
           "  --extra-ways N      with --seed demo: N more ways, copies of the demo ways (0 to 10000)\n"
           "  --test-control      enable the test control surface under /__emulator/\n"
           "  --public-origin URL origin used in media addresses (default: the address listened on)\n"
           "  --ffmpeg PATH       ffmpeg program used for seeding (default: ffmpeg on PATH)\n"_s;
}

OptionsResult parseOptions(const QStringList &arguments) {
    OptionsResult result;
    Options options;
    auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        // Moves i onto the value it returns, so the loop does not read that value again as an
        // option name.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };

        if (name == u"--help" || name == u"-h") {
            // Returns before the required options are checked, so --help works without --data. A
            // mistake earlier on the line is still reported first.
            result.help = true;
            return result;
        } else if (name == u"--https") {
            options.https = true;
        } else if (name == u"--test-control") {
            options.testControl = true;
        } else if (name == u"--port" || name == u"--host" || name == u"--data" || name == u"--seed" ||
                   name == u"--extra-ways" || name == u"--public-origin" || name == u"--ffmpeg") {
            const auto given = value();
            // An empty value counts as missing, which lets the checks after the loop use isEmpty
            // to mean "not given".
            if (!given || given->isEmpty())
                return fail(name + u" needs a value"_s);
            if (name == u"--port") {
                bool ok = false;
                options.port = given->toInt(&ok);
                // ok is false for text that is no number and for one too large for an int; 70000
                // parses but fails the range.
                if (!ok || options.port < 0 || options.port > 65535)
                    return fail(u"--port must be a number from 0 to 65535"_s);
            } else if (name == u"--host") {
                options.host = *given;
            } else if (name == u"--data") {
                options.dataDir = *given;
            } else if (name == u"--seed") {
                if (*given != u"demo")
                    return fail(u"--seed knows only \"demo\""_s);
                options.seed = *given;
            } else if (name == u"--extra-ways") {
                bool ok = false;
                options.extraWays = given->toInt(&ok);
                if (!ok || options.extraWays < 0 || options.extraWays > 10000)
                    return fail(u"--extra-ways must be a number from 0 to 10000"_s);
            } else if (name == u"--public-origin") {
                const QUrl url(*given, QUrl::StrictMode);
                if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") ||
                    url.host().isEmpty() || !(url.path().isEmpty() || url.path() == u"/"))
                    return fail(u"--public-origin must be an origin such as http://127.0.0.1:8000"_s);
                options.publicOrigin = url.toString(QUrl::RemovePath | QUrl::StripTrailingSlash);
            } else {
                options.ffmpeg = *given;
            }
        } else {
            return fail(u"unknown argument: "_s + name);
        }
    }
    if (options.dataDir.isEmpty())
        return fail(u"--data DIR is required"_s);
    // "--extra-ways 0" passes without a seed, since it asks for nothing.
    if (options.extraWays > 0 && options.seed.isEmpty())
        return fail(u"--extra-ways needs --seed demo"_s);
    result.options = options;
    return result;
}
