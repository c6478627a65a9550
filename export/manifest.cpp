/*
 * Records the files a run published and later checks a folder against those records. write stores
 * one row per file. verify goes through the integrations, loads the recorded sets of each, lets a
 * half-finished publication be recovered, and compares names, sizes and hashes with the disk;
 * report turns the outcome into text. Recovery has to come before the comparison, and the sets are
 * loaded again after it, because it can add a set that counts. Much of the logic relies on sets
 * being ordered newest first.
 */
#include "export/manifest.h"
#include "data/query.h"
#include "data/readcursor.h"
#include "export/folderlock.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/layouts.h"
#include "export/publication.h"
#include "export/sha256.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sql(const char *name)
{
    return TF_IntegracaoNeoGridDataModule::querySql(QString::fromLatin1(name));
}

QString osReason(int err)
{
    // strerror may reuse its buffer, so the text is copied at once.
    return QString::fromLocal8Bit(std::strerror(err));
}

// The SHA-256 (lower-case hex) and size of a regular file, read without
// following a link; a FIFO planted under the name cannot hang the open.
bool hashFile(const QString &path, QByteArray *sha256, qint64 *bytes, int *err)
{
    // O_NOFOLLOW makes a link under this name fail with ELOOP, which checkFile reports as not a
    // regular file; links among the parent folders are still followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    struct stat st
    {};
    // The type is taken from the open descriptor and not from the path, so the file checked is the
    // very one that gets hashed, even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    Sha256 hash;
    const bool read = hash.addFile(fd, bytes, err);
    ::close(fd);
    // The hash is handed over only after a complete read, so a caller must look at the result
    // before using it.
    if (read)
        *sha256 = hash.hexResult();
    return read;
}
}

namespace Manifest {

QString resolvedFolder(const QString &folder)
{
    const QFileInfo info(folder);
    // Resolves links and "..", but is empty for a folder that does not exist; the cleaned absolute
    // path then stands in, so such a folder still has a form to compare.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isPlainFileName(const QString &name)
{
    // With both slashes and the dot names refused, a name joined to a folder stays directly inside
    // it.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\');
}

// A recorded identity decides alone: an equal path does not count when the folder now there has
// another key, or cannot be identified.
bool sameFolder(const FolderIdentity &here, const QString &recordedIdentity, const QString &recordedPath)
{
    // The journal's identity; a set recorded before it had one, by its path now.
    if (!recordedIdentity.isEmpty())
        return here.valid() && recordedIdentity == here.key;
    // Without a recorded identity, the path is identified as it stands today; if that fails, the
    // resolved paths are compared as text.
    const FolderIdentity then = FolderIdentity::of(recordedPath);
    return then.valid() ? then == here : then.resolved == here.resolved;
}

void write(Connection &c, double historyId, const QList<GeneratedFile> &files)
{
    // Names are checked as the loop goes, so a refused third name throws after two rows were
    // already executed. A caller that wants all rows or none needs a transaction around this.
    Query q(&c);
    q.setSql(sql("Q_historicoArquivo"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const GeneratedFile &f = files[i];
        // Whoever reads the manifest back opens its names inside the folder.
        if (!isPlainFileName(f.fileName))
            throw ExportFileError(QStringLiteral("Nome de arquivo recusado no manifesto: %1").arg(f.fileName));
        // The id travels as a double, which is exact for whole numbers up to 2^53.
        q.paramByName(QStringLiteral("id_historico_neogrid")).setAsFloat(historyId);
        // Counts from 1 in the list's order, which makes that order part of the record.
        q.paramByName(QStringLiteral("ordem")).setAsInteger(i + 1);
        q.paramByName(QStringLiteral("nome_arquivo")).setAsString(f.fileName);
        q.paramByName(QStringLiteral("tamanho_bytes")).setAsInteger(f.bytes);
        q.paramByName(QStringLiteral("quantidade_linhas")).setAsInteger(f.lines);
        q.paramByName(QStringLiteral("sha256")).setAsString(QString::fromLatin1(f.sha256));
        q.execSql();
    }
}

std::optional<Publisher> lastPublisher(Connection &c, const QString &folder, const QString &fileName)
{
    const FolderIdentity here = FolderIdentity::of(folder);
    ReadCursor q(&c);
    q.setSql(sql("Q_PublicacoesArquivo"));
    q.paramByName(QStringLiteral("nome_arquivo")).setAsString(fileName);
    q.open();
    // The first row whose folder is this one wins, so the query must give the newest publication
    // first. Rows of the same file name in other folders are passed over.
    for (; !q.eof(); q.next()) {
        if (!sameFolder(here, q.fieldByName(QStringLiteral("identidade_pasta")).asString(),
                        q.fieldByName(QStringLiteral("caminho_arquivos")).asString()))
            continue;
        return Publisher{q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat(),
                         q.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger(),
                         q.fieldByName(QStringLiteral("codigo_empresa")).asInteger()};
    }
    return std::nullopt;
}

bool isIntegrationFileName(const QString &fileName, const QString &layout, int company, const QString &tag)
{
    return exportLayout(layout).namePattern(company, tag).match(fileName).hasMatch();
}

bool VerifiedSet::matches() const
{
    // A set without files matches, and that includes an integration with no recorded set.
    for (const VerifiedFile &f : files)
        if (f.state != VerifiedFile::Unchanged)
            return false;
    return true;
}

namespace {
// A file of the set against what the manifest recorded.
VerifiedFile checkFile(const QString &path, qint64 bytes, const QByteArray &sha256)
{
    // When size and hash agree the state is never assigned, so its initial value has to be
    // Unchanged.
    VerifiedFile f;
    f.path = path;
    QByteArray found;
    qint64 size = 0;
    int err = 0;
    if (hashFile(f.path, &found, &size, &err)) {
        // A file of 900 bytes recorded with 1200 gives "900 bytes, the set had 1200"; the hashes
        // are compared only when the sizes agree.
        if (size != bytes) {
            f.state = VerifiedFile::Changed;
            f.detail = QStringLiteral("%1 bytes, the set had %2").arg(size).arg(bytes);
        } else if (found != sha256) {
            f.state = VerifiedFile::Changed;
            f.detail = QStringLiteral("SHA-256 differs");
        }
    } else if (err == ENOENT) {
        f.state = VerifiedFile::Missing;
    } else {
        // Any other failure, such as a denied read, counts as Changed with its reason, so a file
        // that could not be read does not pass as unchanged.
        f.state = VerifiedFile::Changed;
        f.detail = err == EINVAL || err == ELOOP ? QStringLiteral("not a regular file") : osReason(err);
    }
    return f;
}

// One published set, rebuilt from its manifest rows. checkSets keeps pointers to these sets and
// their files, so the list must not change while it runs.
struct RecordedSet
{
    double historyId = 0;
    QDateTime publishedAt;
    QString folder;
    QString identity;
    struct File
    {
        QString name;
        qint64 bytes = 0;
        QByteArray sha256;
    };
    QList<File> files;
};

// Every set of the integration that still counts, newest first.
QList<RecordedSet> recordedSets(Connection &c, int integration)
{
    QList<RecordedSet> sets;
    Query q(&c);
    q.setSql(sql("Q_ConjuntosIntegracao"));
    q.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(integration);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const double id = q.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat();
        // Each row is one file with its set's columns repeated, and a new set begins where the id
        // changes: ids 9, 9, 8 give a set of two files and a set of one. Rows of one set must
        // therefore come next to each other.
        if (sets.isEmpty() || sets.last().historyId != id) {
            RecordedSet s;
            s.historyId = id;
            s.publishedAt = q.fieldByName(QStringLiteral("data_integracao")).asDateTime();
            s.folder = q.fieldByName(QStringLiteral("caminho_arquivos")).asString();
            s.identity = q.fieldByName(QStringLiteral("identidade_pasta")).asString();
            sets << s;
        }
        // The hash is trimmed so that padding around the stored text does not make equal hashes
        // differ.
        sets.last().files << RecordedSet::File{q.fieldByName(QStringLiteral("nome_arquivo")).asString(),
                                               q.fieldByName(QStringLiteral("tamanho_bytes")).asLargeInt(),
                                               q.fieldByName(QStringLiteral("sha256")).asString().trimmed().toLatin1()};
    }
    q.close();
    return sets;
}

// Finishes or undoes what a run left half published in the folder, as a run
// would; true when it did.
bool recoverFolder(Connection &c, const QString &folder)
{
    try {
        // The lock object lives until the result is computed, so recovery runs with the folder
        // held. Exceptions other than ExportFileError pass on to the caller of verify.
        const FolderLock lock(folder, FolderLock::defaultTimeoutMs());
        return lock.held() && !Publication::recover(c, folder, lock.identity()).isEmpty();
    } catch (const ExportFileError &) {
        // Held by a run all along, or not ours to hold: checked as it stands.
        return false;
    }
}

// Checks every set the integration still has in the folder of its last set:
// each file there against the newest manifest row of its name, the last
// set's files that are gone, an older set's file beside a newer set of its
// stamp without it (stale), staging left behind, and files of its names no
// set recorded (unknown, unless another integration published them last).
void checkSets(Connection &c, VerifiedSet &set, const QList<RecordedSet> &all, const QString &layout,
               const QString &tag)
{
    // The list must not be empty; verify makes sure of it.
    const RecordedSet &last = all.first();
    set.historyId = last.historyId;
    set.publishedAt = last.publishedAt;
    set.folder = last.folder;
    const FolderIdentity here = FolderIdentity::of(set.folder);
    QList<const RecordedSet *> inFolder;
    for (const RecordedSet &s : all)
        if (sameFolder(here, s.identity, s.folder))
            inFolder << &s;
    // With the last set among them, three sets in the folder give two earlier ones.
    set.earlierSets = int(inFolder.size()) - 1;
    // The newest row of each name, and which set it belongs to.
    QHash<QString, std::pair<const RecordedSet *, const RecordedSet::File *>> newest;
    // The sets run from newest to oldest, so the first row met for a name is its newest and the
    // later ones are ignored.
    for (const RecordedSet *s : inFolder)
        for (const RecordedSet::File &f : s->files)
            if (!newest.contains(f.name))
                newest.insert(f.name, {s, &f});

    // Hidden adds dot files, and System adds FIFOs, sockets and broken links, which would
    // otherwise go unseen by the check.
    const QStringList entries =
        QDir(set.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Names still to be dealt with: those of the last set are taken out as they are checked, so
    // the second loop does not list them twice.
    QSet<QString> present(entries.cbegin(), entries.cend());
    // The last set's files first, in publishing order, then the rest by name.
    for (const RecordedSet::File &f : last.files) {
        if (!isPlainFileName(f.name)) {
            set.files << VerifiedFile{VerifiedFile::Changed, f.name, QStringLiteral("not a plain file name; not read")};
            continue;
        }
        set.files << checkFile(joinExportPath(set.folder, f.name), f.bytes, f.sha256);
        present.remove(f.name);
    }
    for (const QString &name : entries) {
        if (!present.contains(name))
            continue;
        const QString path = joinExportPath(set.folder, name);
        // Tested before the manifest and the name pattern, so a staging entry is reported whatever
        // else its name might match.
        if (name.startsWith(ExportFile::stagingPrefix())) {
            set.files << VerifiedFile{VerifiedFile::Staging, path, {}};
            continue;
        }
        const auto row = newest.constFind(name);
        if (row != newest.cend()) {
            // A listed name can fail this only by holding a backslash, as the dot names are
            // filtered out and no entry holds a "/". It is not opened.
            if (!isPlainFileName(name))
                continue;
            VerifiedFile f = checkFile(path, row->second->bytes, row->second->sha256);
            // Only an intact file can be stale; a changed one keeps that state and its detail.
            if (f.state == VerifiedFile::Unchanged) {
                // An older set's file beside a newer set of its stamp that did not have it.
                const QString stamp = nameStamp(name);
                // Run 8 published SELLOUT and SELLOUTALL of 20240131, and run 9 only SELLOUT. The
                // newest row of SELLOUTALL is run 8's, but run 9 has its stamp, so the file is
                // stale. The walk starts at the newest set and stops at the file's own, which
                // needs ids that grow with each run.
                for (const RecordedSet *s : inFolder) {
                    if (s->historyId <= row->first->historyId)
                        break;
                    const bool sameStamp =
                        std::any_of(s->files.cbegin(), s->files.cend(),
                                    [&](const RecordedSet::File &o) { return nameStamp(o.name) == stamp; });
                    if (sameStamp) {
                        f.state = VerifiedFile::Stale;
                        f.detail = QStringLiteral("of run %1; run %2 published its date without it")
                                       .arg(QString::number(row->first->historyId, 'f', 0),
                                            QString::number(s->historyId, 'f', 0));
                        break;
                    }
                }
            }
            set.files << f;
            continue;
        }
        // A name that no set has and that does not fit this integration's pattern is none of its
        // business and is left out of the result.
        if (!isIntegrationFileName(name, layout, set.company, tag))
            continue;
        // Another integration's file of a name like ours is its own.
        const std::optional<Publisher> owner = lastPublisher(c, set.folder, name);
        // With no publisher at all, or with this integration as the publisher of a name its listed
        // sets do not have, the file is reported as unknown.
        if (owner && owner->integration != set.integration)
            continue;
        set.files << VerifiedFile{VerifiedFile::Unknown, path, {}};
    }
}
}

QList<VerifiedSet> verify(Connection &c, int integration)
{
    QList<VerifiedSet> sets;
    Query integrations(&c);
    integrations.setSql(sql("Q_IntegracoesVerificadas"));
    integrations.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(integration);
    integrations.open();
    for (integrations.first(); !integrations.eof(); integrations.next()) {
        VerifiedSet set;
        set.integration = integrations.fieldByName(QStringLiteral("id_integracao_neogrid")).asInteger();
        set.company = integrations.fieldByName(QStringLiteral("codigo_empresa")).asInteger();
        const QString layout = integrations.fieldByName(QStringLiteral("layout_integracao")).asString();
        const QString tag = integrations.fieldByName(QStringLiteral("sigla_nome_arquivo")).asString();
        QList<RecordedSet> recorded = recordedSets(c, set.integration);
        // Only the folder of the newest set is recovered, the same one checkSets examines.
        if (!recorded.isEmpty() && recoverFolder(c, recorded.first().folder))
            recorded = recordedSets(c, set.integration);   // a set it finished counts now
        if (!recorded.isEmpty())
            checkSets(c, set, recorded, layout, tag);
        sets << set;
    }
    return sets;
}

QStringList report(const QList<VerifiedSet> &sets)
{
    QStringList lines;
    int files = 0, wrong = 0;
    for (const VerifiedSet &s : sets) {
        const QString who = QStringLiteral("Integration %1 (company %2)").arg(s.integration).arg(s.company);
        // An integration without a set adds nothing to the wrong count, so it alone does not turn
        // the last line into FAILED.
        if (s.historyId == 0) {
            lines << who + QStringLiteral(": no published set recorded");
            continue;
        }
        // The 'f' format with no decimals writes an id in full, where the default would turn
        // 1234567 into "1.23457e+06".
        lines << QStringLiteral("%1 -> %2: the set of run %3 (%4)%5")
                     .arg(who, s.folder, QString::number(s.historyId, 'f', 0), s.publishedAt.toString(Qt::ISODate),
                          s.earlierSets > 0 ? QStringLiteral(" and %1 earlier set(s)").arg(s.earlierSets) : QString());
        for (const VerifiedFile &f : s.files) {
            // Counts every entry, missing and unknown ones too: five unchanged files and one stale
            // end as "FAILED: 1 of 6".
            ++files;
            switch (f.state) {
            case VerifiedFile::Unchanged: lines << QStringLiteral("  unchanged %1").arg(f.path); break;
            case VerifiedFile::Changed:
                ++wrong;
                lines << QStringLiteral("  changed   %1 (%2)").arg(f.path, f.detail);
                break;
            case VerifiedFile::Missing:
                ++wrong;
                lines << QStringLiteral("  missing   %1").arg(f.path);
                break;
            case VerifiedFile::Unknown:
                ++wrong;
                lines << QStringLiteral("  unknown   %1 (in no recorded set)").arg(f.path);
                break;
            case VerifiedFile::Stale:
                ++wrong;
                lines << QStringLiteral("  stale     %1 (%2)").arg(f.path, f.detail);
                break;
            case VerifiedFile::Staging:
                ++wrong;
                lines << QStringLiteral("  staging   %1 (left behind by a run)").arg(f.path);
                break;
            }
        }
    }
    if (wrong == 0)
        lines << QStringLiteral("OK: %1 integration(s), %2 file(s) as published").arg(sets.size()).arg(files);
    else
        lines << QStringLiteral("FAILED: %1 of %2 file(s) changed, missing, stale or unknown").arg(wrong).arg(files);
    return lines;
}

}
