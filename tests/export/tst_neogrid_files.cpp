// The six NeoGrid files of a small fixture, each compared byte for byte with
// an expected file written from the record rules.
#include "data/dberror.h"
#include "export/integracaoneogriddatamodule.h"
#include "neogridtest.h"
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace neogrid;

namespace {
const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

QList<QByteArray> splitLines(const QByteArray &body)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (qsizetype at; (at = body.indexOf(kCrLf, from)) >= 0; from = at + 2)
        lines << body.mid(from, at - from);
    return lines;
}

QStringList textLines(const QByteArray &file)
{
    return QString::fromUtf8(file).split(QStringLiteral("\r\n"));
}
}

class TestNeoGridFiles : public QObject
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
    // Stock 1.2345 x 1000 must show the locale's separator.
    void init() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // Every file in its defined order, byte for byte: the same data always
    // gives the same file.
    void wholeFile_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<int>("integracao");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("CADPROD: EAN rule, inactive product, description cut, no family; by product code")
            << "cadprod" << 1 << "01_KVD_CADPROD_20240331.txt";
        QTest::newRow("CADSITE: CNPJ and CEP as digits") << "cadsite" << 1 << "01_KVD_CADSITE_20240331.txt";
        QTest::newRow("POSESTQ: stock of the day before, never negative, scaled; by product code")
            << "posestq" << 1 << "01_KVD_POSESTQ_20240331.txt";
        QTest::newRow("SELLOUT: every type, billing dates, grouped return; by date, document, product")
            << "sellout" << 1 << "01_KVD_SELLOUT_20240331.txt";
        QTest::newRow("PDVS: one line per customer and postal code, cleaned; by name")
            << "pdvs" << 1 << "01_KVD_PDVS_20240331.txt";
        QTest::newRow("SELLOUTALL: labels and sums") << "selloutall" << 1 << "01_KVD_SELLOUTALL_20240331.txt";
        QTest::newRow("POSESTQ without sales parameters") << "posestq" << 2 << "02_KVD_POSESTQ_20240331.txt";
        QTest::newRow("SELLOUT without sales parameters") << "sellout" << 2 << "02_KVD_SELLOUT_20240331.txt";
        QTest::newRow("PDVS without sales parameters") << "pdvs" << 2 << "02_KVD_PDVS_20240331.txt";
        QTest::newRow("SELLOUTALL without sales parameters") << "selloutall" << 2 << "02_KVD_SELLOUTALL_20240331.txt";
        // A read-only session (a standby) cannot write the period's lines
        // into a table: the sales files read them inline, to the same bytes.
        QTest::newRow("SELLOUT, read-only session") << "sellout read-only" << 1 << "01_KVD_SELLOUT_20240331.txt";
        QTest::newRow("PDVS, read-only session") << "pdvs read-only" << 1 << "01_KVD_PDVS_20240331.txt";
        QTest::newRow("SELLOUTALL, read-only session")
            << "selloutall read-only" << 1 << "01_KVD_SELLOUTALL_20240331.txt";
    }

    void wholeFile()
    {
        QFETCH(QString, generator);
        QFETCH(int, integracao);
        QFETCH(QString, fileName);

        QTemporaryDir out;
        QVERIFY(out.isValid());
        std::unique_ptr<Connection> readOnly;
        if (generator.endsWith(QLatin1String(" read-only"))) {
            generator.chop(10);
            readOnly = m_db->connect();
            readOnly->setServerClock(kServerClock);
            QSqlQuery q(readOnly->db());
            QVERIFY2(q.exec(TestDb::readOnlySessionSql()), qPrintable(q.lastError().text()));
        }
        TF_IntegracaoNeoGridDataModule dm(readOnly ? *readOnly : m_db->admin());
        const QString folder = out.path();
        GeneratedFile written;
        if (generator == QLatin1String("cadprod"))
            written = dm.gerar_cadprod(integracao, folder, fileName);
        else if (generator == QLatin1String("cadsite"))
            written = dm.gerar_cadsite(integracao, folder, fileName);
        else if (generator == QLatin1String("posestq"))
            written = dm.gerar_posestq(integracao, folder, fileName, kDataInicial, kDataFinal);
        else if (generator == QLatin1String("sellout"))
            written = dm.gerar_sellout(integracao, folder, fileName, kDataInicial, kDataFinal);
        else if (generator == QLatin1String("pdvs"))
            written = dm.gerar_pdvs(integracao, folder, fileName, kDataInicial, kDataFinal);
        else
            written = dm.gerar_selloutall(integracao, folder, fileName, kDataInicial, kDataFinal);

        QCOMPARE(written.path, QDir(folder).filePath(fileName));
        const QByteArray actual = readAll(written.path);
        const QByteArray expected = readAll(QStringLiteral(EXPECTED_DIR "/neogrid/") + fileName);
        QVERIFY2(!expected.isEmpty(), "expected file missing");
        QCOMPARE(textLines(actual), textLines(expected));
        QCOMPARE(actual, expected);
        // Nothing else is left in the folder: no staging remains.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{fileName});
    }

    // A read-only session puts the lines' rule in front of each sales query:
    // after leading comments, and before a WITH item of the query's own,
    // with the parameters of both still bound. Any other start is refused.
    void readOnlyLinesInFront_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("leading comments") << "-- a note\n/* and a block */\n"
                                          << "" << true;
        QTest::newRow("own WITH item") << "WITH extra AS (select 1 um from orbex.config_orbex)\n"
                                       << "" << true;
        QTest::newRow("own WITH after a comment") << "/* note */ with extra as (select 1 um from orbex.config_orbex), "
                                                     "outra as (select 2 dois from orbex.config_orbex)\n"
                                                  << "" << true;
        QTest::newRow("neither select nor with") << "("
                                                 << ")" << false;
    }

    void readOnlyLinesInFront()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, accepted);
        const QString fileName = QStringLiteral("01_KVD_SELLOUTALL_20240331.txt");
        QTemporaryDir out;
        QVERIFY(out.isValid());
        std::unique_ptr<Connection> readOnly = m_db->connect();
        readOnly->setServerClock(kServerClock);
        QSqlQuery q(readOnly->db());
        QVERIFY2(q.exec(TestDb::readOnlySessionSql()), qPrintable(q.lastError().text()));
        TF_IntegracaoNeoGridDataModule dm(*readOnly);
        dm.query(QStringLiteral("Q_ResumoVendas"))
            .setSql(before + TF_IntegracaoNeoGridDataModule::querySql(QStringLiteral("Q_ResumoVendas")) + after);
        if (!accepted) {
            try {
                dm.gerar_selloutall(1, out.path(), fileName, kDataInicial, kDataFinal);
                QFAIL("no error");
            } catch (const DbError &e) {
                QVERIFY2(e.message().startsWith(
                             QStringLiteral("Uma consulta que lê as linhas do período não começa por select ou with")),
                         qPrintable(e.message()));
            }
            QVERIFY(!QFile::exists(QDir(out.path()).filePath(fileName)));
            return;
        }
        // Twice: the rule goes in front of the query's text once.
        for (int call = 0; call < 2; ++call) {
            const GeneratedFile written = dm.gerar_selloutall(1, out.path(), fileName, kDataInicial, kDataFinal);
            QCOMPARE(readAll(written.path), readAll(QStringLiteral(EXPECTED_DIR "/neogrid/") + fileName));
        }
    }

    // The period's lines have one shape everywhere: the shipped Oracle script
    // makes its table from the select this build's module makes the session's
    // table from, and the rule fills the table's columns in their order.
    void periodLinesHaveOneShape()
    {
        const auto withoutComments = [](const QString &sql) {
            QString text;
            for (const QString &line : sql.split(u'\n'))
                text +=
                    line.left(line.indexOf(QLatin1String("--")) < 0 ? line.size() : line.indexOf(QLatin1String("--")))
                    + u' ';
            return text.simplified();
        };
        const QString shape =
            withoutComments(TF_IntegracaoNeoGridDataModule::querySql(QStringLiteral("T_LinhaPeriodo")));
        // The script runs the statement as a quoted text: its quotes doubled.
        const QString oracle = withoutComments(QString::fromUtf8(readAll(QStringLiteral(ORACLE_TABLES_SQL))))
                                   .replace(QLatin1String("''"), QLatin1String("'"));
        const QString create = QStringLiteral("run_ddl('CREATE GLOBAL TEMPORARY TABLE orbex_ven.linha_periodo_neogrid "
                                              "ON COMMIT PRESERVE ROWS AS ");
        QVERIFY2(oracle.contains(create + shape + QLatin1String("');")),
                 "the shipped Oracle script does not make its table from this T_LinhaPeriodo");

        QTemporaryDir out;
        QVERIFY(out.isValid());
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        dm.gerar_sellout(1, out.path(), QStringLiteral("SELLOUT.txt"), kDataInicial, kDataFinal);
        Query table;
        table.setConnection(&m_db->admin());
        table.setSql(QStringLiteral("select * from linha_periodo_neogrid where 1 = 0"));
        table.open();
        Query rule;
        rule.setConnection(&m_db->admin());
        rule.setSql(QStringLiteral("select * from (\n%1\n) l where 1 = 0")
                        .arg(TF_IntegracaoNeoGridDataModule::querySql(QStringLiteral("Q_LinhasPeriodo"))));
        rule.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(1);
        for (const char *name : {"inicio_vendas", "data_inicial", "data_final"})
            rule.paramByName(QString::fromLatin1(name)).setAsDate(kDataInicial);
        rule.open();
        QStringList tableColumns, ruleColumns;
        for (int i = 0; i < table.fieldCount(); ++i)
            tableColumns << table.field(i).fieldName().toLower();
        for (int i = 0; i < rule.fieldCount(); ++i)
            ruleColumns << rule.field(i).fieldName().toLower();
        QCOMPARE(ruleColumns, tableColumns);
        QCOMPARE(tableColumns.size(), 25);
    }

    // The period takes the whole of its last day: an invoice issued at
    // 23:59:59 on it counts, one of the next day's first second does not.
    // (Dates with a time are kept on SQLite; PostgreSQL's date column drops
    // the time, as the expected files assume.)
    void wholeLastDay_data()
    {
        QTest::addColumn<QString>("generator");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("SELLOUT") << "sellout"
                                 << "01_KVD_SELLOUT_20240331.txt";
        QTest::newRow("PDVS") << "pdvs"
                              << "01_KVD_PDVS_20240331.txt";
        QTest::newRow("SELLOUTALL") << "selloutall"
                                    << "01_KVD_SELLOUTALL_20240331.txt";
    }
    void wholeLastDay()
    {
        QFETCH(QString, generator);
        QFETCH(QString, fileName);
        TestDb db;
        loadFixture(db, QStringLiteral("neogrid.sql"));
        db.admin().setServerClock(kServerClock);
        // Invoice 1 is of the last day; invoice 6, of February, moves to the next day.
        db.exec(QStringLiteral(
            "update orbex_nfe.nota_fiscal set data_emissao = '2024-03-31 23:59:59' where id_nota_fiscal = 1"));
        db.exec(QStringLiteral(
            "update orbex_nfe.nota_fiscal set data_emissao = '2024-04-01 00:00:00' where id_nota_fiscal = 6"));
        QTemporaryDir out;
        TF_IntegracaoNeoGridDataModule dm(db.admin());
        const QString path = generator == QLatin1String("sellout")
            ? dm.gerar_sellout(1, out.path(), fileName, kDataInicial, kDataFinal).path
            : generator == QLatin1String("pdvs")
            ? dm.gerar_pdvs(1, out.path(), fileName, kDataInicial, kDataFinal).path
            : dm.gerar_selloutall(1, out.path(), fileName, kDataInicial, kDataFinal).path;
        const QByteArray expected = readAll(QStringLiteral(EXPECTED_DIR "/neogrid/") + fileName);
        QCOMPARE(textLines(readAll(path)), textLines(expected));
    }

    // Mended: a ";" or a line break in a product, supplier, customer, city or
    // representative text can neither add a field nor split a record.
    void hostileValuesKeepTheRecordShape()
    {
        TestDb db;
        loadFixture(db, QStringLiteral("neogrid.sql"));
        db.admin().setServerClock(kServerClock);
        // Per file: the number of fields of every line, in file order.
        const auto shapes = [&] {
            QTemporaryDir out;
            TF_IntegracaoNeoGridDataModule dm(db.admin());
            QList<QByteArray> files{
                readAll(dm.gerar_cadprod(1, out.path(), QStringLiteral("cadprod.txt")).path),
                readAll(dm.gerar_sellout(1, out.path(), QStringLiteral("sellout.txt"), kDataInicial, kDataFinal).path),
                readAll(dm.gerar_pdvs(1, out.path(), QStringLiteral("pdvs.txt"), kDataInicial, kDataFinal).path)};
            QList<QList<qsizetype>> result;
            for (const QByteArray &file : files) {
                QList<qsizetype> fields;
                for (const QByteArray &line : splitLines(file.mid(kBom.size())))
                    fields << line.count(';') + 1;
                std::sort(fields.begin(), fields.end());
                result << fields;
            }
            return std::make_pair(result, files);
        };
        const auto clean = shapes();
        const QString hostile =
            QStringLiteral("concat(concat('A;B', chr(13)), concat(chr(10), concat('C', concat(chr(9), '\"D\"'))))");
        for (const char *update :
             {"update orbex_ven.produto set descricao = %1", "update orbex_mat.fornecedor set razao_social = %1",
              "update orbex_fin.cliente set razao_social = %1, cidade = %1, bairro = %1",
              "update orbex_fin.representante set razao_social = %1"})
            db.exec(QString::fromLatin1(update).arg(hostile));
        const auto dirty = shapes();
        QCOMPARE(dirty.first, clean.first);
        // Each of ";", CR and LF became one blank; the tab and the quotes stayed.
        for (const QByteArray &file : dirty.second)
            QVERIFY2(file.contains("A B  C\t\"D\""), file.constData());
    }
};

QTEST_GUILESS_MAIN(TestNeoGridFiles)
#include "tst_neogrid_files.moc"
