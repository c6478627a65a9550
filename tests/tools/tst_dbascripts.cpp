// The PostgreSQL scripts the package ships, run as a DBA would: with psql, as
// the owner of the ERP's schemas who is no superuser, twice on a fresh ERP,
// and as the upgrade of a database made by the previous release; then the
// export runs as a login of the export role, which cannot change what the
// console edits.
#include "data/compat.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "schema/demodata.h"
#include "schema/erpschema.h"
#include "testdb.h"
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestDbaScripts : public QObject
{
    Q_OBJECT

    QString m_suffix;
    QStringList m_databases, m_logins;
    QTemporaryDir m_work;

    static QString pgServer() { return qEnvironmentVariable("ORBEX_TEST_PG"); }
    static QString superUser()
    {
        const QString u = qEnvironmentVariable("ORBEX_TEST_PG_USER");
        return u.isEmpty() ? QStringLiteral("orbex") : u;
    }
    QString owner() const { return QStringLiteral("orbex_t_dba_") + m_suffix; }
    QString exportLogin() const { return QStringLiteral("orbex_t_export_") + m_suffix; }
    QString consoleLogin() const { return QStringLiteral("orbex_t_console_") + m_suffix; }
    static QString server(const QString &database)
    {
        QUrl url(pgServer());
        url.setPath(u'/' + database);
        return url.toString();
    }

    // A connection as `user` (the test server trusts loopback logins).
    static std::unique_ptr<Connection> login(const QString &database, const QString &user)
    {
        auto c = std::make_unique<Connection>(QStringLiteral("dba-") + user);
        c->setDatabase(server(database));
        c->setUserName(user);
        c->open();
        return c;
    }

    static void exec(Connection &c, const QString &sql)
    {
        QSqlQuery q(c.db());
        if (!q.exec(sql))
            throw DbError(QStringLiteral("dba test"), q.lastError().text(), sql);
    }

    // The error of a statement that must fail, or empty when it ran.
    static QString failure(Connection &c, const QString &sql)
    {
        QSqlQuery q(c.db());
        return q.exec(sql) ? QString() : q.lastError().text();
    }

    // A shipped script run with psql as `user`, stopping at its first error.
    static QString psql(const QString &database, const QString &user, const QString &script)
    {
        const QUrl url(pgServer());
        QProcess p;
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-h"), url.host(), QStringLiteral("-p"), QString::number(url.port(5432)),
                 QStringLiteral("-U"), user, QStringLiteral("-d"), database, QStringLiteral("-f"), script});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("psql -f %1 failed (%2): %3")
                .arg(script)
                .arg(p.exitCode())
                .arg(QString::fromUtf8(p.readAllStandardError()));
        return {};
    }

    // The three shipped scripts in the order the README gives, as the owner.
    QString runShippedScripts(const QString &database) const
    {
        for (const char *script : {PG_COMPAT_SQL, PG_EXPORT_ROLE_SQL, PG_MODULE_TABLES_SQL})
            if (const QString error = psql(database, owner(), QString::fromUtf8(script)); !error.isEmpty())
                return error;
        return {};
    }

    // A database of the owner holding the ERP stand-in without the module's
    // objects: what a DBA finds before installing it.
    std::unique_ptr<Connection> erpWithoutModule(const QString &database)
    {
        auto admin = login(QStringLiteral("postgres"), superUser());
        exec(*admin, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database, owner()));
        m_databases << database;
        auto c = login(database, owner());
        ErpSchema::create(*c, TestDb::rolePassword());
        exec(*c,
             QStringLiteral("DROP TABLE orbex_ven.publicacao_neogrid, orbex_ven.historico_neogrid_arquivo, "
                            "orbex_ven.historico_neogrid, "
                            "orbex_ven.integracao_neogrid_filiais, orbex_ven.produto_neogrid, "
                            "orbex_ven.integracao_neogrid"));
        exec(*c,
             QStringLiteral("DROP SEQUENCE orbex_ven.sq_integracao_neogrid, orbex_ven.sq_produto_neogrid, "
                            "orbex_ven.sq_integracao_neogrid_filiais, orbex_ven.sq_historico_neogrid"));
        return c;
    }

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_PG();
        QVERIFY(m_work.isValid());
        m_suffix = QStringLiteral("%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(QRandomGenerator::global()->generate() % 1000000u);
        auto admin = login(QStringLiteral("postgres"), superUser());
        // The group roles are the cluster's; another test may have made them.
        for (const char *role : {"orbex_user", "orbex_neogrid_export"})
            exec(*admin,
                 QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') "
                                "THEN CREATE ROLE %1 NOLOGIN; END IF; "
                                "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                     .arg(QLatin1String(role)));
        // pg_read_all_stats, as the README grants it: the stand-in's role check
        // runs as its owner and must see the session it checks.
        exec(*admin,
             QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE IN ROLE pg_read_all_stats")
                 .arg(owner()));
        exec(*admin, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE orbex_neogrid_export").arg(exportLogin()));
        exec(*admin, QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE orbex_user").arg(consoleLogin()));
        m_logins << exportLogin() << consoleLogin() << owner();
    }

    void cleanupTestCase()
    {
        if (pgServer().isEmpty())
            return;
        auto admin = login(QStringLiteral("postgres"), superUser());
        for (const QString &db : std::as_const(m_databases))
            exec(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
        for (const QString &role : std::as_const(m_logins))
            exec(*admin, QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }

    // The owner, no superuser, runs every script twice; nothing lands in public.
    void freshInstallTwice()
    {
        const QString db = QStringLiteral("orbex_t_dbafresh_") + m_suffix;
        auto c = erpWithoutModule(db);
        for (int run = 1; run <= 2; ++run) {
            const QString error = runShippedScripts(db);
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("run %1: %2").arg(run).arg(error)));
        }
        QCOMPARE(rowsAsText(*c,
                            QStringLiteral("select count(*) from pg_tables where schemaname = 'orbex_ven' "
                                           "and tablename like '%neogrid%'")),
                 QStringList{QStringLiteral("6")});
        QCOMPARE(rowsAsText(*c,
                            QStringLiteral("select count(*) from pg_proc p where p.pronamespace = "
                                           "'public'::regnamespace and not exists (select 1 from pg_depend d "
                                           "where d.objid = p.oid and d.deptype = 'e')")),
                 QStringList{QStringLiteral("0")});
        QVERIFY(rowsAsText(*c,
                           QStringLiteral("select count(*) from pg_proc where pronamespace = "
                                          "'orbex_ven'::regnamespace and proname = 'decode'"))
                    .value(0)
                    .toInt()
                > 0);
    }

    // The previous release's database (no manifest table, no grants) takes the
    // upgrade; the export then runs as the export role and publishes a set.
    void upgradeThenExportAsExportRole()
    {
        const QString db = QStringLiteral("orbex_t_dbaupgrade_") + m_suffix;
        auto c = erpWithoutModule(db);
        const QString previous = QFINDTESTDATA("fixtures/module_tables-1.0-1.sql");
        QVERIFY(!previous.isEmpty());
        QCOMPARE(psql(db, owner(), previous), QString());
        const QString out = QDir(m_work.path()).filePath(QStringLiteral("out"));
        DemoData::generate(*c, 1, 1, out);
        QCOMPARE(failure(*c, QStringLiteral("select 1 from orbex_ven.historico_neogrid_arquivo")).isEmpty(), false);

        const QString error = runShippedScripts(db);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // The export role holds every privilege --check-config asks for.
        const QString check = runBuiltTool(QStringLiteral(NEOGRID_EXPORT),
                                           {QStringLiteral("--server"), server(db), QStringLiteral("--user"),
                                            exportLogin(), QStringLiteral("--check-config")});
        QVERIFY2(check.isEmpty(), qPrintable(check));
        const QString run = runBuiltTool(QStringLiteral(NEOGRID_EXPORT),
                                         {QStringLiteral("--server"), server(db), QStringLiteral("--user"),
                                          exportLogin(), QStringLiteral("--from"), QStringLiteral("2024-06-01"),
                                          QStringLiteral("--to"), QStringLiteral("2024-06-30")});
        QVERIFY2(run.isEmpty(), qPrintable(run));
        QVERIFY(
            rowsAsText(*c, QStringLiteral("select count(*) from orbex_ven.historico_neogrid_arquivo")).value(0).toInt()
            > 0);
        QVERIFY(QFileInfo::exists(QDir(out).filePath(QStringLiteral("integracao_2_mtrix"))));
    }

    // What the export's login may not do, and the console's may.
    void exportRoleCannotChangeIntegrations_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("redirect an integration's folder")
            << "update orbex_ven.integracao_neogrid set integracao_neogrid_caminho = '/tmp/elsewhere'";
        QTest::newRow("delete an integration") << "delete from orbex_ven.integracao_neogrid";
        QTest::newRow("add an integration") << "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid) "
                                               "values (99)";
        QTest::newRow("disable a product") << "update orbex_ven.produto_neogrid set integracao_ativa = 0";
        QTest::newRow("delete products") << "delete from orbex_ven.produto_neogrid";
        QTest::newRow("change a branch") << "update orbex_ven.integracao_neogrid_filiais set codigo_fornecedor = 1";
        QTest::newRow("delete branches") << "delete from orbex_ven.integracao_neogrid_filiais";
        QTest::newRow("rewrite history") << "update orbex_ven.historico_neogrid set mensagem_integracao = ''";
        QTest::newRow("delete a manifest") << "delete from orbex_ven.historico_neogrid_arquivo";
        QTest::newRow("change the ERP") << "update orbex_ven.produto set descricao = ''";
    }
    void exportRoleCannotChangeIntegrations()
    {
        QFETCH(QString, sql);
        const QString db = QStringLiteral("orbex_t_dbaupgrade_") + m_suffix;
        if (!m_databases.contains(db))
            QSKIP("needs the upgraded database");
        auto exporter = login(db, exportLogin());
        const QString error = failure(*exporter, sql);
        QVERIFY2(error.contains(QLatin1String("permission denied")), qPrintable(sql + QStringLiteral(": ") + error));
        auto console = login(db, consoleLogin());
        if (sql.contains(QLatin1String("neogrid set")) && !sql.contains(QLatin1String("historico"))) {
            exec(*console, QStringLiteral("begin"));
            QCOMPARE(failure(*console, sql), QString());
            exec(*console, QStringLiteral("rollback"));
        }
    }
};

QTEST_GUILESS_MAIN(TestDbaScripts)
#include "tst_dbascripts.moc"
