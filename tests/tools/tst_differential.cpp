// The same demo data exported on SQLite and on PostgreSQL gives the same
// bytes in every file, and a second run on one backend gives them again.
// Only the clock may differ: the 19 clock digits of the Mtrix v11 names, and
// the NeoGrid header date when the runs straddle midnight.
#include "testdb.h"
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kFrom = QStringLiteral("2024-06-01");
const QString kTo = QStringLiteral("2024-06-30");

struct Side
{
    QString name;
    std::unique_ptr<TestDb> db;
    QString out;
};

// Every export file under `root`, keyed by folder and name without the clock.
QMap<QString, QByteArray> exportFiles(const QString &root)
{
    static const QRegularExpression clock(QStringLiteral("\\d{19}(\\.TXT)$"));
    QMap<QString, QByteArray> files;
    for (const QString &folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir dir(QDir(root).filePath(folder));
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith(u'.'))
                continue;   // the folder lock
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files.insert(folder + u'/' + QString(name).replace(clock, QStringLiteral("\\1")), f.readAll());
        }
    }
    return files;
}

// The NeoGrid header's date (third field of the first line) is the server's
// day; two runs on either side of midnight may differ there by one day.
QByteArray withoutHeaderDate(const QByteArray &file)
{
    const qsizetype end = file.indexOf("\r\n");
    QList<QByteArray> head = file.left(end).split(';');
    if (head.size() != 3 || head.first() != "\xEF\xBB\xBFH")
        return file;
    const QDate day = QDate::fromString(QString::fromLatin1(head[2]), QStringLiteral("yyyyMMdd"));
    if (!day.isValid() || std::abs(day.daysTo(QDate::currentDate())) > 1)
        return file;
    head[2] = "<today>";
    return head.join(';') + file.mid(end);
}
}

class TestDifferential : public QObject
{
    Q_OBJECT

private slots:
    void sameDataSameBytes_data()
    {
        QTest::addColumn<int>("seed");
        for (int seed : {7, 11, 29})
            QTest::addRow("demo scale 3, seed %d", seed) << seed;
    }
    void sameDataSameBytes()
    {
        QFETCH(int, seed);
        ORBEX_REQUIRE_PG();
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Side backends[2] = {{QStringLiteral("sqlite"), nullptr, {}}, {QStringLiteral("postgresql"), nullptr, {}}};
        for (Side &b : backends) {
            qputenv("ORBEX_TEST_BACKEND", b.name.toLatin1());
            b.db = std::make_unique<TestDb>(TestDb::Empty);
            b.out = QDir(work.path()).filePath(b.name);
            const QString failed = runBuiltTool(
                QStringLiteral(ORBEX_ERP),
                QStringList{QStringLiteral("demo")} + b.db->toolConnection()
                    + QStringList{QStringLiteral("--scale"), QStringLiteral("3"), QStringLiteral("--seed"),
                                  QString::number(seed), QStringLiteral("--output"), b.out, QStringLiteral("--force")});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        QMap<QString, QByteArray> files[2];
        for (int i = 0; i < 2; ++i) {
            const QString failed =
                runBuiltTool(QStringLiteral(NEOGRID_EXPORT),
                             backends[i].db->toolConnection()
                                 + QStringList{QStringLiteral("--from"), kFrom, QStringLiteral("--to"), kTo,
                                               QStringLiteral("--summary")});
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            files[i] = exportFiles(backends[i].out);
        }
        QCOMPARE(files[0].keys(), files[1].keys());
        QCOMPARE(files[0].size(), 23);
        for (auto it = files[0].cbegin(); it != files[0].cend(); ++it) {
            const QByteArray other = files[1].value(it.key());
            QVERIFY2(withoutHeaderDate(it.value()) == withoutHeaderDate(other), qPrintable(it.key()));
        }

        // A second run on SQLite writes the same bytes again.
        for (const QString &folder : QDir(backends[0].out).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir dir(QDir(backends[0].out).filePath(folder));
            for (const QString &name : dir.entryList(QDir::Files))
                QVERIFY(dir.remove(name));
        }
        const QString failed = runBuiltTool(QStringLiteral(NEOGRID_EXPORT),
                                            backends[0].db->toolConnection()
                                                + QStringList{QStringLiteral("--from"), kFrom, QStringLiteral("--to"),
                                                              kTo, QStringLiteral("--summary")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QMap<QString, QByteArray> again = exportFiles(backends[0].out);
        QCOMPARE(again.keys(), files[0].keys());
        for (auto it = again.cbegin(); it != again.cend(); ++it)
            QVERIFY2(withoutHeaderDate(it.value()) == withoutHeaderDate(files[0].value(it.key())),
                     qPrintable(it.key()));
    }
};

QTEST_GUILESS_MAIN(TestDifferential)
#include "tst_differential.moc"
