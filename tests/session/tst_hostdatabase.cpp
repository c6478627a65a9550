/*
 * Checks the SQL that the host database classes write, by reading text and parameters back from a
 * Query that has no connection. The Oracle statements are compared whole. Role passwords and
 * sequence names become part of the statement text, so unfit ones must raise DbError while the
 * statement is prepared; the sequence check runs for SQLite, PostgreSQL and Oracle.
 */
#include "data/backends/oracle/oraclehostdatabase.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/hostdatabase.h"
#include <QtTest>

// The Oracle statements are those the installed ERP database expects, to the
// character; names and the role password that would reach a statement text
// are checked first.
class TestHostDatabase : public QObject
{
    Q_OBJECT

    const OracleHostDatabase &oracle()
    {
        // The cast is not checked at run time. It relies on forBackend returning an
        // OracleHostDatabase for Backend::Oracle.
        return static_cast<const OracleHostDatabase &>(HostDatabase::forBackend(Backend::Oracle));
    }

private slots:
    void oracleStatements()
    {
        const OracleHostDatabase &h = oracle();
        QCOMPARE(h.backend(), Backend::Oracle);
        // One Query serves all the statements, so each prepare call must replace the text and
        // parameters of the one before.
        Query q;

        h.prepareEnableRole(q, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"));
        // SET ROLE takes no bound parameter, so the password stands in the text between double
        // quotes. That is why its characters are checked first.
        QCOMPARE(q.sqlText(), QStringLiteral("SET ROLE ORBEX_USER IDENTIFIED BY \"ABCDEFGHIJKLMNOPQRSTUVWXYZ012\""));

        h.prepareSetNlsParameters(q);
        QCOMPARE(q.sqlText(), QStringLiteral("BEGIN ORBEX.SET_NLS_PARAMETERS; END;"));

        h.prepareSetCompany(q, 12);
        QCOMPARE(q.sqlText(), QStringLiteral("BEGIN ORBEX.PKG_ORBEX.SET_EMPRESA(:empresa); END;"));
        QCOMPARE(q.params().size(), 1);
        // Bound as Float although an integer is passed in.
        QCOMPARE(q.paramByName(QStringLiteral("empresa")).type(), ParamType::Float);
        QCOMPARE(q.paramByName(QStringLiteral("empresa")).value().toDouble(), 12.0);

        h.prepareGetCompany(q);
        QCOMPARE(q.sqlText(), QStringLiteral("select ORBEX.PKG_ORBEX.Get_Empresa EMPRESA from dual"));

        h.prepareNextValue(q, QStringLiteral("orbex_ven.SQ_INTEGRACAO_NEOGRID_FILIAIS"));
        QCOMPARE(q.sqlText(),
                 QStringLiteral("SELECT orbex_ven.SQ_INTEGRACAO_NEOGRID_FILIAIS.NEXTVAL SEQUENCIAL FROM DUAL"));

        h.prepareServerTime(q);
        // The quotes keep the alias as Data; Oracle would turn an unquoted one into DATA.
        QCOMPARE(q.sqlText(), QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        // The company parameter bound earlier must be gone by now.
        QVERIFY(q.params().isEmpty());
    }

    void oracleRefusesUnusableRolePasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << "";
        // The quote would end the quoted password, and the rest would be read as part of the
        // statement.
        QTest::newRow("quote") << "ABC\" FROM DUAL";
        QTest::newRow("lower case") << "secret";
        // The 29 characters used in oracleStatements pass; 31 must not.
        QTest::newRow("31 characters") << QString(31, u'A');
    }

    void oracleRefusesUnusableRolePasswords()
    {
        QFETCH(QString, password);
        Query q;
        try {
            oracle().prepareEnableRole(q, password);
            QFAIL("accepted");
        } catch (const DbError &e) {
            // The message says what was refused without repeating the value. The empty password is
            // left out of that check, as every text contains it.
            QVERIFY(e.message().contains(QLatin1String("role password")));
            if (!password.isEmpty())
                QVERIFY(!e.message().contains(password));
        }
        // The Query started empty and must still be empty, so the check has to come before any
        // text is written.
        QVERIFY(q.sqlText().isEmpty());
    }

    void sequenceNamesAreChecked_data()
    {
        // The backend travels as an int and is cast back in the test, which spares registering the
        // enum as a column type.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("name");
        const QList<QPair<Backend, QString>> backends = {{Backend::SQLite, QStringLiteral("sqlite")},
                                                         {Backend::PostgreSQL, QStringLiteral("postgresql")},
                                                         {Backend::Oracle, QStringLiteral("oracle")}};
        for (const auto &[backend, label] : backends) {
            QTest::addRow("%s: statement in the name", qPrintable(label))
                << int(backend) << "orbex_ven.sq_x from dual; drop table t --";
            // A name has at most two parts, schema and sequence.
            QTest::addRow("%s: three parts", qPrintable(label)) << int(backend) << "a.b.c";
            QTest::addRow("%s: empty", qPrintable(label)) << int(backend) << "";
        }
        // The SQLite schema is part of the text: only the ERP's schemas pass.
        QTest::newRow("sqlite: unknown schema") << int(Backend::SQLite) << "main.sq_x";
        // A bare name is refused too, as it brings no schema to compare with the known ones.
        QTest::newRow("sqlite: no schema") << int(Backend::SQLite) << "sq_x";
    }

    void sequenceNamesAreChecked()
    {
        QFETCH(int, backend);
        QFETCH(QString, name);
        Query q;
        QVERIFY_THROWS_EXCEPTION(DbError, HostDatabase::forBackend(Backend(backend)).prepareNextValue(q, name));
    }
};

QTEST_GUILESS_MAIN(TestHostDatabase)
#include "tst_hostdatabase.moc"
