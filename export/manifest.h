#pragma once
#include "export/exportfile.h"
#include "export/folderidentity.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// The manifest: one row per file a run published (name, bytes, lines,
// SHA-256) under the run's history key, in orbex_ven.historico_neogrid_arquivo.
// It is what proves later which set a receiver got, and who owns a name in
// a folder.
namespace Manifest {

// A folder as the system finds it, so that "/out", "/out/" and a link to it
// are one folder. A folder that does not exist is only cleaned.
QString resolvedFolder(const QString &folder);

// A name the manifest takes: no "/", "\" or "..", so it cannot lead out of its folder.
bool isPlainFileName(const QString &name);
// Whether a set recorded with this journal identity (empty for a set from
// before the journal) and path went to the folder `here`.
bool sameFolder(const FolderIdentity &here, const QString &recordedIdentity, const QString &recordedPath);

// Inserts one row per file, `ordem` 1.. in the list's order; refuses a name
// that is not plain.
void write(Connection &c, double historyId, const QList<GeneratedFile> &files);

struct Publisher
{
    double historyId = 0;
    int integration = 0;
    int company = 0;
};
// The run that last published `fileName` into `folder` (resolved), if any.
std::optional<Publisher> lastPublisher(Connection &c, const QString &folder, const QString &fileName);

// Whether `fileName` is one of the names the integration's layout writes
// (ExportLayout::namePattern).
bool isIntegrationFileName(const QString &fileName, const QString &layout, int company, const QString &tag);

struct VerifiedFile
{
    enum State { Unchanged, Changed, Missing, Unknown, Stale, Staging };
    State state = Unchanged;
    QString path;
    QString detail;   // why a file counts as changed
};

struct VerifiedSet
{
    int integration = 0;
    int company = 0;
    double historyId = 0;   // the last set's; 0: the integration never published a set
    int earlierSets = 0;    // the integration's earlier sets in the same folder
    QDateTime publishedAt;
    QString folder;   // where the set went, as stored in its history row
    QList<VerifiedFile> files;
    bool matches() const;
};

// Checks the folder of each active integration (or of the one given, active
// or not) against every set it published there, after finishing or undoing
// a set left half published: each file against the newest manifest row of
// its name (unchanged or changed), the last set's files that are gone
// (missing), an older set's file beside a newer set of its date that did not
// have it (stale), staging left behind, and files of the integration's own
// names that no set recorded (unknown), leaving out those another
// integration published there last.
QList<VerifiedSet> verify(Connection &c, int integration);

// One line per integration, one per file and a closing line ("OK: ..." when
// everything matches, "FAILED: ..." otherwise).
QStringList report(const QList<VerifiedSet> &sets);

}
