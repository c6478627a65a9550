#pragma once

class Connection;
struct ExportRunSettings;

// --dry-run: prints the integrations, days, folders and file names a run of
// `settings` would write, and writes nothing (no file, no row). Returns the
// number of exports it found; selection errors propagate.
int printRunPlan(Connection &c, const ExportRunSettings &settings);
