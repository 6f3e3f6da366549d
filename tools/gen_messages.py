#!/usr/bin/env python3
"""Generates the localized text accessor S from the message tables.

usage: gen_messages.py OUT_DIR messages_en.json messages_ru.json ...

The English table is the first one and gives every key its default text.
Values are strings, strings with {placeholders} (message functions), or
objects of select cases (select messages)."""
import json
import re
import sys
from pathlib import Path

CPP_KEYWORDS = {"and", "register", "or", "not", "xor", "default", "delete", "new", "class", "union",
                "switch", "case", "private", "public", "template", "this", "typename", "auto"}
PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


def cpp_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def main():
    out_dir = Path(sys.argv[1])
    tables = [(Path(p).stem.split("_", 1)[1], load(p)) for p in sys.argv[2:]]
    en = tables[0][1]
    keys = list(en.keys())
    kinds = {}
    for k in keys:
        v = en[k]
        if isinstance(v, dict):
            kinds[k] = ("select", list(v.keys()))
        else:
            args = PLACEHOLDER.findall(v)
            kinds[k] = ("function", args) if args else ("text", [])
    for name, table in tables:
        for k, v in table.items():
            if k not in en:
                sys.exit(f"{name}: key {k} is not in the English table")
            if (kinds[k][0] == "select") != isinstance(v, dict):
                sys.exit(f"{name}: key {k} differs in kind from English")

    h = ["// Generated from the message tables by tools/gen_messages.py; do not edit.",
         "#pragma once", "", "#include <QString>", "", "class QLocale;", "class QWidget;", "",
         "// Every user-visible text by key, in the current locale, with the English text as",
         "// the fallback. Keys that are C++ keywords get a trailing underscore.",
         "class S {", "public:",
         "    // Loads the table for a locale and makes a new accessor the current one.",
         "    static S *load(const QLocale &locale);",
         "    static S *load(const QString &localeName);",
         "    // The most recently loaded accessor; null before the first load.",
         "    static S *current();",
         "    static S &of(const QWidget *context);",
         "    static S *maybeOf(const QWidget *context);",
         "    // Registers a table for a locale name; false when no table matches.",
         "    static bool initializeMessages(const QString &localeName);",
         "    // Locale of every lookup, set by load (\"ru\" at start-up).",
         "    static QString defaultLocale();",
         "    static void setDefaultLocale(const QString &localeName);",
         "    static QString canonicalizedLocale(const QString &localeName);",
         "    // Lookup by key name, as the tables write it; empty for an unknown key.",
         "    static QString byKey(const QString &key);",
         "    static QStringList keys();",
         "    // The choices a select message has in the current locale (its English ones when",
         "    // the locale has none); empty for a key that is no select message.",
         "    static QStringList selectChoices(const QString &key);",
         ""]
    for k in keys:
        kind, args = kinds[k]
        if kind == "text":
            h.append(f"    QString {cpp_name(k)}() const;")
        elif kind == "function":
            params = ", ".join(f"const QString &{a}" for a in args)
            h.append(f"    QString {cpp_name(k)}({params}) const;")
        else:
            h.append(f"    QString {cpp_name(k)}(const QString &choice) const;")
    h += ["};", ""]

    c = ["// Generated from the message tables by tools/gen_messages.py; do not edit.",
         '#include "S.h"', '#include "generated/MessageLookup.h"', "", "namespace {", ""]
    c.append("const char16_t *const kKeys[] = {")
    c += [f'    u"{k}",' for k in keys]
    c.append("};")
    c.append(f"constexpr int kKeyCount = {len(keys)};")
    for name, table in tables:
        c.append(f"const char16_t *const kTable_{name}[] = {{")
        for k in keys:
            v = table.get(k)
            if v is None or isinstance(v, dict):
                c.append("    nullptr,")
            else:
                c.append(f"    {cpp_string(v)},")
        c.append("};")
    select_keys = [k for k in keys if kinds[k][0] == "select"]
    for name, table in tables:
        for k in select_keys:
            cases = table.get(k)
            c.append(f"const MessageLookup::SelectCase kSelect_{name}_{k}[] = {{")
            if cases:
                for case, text in cases.items():
                    c.append(f'    {{u"{case}", {cpp_string(text)}}},')
            c.append("    {nullptr, nullptr},")
            c.append("};")
    c.append("const char16_t *const kSelectKeys[] = {")
    c += [f'    u"{k}",' for k in select_keys]
    c.append("};")
    c.append("const MessageLookup::Table kTables[] = {")
    for name, table in tables:
        selects = ", ".join(f"kSelect_{name}_{k}" for k in select_keys)
        c.append(f'    {{u"{name}", kTable_{name}, {{{selects}}}}},')
    c.append("};")
    c += ["", "} // namespace", ""]
    c.append("const MessageLookup::Catalog &MessageLookup::catalog()")
    c.append("{")
    c.append(f"    static const Catalog catalog{{kKeys, kKeyCount, kTables, {len(tables)}}};")
    c.append("    return catalog;")
    c.append("}")
    c.append("")
    c.append("QStringList S::selectChoices(const QString &key)")
    c.append("{")
    c.append("    for (int i = 0; i < kSelectMessageCount; ++i) {")
    c.append("        if (QStringView(kSelectKeys[i]) == key)")
    c.append("            return MessageLookup::choices(i);")
    c.append("    }")
    c.append("    return {};")
    c.append("}")
    c.append("")
    for i, k in enumerate(keys):
        kind, args = kinds[k]
        n = cpp_name(k)
        if kind == "text":
            c.append(f"QString S::{n}() const {{ return MessageLookup::text({i}); }}")
        elif kind == "function":
            params = ", ".join(f"const QString &{a}" for a in args)
            names = ", ".join(f'{{u"{a}", {a}}}' for a in args)
            c.append(f"QString S::{n}({params}) const {{ return MessageLookup::format({i}, {{{names}}}); }}")
        else:
            idx = select_keys.index(k)
            c.append(f"QString S::{n}(const QString &choice) const {{ return MessageLookup::select({idx}, choice); }}")
    c.append("")

    kc = ["// Generated from the message tables by tools/gen_messages.py; do not edit.",
          "#pragma once", "", f"constexpr int kSelectMessageCount = {len(select_keys)};", ""]

    out_dir.mkdir(parents=True, exist_ok=True)
    for fname, lines in (("S.h", h), ("S.cpp", c), ("MessageCounts.h", kc)):
        text = "\n".join(lines) + "\n"
        p = out_dir / fname
        if not p.exists() or p.read_text(encoding="utf-8") != text:
            p.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
