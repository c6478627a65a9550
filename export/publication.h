#pragma once
#include "export/exportfile.h"
#include "export/folderidentity.h"
#include <QList>
#include <QString>

class Connection;

// The journal of each published set (orbex_ven.publicacao_neogrid): the
// record comes before the files. A run stores the set as being published
// (with its history row and manifest, one commit), renames its files, then
// marks it published (a second commit), all under the folder's lock. A set
// found still "being published" was left by a run that ended between the
// two: whoever next holds that folder finishes or undoes it first.
namespace Publication {
inline const QString kPublishing = QStringLiteral("PUBLICANDO");
inline const QString kPublished = QStringLiteral("PUBLICADO");
inline const QString kFinished = QStringLiteral("CONCLUIDO");   // by a later run
inline const QString kUndone = QStringLiteral("DESFEITO");

// Stores the journal row of history row `historyId` (in the caller's transaction).
void begin(Connection &c, double historyId, const FolderIdentity &folder, const QString &staging, bool periodEnded);
// Moves it to `state`, committed at once.
void mark(Connection &c, double historyId, const QString &state, const QString &note = {});

struct Recovered
{
    double historyId = 0;
    QString state;   // kFinished or kUndone
    QString note;
};
// Finishes or undoes every set left half published in `folder` (held by the
// caller), recording which; a set a live run still holds is left to it.
QList<Recovered> recover(Connection &c, const QString &folder, const FolderIdentity &identity);
}
