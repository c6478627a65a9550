// Faults while a NeoGrid file is written. Whatever goes wrong, a collector
// that takes every file of the output folder finds only complete files:
// nothing half-written or staged is left, a file of an earlier run under the
// same name stays as it was, and the error says what failed.
#include "data/dberror.h"
#include "export/exportfile.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/interruption.h"
#include "neogridtest.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>

using namespace neogrid;

namespace {
enum Fault { QueryFails, MissingFolder, WriteFails, DirectoryAtName, StopRequested };

QString osReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
}

class TestNeoGridFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>();
        loadFixture(*m_db, QStringLiteral("neogrid.sql"));
        m_db->admin().setServerClock(kServerClock);
    }
    void cleanupTestCase() { m_db.reset(); }
    void cleanup()
    {
        ExportFile::failWriteAtLine(0);
        RunInterruption::clear();
    }

    void faultLeavesOnlyCompleteFiles_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("detail query fails after the header") << int(QueryFails);
        QTest::newRow("missing folder") << int(MissingFolder);
        QTest::newRow("write fails part-way (device full)") << int(WriteFails);
        QTest::newRow("a directory stands under the final name") << int(DirectoryAtName);
        QTest::newRow("a stop is requested (signal)") << int(StopRequested);
    }

    void faultLeavesOnlyCompleteFiles()
    {
        QFETCH(int, fault);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());

        // An earlier file of the same run, which must stay as it is.
        const QString earlier = QStringLiteral("01_KVD_CADSITE_20240331.txt");
        dm.gerar_cadsite(1, out.path(), earlier);
        const QByteArray earlierBytes = readAll(QDir(out.path()).filePath(earlier));
        QVERIFY(earlierBytes.endsWith("\r\nE\r\n"));

        const QString name = QStringLiteral("01_KVD_SELLOUT_20240331.txt");
        QString folder = out.path();
        QStringList remaining{earlier};
        QStringList messageParts;
        const auto fullPath = [&] { return QDir::toNativeSeparators(QDir(folder).absoluteFilePath(name)); };
        switch (fault) {
        case QueryFails:
            writeFile(QDir(folder).filePath(name), "older run");
            remaining << name;
            dm.query(QStringLiteral("Q_Vendas"))
                .setSql(QStringLiteral("select 'V' tipo_registro from orbex_ven.tabela_inexistente\n"
                                       " where 1 = :id_integracao_neogrid and :data_inicial <= :data_final"));
            messageParts << QStringLiteral("tabela_inexistente");
            break;
        case MissingFolder:
            folder = QDir(out.path()).filePath(QStringLiteral("nao_existe"));
            messageParts << fullPath() << osReason(ENOENT);
            break;
        case WriteFails:
            writeFile(QDir(folder).filePath(name), "older run");
            remaining << name;
            ExportFile::failWriteAtLine(3);   // the second detail line
            messageParts << fullPath() << osReason(ENOSPC);
            break;
        case StopRequested:
            writeFile(QDir(folder).filePath(name), "older run");
            remaining << name;
            RunInterruption::request(SIGTERM);
            break;
        case DirectoryAtName:
            QVERIFY(QDir(folder).mkdir(name));
            remaining << name;
            messageParts << fullPath() << osReason(EISDIR);
            break;
        }

        QString message;
        try {
            dm.gerar_sellout(1, folder, name, kDataInicial, kDataFinal);
        } catch (const std::exception &e) {
            message = errorText(e);
        }
        QVERIFY2(!message.isEmpty(), "the generator must raise the fault");
        for (const QString &part : messageParts)
            QVERIFY2(message.contains(part), qPrintable(QStringLiteral("\"%1\" lacks \"%2\"").arg(message, part)));

        remaining.sort();
        QCOMPARE(entries(out.path()), remaining);
        QCOMPARE(readAll(QDir(out.path()).filePath(earlier)), earlierBytes);
        if (fault == DirectoryAtName)
            QVERIFY(entries(QDir(out.path()).filePath(name)).isEmpty());
        if (fault == QueryFails || fault == WriteFails || fault == StopRequested)
            QCOMPARE(readAll(QDir(out.path()).filePath(name)), QByteArray("older run"));

        // The module's queries are closed again: the next file of the run is written.
        ExportFile::failWriteAtLine(0);
        RunInterruption::clear();
        const QString next = QStringLiteral("01_KVD_PDVS_20240331.txt");
        dm.gerar_pdvs(1, out.path(), next, kDataInicial, kDataFinal);
        QVERIFY(readAll(QDir(out.path()).filePath(next)).endsWith("\r\nE\r\n"));
    }

    // Within one set a second file of a name already staged cannot be
    // created, and its failure leaves the staged one to be published.
    void sameNameTwiceInASet()
    {
        QTemporaryDir out;
        QVERIFY(out.isValid());
        ExportFileSet set(out.path());
        ExportFile first(set, QStringLiteral("X.TXT"));
        first.addLine(QByteArray("first"));
        first.commit();
        QVERIFY_THROWS_EXCEPTION(ExportFileError, ExportFile(set, QStringLiteral("X.TXT")));
        set.publish();
        QCOMPARE(entries(out.path()), QStringList{QStringLiteral("X.TXT")});
        QCOMPARE(readAll(QDir(out.path()).filePath(QStringLiteral("X.TXT"))),
                 QByteArray("\xEF\xBB\xBF"
                            "first\r\n"));
    }

    // A file name comes from the integration's data (its tag): one that
    // names a folder is refused, and nothing is written outside the folder.
    void fileNameCannotLeaveTheFolder()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString out = QDir(root.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        QString message;
        try {
            dm.gerar_cadsite(1, out, QStringLiteral("../VENDAS.TXT"));
        } catch (const std::exception &e) {
            message = errorText(e);
        }
        QVERIFY2(message.startsWith(QStringLiteral("Não foi possível criar o arquivo")), qPrintable(message));
        QCOMPARE(entries(root.path()), QStringList{QStringLiteral("out")});
        QCOMPARE(entries(out), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestNeoGridFaults)
#include "tst_neogrid_faults.moc"
