// SQLite's process-wide settings: they take effect when made before SQLite
// starts, and a setting SQLite refuses fails with its name. A process of its
// own, since nothing may have started SQLite before the first case.
#include "data/backends/sqlite/sqlitedialect.h"
#include "data/dberror.h"
#include <QtTest>
#include <sqlite3.h>

class TestSqliteProcess : public QObject
{
    Q_OBJECT

private slots:
    void settingsMadeBeforeTheStartHold()
    {
        SqliteDialect::configureProcess();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "create table t(x); insert into t select randomblob(1000) from "
                              "(with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                              "select i from n)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Without allocation statistics SQLite counts no memory at all.
        QCOMPARE(sqlite3_memory_used(), sqlite3_int64(0));
        sqlite3_close(db);
    }

    void aRefusedSettingFailsWithItsName()
    {
        QVERIFY(sqlite3_initialize() == SQLITE_OK);
        try {
            SqliteDialect::configureProcess();
            QFAIL("SQLite took a process-wide setting after it started");
        } catch (const DbError &e) {
            const QString text = errorText(e);
            QVERIFY2(text.contains(QLatin1String("SQLITE_CONFIG_MEMSTATUS")), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestSqliteProcess)
#include "tst_sqliteprocess.moc"
