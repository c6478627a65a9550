#pragma once
#include <QString>

class QCommandLineParser;

// Every option of neogrid-export, named once in options.cpp's table: the
// parser, --help (and through it the man page check, cmake/manpage-check.cmake)
// read it, and the code asks for an option by this name only.
enum class Opt {
    Server,
    User,
    Company,
    PasswordFile,
    Integration,
    From,
    To,
    Period,
    MaxDays,
    Daily,
    Summary,
    Timings,
    LockWait,
    Jobs,
    DryRun,
    ListFolders,
    CheckConfig,
    PruneHistory,
    OlderThan,
    Verify,
    Status,
    Json,
    Help,
    Version,
};

// The long name without dashes ("password-file").
QString optionName(Opt option);
// The name as written on the command line ("--password-file").
QString flag(Opt option);
// Adds every option of the table to the parser.
void addOptions(QCommandLineParser &parser);
// The --help text: the usage lines and each option's description, made
// from the table.
QString helpText();
