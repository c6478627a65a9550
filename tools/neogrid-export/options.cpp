/*
 * Keeps the command-line options of neogrid-export in one constexpr table and builds both the
 * parser's options and the --help text from it. addOptions() walks the table to register the
 * entries, while helpText() puts usage lines first and then the entries again, picked out by
 * Section. Code elsewhere names an option by its Opt value, and optionName() and flag() turn that
 * into text through spec(). The usage lines name their options by hand, so a new entry reaches the
 * parser and its section by itself but appears in a usage line only when usageLines() lists it.
 * The table is constant and nothing else is shared, so the functions may be called in any order.
 */
#include "options.h"
#include <QCommandLineParser>
#include <QStringList>
#include <initializer_list>

namespace {

// Decides under which heading of --help an entry is listed; it has no effect on parsing. The
// headings stand in helpText(), so a new value also needs a section() call there, or its options
// would parse but be absent from the help.
enum class Section { Connection, Export, Check, Keep, Folders, Program };

// One option as plain pointers to string literals, which lets the whole table be constexpr and
// need no construction at start-up.
struct Spec
{
    // Needs exactly one entry per Opt value: spec() stops at the first match and has no answer for
    // a value without one.
    Opt id;
    // Without the dashes, which flag() adds. It is read as Latin-1, unlike the help text, which is
    // read as UTF-8.
    const char *name;
    const char *value;          // the value's name in --help; null for a switch
    // The help string repeats the default in words ("31" and "default 31" for --max-days), so the
    // two must change together. It is null for --lock-wait although its help names 30, because
    // ORBEX_FOLDER_LOCK_WAIT may supply the value and the parser must not hide that.
    const char *defaultValue;   // null for none
    Section section;
    const char *help;   // lines joined by \n
};

// The one table. Order: as --help lists them within their section.
constexpr Spec kOptions[] = {
    {Opt::Server, "server", "URI", nullptr, Section::Connection,
     "sqlite:FOLDER, postgresql://host:port/db or an Oracle name\n"
     "(default: environment ORBEX_SERVER); a sqlite folder\n"
     "must hold the ERP's databases (orbex-erp creates them)"},
    {Opt::User, "user", "NAME", nullptr, Section::Connection,
     "database user (default: ORBEX_USER_NAME; an empty name\n"
     "is refused)"},
    {Opt::Company, "company", "N", nullptr, Section::Connection, "the session's default company (default: 0)"},
    {Opt::PasswordFile, "password-file", "FILE", nullptr, Section::Connection,
     "the user's password: the file's first line (a regular\n"
     "file of at most 64 KiB); else ORBEX_PASSWORD; never the\n"
     "command line"},
    {Opt::Integration, "integration", "ID", "0", Section::Export, "one integration; 0 (default) for all active ones"},
    {Opt::From, "from", "DATE", nullptr, Section::Export, "the period's first day (YYYY-MM-DD), with --to"},
    {Opt::To, "to", "DATE", nullptr, Section::Export, "the period's last day, included; no later than today"},
    {Opt::Period, "period", "NAME", nullptr, Section::Export,
     "instead of --from/--to: missed, yesterday, today,\n"
     "previous-month, current-month (to yesterday),\n"
     "previous-week (Monday to Sunday); missed: for each\n"
     "integration every day after its last successful\n"
     "automatic run up to yesterday, one run per day in\n"
     "order (yesterday alone when it has none)"},
    {Opt::MaxDays, "max-days", "DAYS", "31", Section::Export,
     "with missed: at most the last DAYS days (default 31);\n"
     "older missed days are named in an error and the run\n"
     "exits 3"},
    {Opt::Daily, "daily", nullptr, nullptr, Section::Export,
     "with --from/--to or a period name: one run per day, each\n"
     "with its own set and history row, as the nights would\n"
     "have written them"},
    {Opt::Summary, "summary", nullptr, nullptr, Section::Export,
     "also write the NeoGrid sell-out summary (SELLOUTALL)"},
    {Opt::Timings, "timings", nullptr, nullptr, Section::Export, "print the seconds each file took to stderr"},
    {Opt::LockWait, "lock-wait", "SECONDS", nullptr, Section::Export,
     "how long to wait for an output folder that another\n"
     "run is writing (default 30, or ORBEX_FOLDER_LOCK_WAIT);\n"
     "then that integration fails"},
    {Opt::Jobs, "jobs", "N", "1", Section::Export,
     "up to N integrations at once, each on its own\n"
     "connection (default 1); one folder's integrations\n"
     "run one after another"},
    {Opt::DryRun, "dry-run", nullptr, nullptr, Section::Export,
     "print the integrations, days, folders and file names the\n"
     "run would write, and write nothing (no file, no row)"},
    {Opt::ListFolders, "list-folders", nullptr, nullptr, Section::Check,
     "print the output folder of each active integration (or\n"
     "of --integration ID), one per line, and export nothing:\n"
     "the folders the scheduled run's account must write"},
    {Opt::CheckConfig, "check-config", nullptr, nullptr, Section::Check,
     "check the settings and password files, the connect and\n"
     "the role, every privilege the export needs, and each\n"
     "active integration's folder: one line per check,\n"
     "exit 0 when all pass, 1 otherwise; exports nothing"},
    {Opt::PruneHistory, "prune-history", nullptr, nullptr, Section::Keep,
     "with --older-than: remove the history rows older than\n"
     "DAYS days and their files' rows, keeping each\n"
     "integration's last set in each folder and its last\n"
     "successful automatic day; needs a login that may\n"
     "delete them (neither of the module's roles may)"},
    {Opt::OlderThan, "older-than", "DAYS", nullptr, Section::Keep, "the age, in whole days, of the rows to remove"},
    {Opt::Verify, "verify", nullptr, nullptr, Section::Folders,
     "compare each active integration's folder (or the one of\n"
     "--integration) with the last set it published: one\n"
     "line per file, unchanged, changed (its SHA-256 or size\n"
     "differs), missing, or unknown (a file of the\n"
     "integration's names that is not in that set); exit 0\n"
     "when everything matches, 1 otherwise"},
    {Opt::Status, "status", nullptr, nullptr, Section::Folders,
     "per active integration (or --integration): the last day\n"
     "exported, days behind yesterday, the last run's result\n"
     "and cause, whether its folder still matches its sets;\n"
     "exit 0 when every one is current and matching, else 1\n"
     "(for a monitoring agent or systemd's OnFailure=)"},
    {Opt::Json, "json", nullptr, nullptr, Section::Folders, "with --status: one JSON document instead of lines"},
    {Opt::Help, "help", nullptr, nullptr, Section::Program, "this text"},
    {Opt::Version, "version", nullptr, nullptr, Section::Program, "the program's version"},
};

// Searches the table from the top. The reference points into the constant table, so it stays valid
// for the whole run.
const Spec &spec(Opt option)
{
    for (const Spec &s : kOptions)
        if (s.id == option)
            return s;
    // Reached only when an Opt value has no table entry. That is undefined behaviour and not an
    // error that could be caught, so an enumerator added in options.h needs its entry in the same
    // change.
    Q_UNREACHABLE();
}

// "--name VALUE", or "--name" for a switch.
QString withValue(Opt option)
{
    const Spec &s = spec(option);
    return s.value ? flag(option) + u' ' + QLatin1String(s.value) : flag(option);
}

// Square brackets mark a part that may be left out: Opt::Json gives "[--json]" and Opt::User gives
// "[--user NAME]".
QString optional(Opt option)
{
    return u'[' + withValue(option) + u']';
}

// One usage form: its parts joined and wrapped under the program's name.
QString usage(const QString &first, const QStringList &parts)
{
    // "Usage: neogrid-export" is 21 characters and a space follows it, so 22 blanks put a
    // continuation line exactly under the first part.
    const QString indent(22, u' ');
    // out collects the whole text; line repeats only its last line, so that line.size() is the
    // current column.
    QString out = first, line = first;
    for (const QString &part : parts) {
        // The 1 is the separating space. In the first form the line is 87 characters long after
        // "[--password-file FILE]"; "[--integration ID]" would make it 87 + 1 + 18 = 106, over 96,
        // so it moves to the next line. A part is not split, which keeps the bracketed
        // --from/--to/--period choice together.
        if (line.size() + 1 + part.size() > 96) {
            out += u'\n' + indent;
            // The indent already ends in blanks, so this branch adds no separating space as the
            // other one does.
            line = indent;
        } else {
            out += u' ';
            line += u' ';
        }
        out += part;
        line += part;
    }
    return out + u'\n';
}

QString usageLines()
{
    const QStringList login{optional(Opt::Server), optional(Opt::User)};
    // operator+ makes a new list and leaves login as it is, for the --prune-history form below,
    // which shows no --integration.
    const QStringList one = login + QStringList{optional(Opt::Integration)};
    QString text =
        usage(QStringLiteral("Usage: neogrid-export"),
              QStringList{optional(Opt::Server), optional(Opt::User), optional(Opt::Company),
                          optional(Opt::PasswordFile), optional(Opt::Integration),
                          u'(' + withValue(Opt::From) + u' ' + withValue(Opt::To) + QStringLiteral(" | ")
                              + withValue(Opt::Period) + u')',
                          optional(Opt::Daily), optional(Opt::Summary), optional(Opt::Timings), optional(Opt::LockWait),
                          optional(Opt::Jobs), optional(Opt::MaxDays), optional(Opt::DryRun)});
    // Seven blanks take the place of "Usage: ", so this is also 21 characters long and the indent
    // in usage() fits it too.
    const QString again = QStringLiteral("       neogrid-export");
    // The mode goes in without brackets because it is what selects the form; the options before it
    // stay optional.
    for (Opt mode : {Opt::Verify, Opt::ListFolders, Opt::CheckConfig})
        text += usage(again, one + QStringList{withValue(mode)});
    text += usage(again, one + QStringList{withValue(Opt::Status), optional(Opt::Json)});
    text += usage(again, login + QStringList{withValue(Opt::PruneHistory), withValue(Opt::OlderThan)});
    return text;
}

// One entry of the help: the option on the left and its description from column 22 on.
QString describe(const Spec &s)
{
    const QString indent(22, u' ');
    QString head = QStringLiteral("  ") + withValue(s.id);
    // "  --server URI" has 14 characters and is padded to 22. "  --password-file FILE" has exactly
    // 22, which would leave no gap before the description, so it gets a line of its own and the
    // description starts below it.
    head = head.size() < 22 ? head.leftJustified(22) : head + u'\n' + indent;
    // Each \n inside the help string is followed by the indent, so the table's strings carry no
    // leading blanks of their own.
    return head + QString::fromUtf8(s.help).replace(u'\n', u'\n' + indent) + u'\n';
}

// Keeps the table's order, so moving an entry within the table moves it in the help. A section
// without entries gives an empty string.
QString section(Section which)
{
    QString text;
    for (const Spec &s : kOptions)
        if (s.section == which)
            text += describe(s);
    return text;
}

}   // namespace

QString optionName(Opt option)
{
    return QLatin1String(spec(option).name);
}

QString flag(Opt option)
{
    return QStringLiteral("--") + optionName(option);
}

// Must run before the command line is parsed. The options get no description here, because the
// help is made by helpText() and not by Qt's own help output.
void addOptions(QCommandLineParser &parser)
{
    for (const Spec &s : kOptions) {
        QStringList names{QLatin1String(s.name)};
        // Adds -h as a second name. The long name stays in the list, so asking the parser for
        // optionName(Opt::Help) finds either spelling.
        if (s.id == Opt::Help)
            names.prepend(QStringLiteral("h"));
        QCommandLineOption o(names);
        // A value name is what makes Qt expect a value after the option; without one it is a
        // switch. It is lower-cased only for the parser, "URI" becoming "uri".
        if (s.value)
            o.setValueName(QString::fromLatin1(s.value).toLower());
        // value() then returns this text when the option was not given, while isSet() still
        // answers false, so a caller can tell a default from a typed value.
        if (s.defaultValue)
            o.setDefaultValue(QLatin1String(s.defaultValue));
        parser.addOption(o);
    }
}

// The order of the section() calls sets the order of the help, and Program comes last with just a
// blank line in place of a heading. The closing paragraphs on output and exit status are plain
// text, so a change to those rules has to be made here as well as in the table.
QString helpText()
{
    return usageLines()
        + QStringLiteral("\n"
                         "Exports the NeoGrid / Mtrix v11 files of every active integration (or one)\n"
                         "for a period, writing each integration's files into its folder and one\n"
                         "history row per integration (marked \"Automático\").\n"
                         "\n"
                         "Connection (as the host ERP would connect):\n")
        + section(Section::Connection)
        + QStringLiteral("  The application role's password comes from ORBEX_ROLE_PASSWORD or the\n"
                         "  settings file: ORBEX_CONFIG, else /etc/orbex/orbex.conf, else\n"
                         "  ~/.config/orbex/orbex.conf, never the working folder (see orbex.conf(5)).\n"
                         "\n"
                         "What to export:\n")
        + section(Section::Export)
        + QStringLiteral("\n"
                         "Checking before the night:\n")
        + section(Section::Check)
        + QStringLiteral("\n"
                         "Keeping the history:\n")
        + section(Section::Keep)
        + QStringLiteral("\n"
                         "Checking the folders:\n")
        + section(Section::Folders) + QStringLiteral("\n") + section(Section::Program)
        + QStringLiteral("\n"
                         "Output: per integration, the files written with their line counts or the\n"
                         "error, then one result line. Each failed integration's cause also goes to\n"
                         "stderr as one line, and progress when stderr is a terminal. Control\n"
                         "characters in names, folders and messages are shown escaped (\\n, \\xHH).\n"
                         "Under systemd's journal (JOURNAL_STREAM) each stderr line starts with its\n"
                         "priority: <3> error, <4> warning, <6> information.\n"
                         "A closed standard output or error does not stop the run.\n"
                         "Exit status: 0 every integration succeeded (a run of all that finds none\n"
                         "active warns and exits 0); 1 an integration failed or a history row was not\n"
                         "written; 2 bad usage, configuration or connection, or --integration names\n"
                         "one that does not exist, is inactive or has no enabled products; 3 every\n"
                         "integration succeeded but --max-days left missed days out (named at error\n"
                         "level);\n"
                         "129 / 130 / 143 stopped by SIGHUP / SIGINT / SIGTERM: the file being written\n"
                         "is discarded, a query under way is interrupted, the integration's history\n"
                         "row says so and no further integration starts.\n"
                         "\n"
                         "See neogrid-export(1) and orbex.conf(5).\n");
}
