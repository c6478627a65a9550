/*
 * Keeps the journal row of a published set in step with what happens to its files. begin writes
 * the row and commits nothing itself, mark moves it on in a transaction of its own, and recover
 * reads the rows still pending for a folder, has ExportFileSet settle the files and marks each
 * result.
 */
#include "export/publication.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/queryinterrupt.h"
#include "export/integracaoneogriddatamodule.h"
#include <QDateTime>
#include <QMap>

namespace {
QString sql(const char *name)
{
    return TF_IntegracaoNeoGridDataModule::querySql(QString::fromLatin1(name));
}
}

namespace Publication {

void begin(Connection &c, double historyId, const FolderIdentity &folder, const QString &staging, bool periodEnded)
{
    Query q(&c);
    q.setSql(sql("Q_PublicacaoGrava"));
    q.paramByName(QStringLiteral("id_historico_neogrid")).setAsFloat(historyId);
    q.paramByName(QStringLiteral("situacao")).setAsString(kPublishing);
    q.paramByName(QStringLiteral("identidade_pasta")).setAsString(folder.key);
    q.paramByName(QStringLiteral("pasta_resolvida")).setAsString(folder.resolved);
    q.paramByName(QStringLiteral("pasta_preparo")).setAsString(staging);
    q.paramByName(QStringLiteral("periodo_encerrado")).setAsInteger(periodEnded ? 1 : 0);
    q.paramByName(QStringLiteral("data_situacao")).setAsDateTime(QDateTime::currentDateTime());
    q.paramByName(QStringLiteral("observacao")).setAsString(QString());
    q.execSql();
}

void mark(Connection &c, double historyId, const QString &state, const QString &note)
{
    // The record of what happened to files is never cut short by a stop.
    const QueryInterrupt::Shield shield(c);
    // Declared after the shield, so it is destroyed before it: the commit and any cleanup stay
    // covered.
    Transaction t(c);
    Query q(&c);
    q.setSql(sql("Q_PublicacaoSituacao"));
    q.paramByName(QStringLiteral("id_historico_neogrid")).setAsFloat(historyId);
    q.paramByName(QStringLiteral("situacao")).setAsString(state);
    q.paramByName(QStringLiteral("data_situacao")).setAsDateTime(QDateTime::currentDateTime());
    q.paramByName(QStringLiteral("observacao")).setAsString(note);
    q.execSql();
    t.commit();
}

QList<Recovered> recover(Connection &c, const QString &folder, const FolderIdentity &identity)
{
    struct Pending
    {
        QString staging;
        QList<ExportFileSet::RecordedFile> files;
    };
    // Keyed by history id because the query gives one row per file: a set of three files comes as
    // three rows that fill one entry. Everything is read and the query closed before the first
    // mark commits, and the sets are then settled in ascending id.
    QMap<double, Pending> pending;
    {
        Query q(&c);
        q.setSql(sql("Q_PublicacoesPendentes"));
        q.paramByName(QStringLiteral("identidade_pasta")).setAsString(identity.key);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            Pending &p = pending[q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat()];
            p.staging = q.fieldByName(QStringLiteral("pasta_preparo")).asString();
            p.files << ExportFileSet::RecordedFile{
                q.fieldByName(QStringLiteral("nome_arquivo")).asString(),
                q.fieldByName(QStringLiteral("tamanho_bytes")).asLargeInt(),
                q.fieldByName(QStringLiteral("sha256")).asString().trimmed().toLatin1()};
        }
        q.close();
    }
    QList<Recovered> done;
    for (auto p = pending.cbegin(); p != pending.cend(); ++p) {
        QString note;
        const ExportFileSet::Recovery r = ExportFileSet::recover(folder, p->staging, p->files, &note);
        // Skipped without a mark, so the row stays pending and a later recover finds it again.
        if (r == ExportFileSet::Recovery::Busy)
            continue;
        const QString state = r == ExportFileSet::Recovery::Finished ? kFinished : kUndone;
        // Files first, journal second: a run that ends between the two leaves the row pending, and
        // the next recover takes the set up again.
        mark(c, p.key(), state, note);
        done << Recovered{p.key(), state, note};
    }
    return done;
}

}
