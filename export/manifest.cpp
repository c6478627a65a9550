#include "export/manifest.h"
#include "data/query.h"
#include "data/readcursor.h"
#include "export/integracaoneogriddatamodule.h"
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
    return QString::fromLocal8Bit(std::strerror(err));
}

// The SHA-256 (lower-case hex) and size of a regular file, read without
// following a link; a FIFO planted under the name cannot hang the open.
bool hashFile(const QString &path, QByteArray *sha256, qint64 *bytes, int *err)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(qsizetype(64) * 1024, Qt::Uninitialized);
    *bytes = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), n));
        *bytes += n;
    }
    ::close(fd);
    *sha256 = hash.result().toHex();
    return true;
}
}

namespace Manifest {

QString resolvedFolder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
        && !name.contains(u'\\');
}

bool sameFolder(const FolderIdentity &here, const QString &recordedIdentity, const QString &recordedPath)
{
    // The journal's identity; a set recorded before it had one, by its path now.
    if (!recordedIdentity.isEmpty())
        return here.valid() && recordedIdentity == here.key;
    const FolderIdentity then = FolderIdentity::of(recordedPath);
    return then.valid() ? then == here : then.resolved == here.resolved;
}

void write(Connection &c, double historyId, const QList<GeneratedFile> &files)
{
    Query q(&c);
    q.setSql(sql("Q_historicoArquivo"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const GeneratedFile &f = files[i];
        // Whoever reads the manifest back opens its names inside the folder.
        if (!isPlainFileName(f.fileName))
            throw ExportFileError(QStringLiteral("Nome de arquivo recusado no manifesto: %1").arg(f.fileName));
        q.paramByName(QStringLiteral("id_historico_neogrid")).setAsFloat(historyId);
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
    QString pattern;
    if (layout == QLatin1String("N")) {
        // lpad(company, 2, '0'), which also cuts a longer code to two characters.
        const QString prefix = QStringLiteral("%1").arg(company, 2, 10, QChar(u'0')).left(2);
        pattern = QStringLiteral("^%1_KVD_(CADPROD|CADSITE|POSESTQ|SELLOUT|SELLOUTALL|PDVS)_\\d{8}\\.txt$")
                      .arg(QRegularExpression::escape(prefix));
    } else {
        pattern = QStringLiteral("^(VENDAS|ESTOQUE|CLIENTES|FORCAVENDAS|PRODUTOS)%1\\d{19}\\.TXT$")
                      .arg(QRegularExpression::escape(tag));
    }
    return QRegularExpression(pattern).match(fileName).hasMatch();
}

bool VerifiedSet::matches() const
{
    for (const VerifiedFile &f : files)
        if (f.state != VerifiedFile::Unchanged)
            return false;
    return true;
}

namespace {
// A file of the set against what the manifest recorded.
VerifiedFile checkFile(const QString &path, qint64 bytes, const QByteArray &sha256)
{
    VerifiedFile f;
    f.path = path;
    QByteArray found;
    qint64 size = 0;
    int err = 0;
    if (hashFile(f.path, &found, &size, &err)) {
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
        f.state = VerifiedFile::Changed;
        f.detail = err == EINVAL || err == ELOOP ? QStringLiteral("not a regular file") : osReason(err);
    }
    return f;
}

// The folder's entries named as the integration's files that are not in its set.
void addUnknown(Connection &c, VerifiedSet &set, const QStringList &inSet, const QString &layout, const QString &tag)
{
    const QStringList entries =
        QDir(set.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : entries) {
        if (inSet.contains(name) || !isIntegrationFileName(name, layout, set.company, tag))
            continue;
        // Another integration's file of a name like ours is its own.
        const std::optional<Publisher> owner = lastPublisher(c, set.folder, name);
        if (owner && owner->integration != set.integration)
            continue;
        set.files << VerifiedFile{VerifiedFile::Unknown, joinExportPath(set.folder, name), {}};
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

        Query last(&c);
        last.setSql(sql("Q_UltimoConjunto"));
        last.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(set.integration);
        last.open();
        QStringList inSet;
        for (last.first(); !last.eof(); last.next()) {
            set.historyId = last.fieldByName(QStringLiteral("id_historico_neogrid")).asFloat();
            set.publishedAt = last.fieldByName(QStringLiteral("data_integracao")).asDateTime();
            set.folder = last.fieldByName(QStringLiteral("caminho_arquivos")).asString();
            const QString name = last.fieldByName(QStringLiteral("nome_arquivo")).asString();
            const qint64 bytes = last.fieldByName(QStringLiteral("tamanho_bytes")).asLargeInt();
            const QByteArray sha256 = last.fieldByName(QStringLiteral("sha256")).asString().trimmed().toLatin1();
            inSet << name;
            const VerifiedFile f = checkFile(joinExportPath(set.folder, name), bytes, sha256);
            set.files << f;
        }
        if (set.historyId != 0)
            addUnknown(c, set, inSet, layout, tag);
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
        if (s.historyId == 0) {
            lines << who + QStringLiteral(": no published set recorded");
            continue;
        }
        lines << QStringLiteral("%1 -> %2: the set of run %3 (%4)")
                     .arg(who, s.folder, QString::number(s.historyId, 'f', 0), s.publishedAt.toString(Qt::ISODate));
        for (const VerifiedFile &f : s.files) {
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
                lines << QStringLiteral("  unknown   %1 (not in the last set)").arg(f.path);
                break;
            }
        }
    }
    if (wrong == 0)
        lines << QStringLiteral("OK: %1 integration(s), %2 file(s) as published").arg(sets.size()).arg(files);
    else
        lines << QStringLiteral("FAILED: %1 of %2 file(s) changed, missing or unknown").arg(wrong).arg(files);
    return lines;
}

}
