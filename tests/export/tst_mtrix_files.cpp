// The five Mtrix v11 files of a small fixture, each compared byte for byte
// with an expected file written from the record rules.
#include "data/sqlscript.h"
#include "export/integracaoneogriddatamodule.h"
#include "testdb.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kIntegracao = 1;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray expectedFile(const QString &name)
{
    const QByteArray bytes = readAll(QStringLiteral(EXPECTED_DIR "/mtrix/") + name);
    if (bytes.isEmpty())
        qWarning("expected file %s is missing", qPrintable(name));
    return bytes;
}
}

class TestMtrixFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<QTemporaryDir> m_out;

    void loadFixture(const QString &name)
    {
        const QByteArray script = readAll(QStringLiteral(FIXTURE_DIR "/") + name);
        QVERIFY2(!script.isEmpty(), qPrintable(name));
        for (const QString &stmt : splitSqlScript(QString::fromUtf8(script)))
            m_db->exec(stmt);
    }

    using Generator = GeneratedFile (TF_IntegracaoNeoGridDataModule::*)(int, const QString &, const QString &,
                                                                         const QDate &, const QDate &);

    QByteArray generate(Generator gerar, const QDate &from, const QDate &to)
    {
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        const GeneratedFile file = (dm.*gerar)(kIntegracao, m_out->path(), QStringLiteral("OUT.TXT"), from, to);
        return readAll(file.path);
    }

    // Line by line first, so a failure names the record, then the whole file
    // (byte-order mark, CR LF after every line).
    static void compareFiles(const QByteArray &actual, const QByteArray &expected)
    {
        const QStringList got = QString::fromUtf8(actual).split(QStringLiteral("\r\n"));
        const QStringList want = QString::fromUtf8(expected).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
            if (got[i] != want[i]) {
                qWarning("line %lld:\n got  [%s]\n want [%s]", qlonglong(i + 1), qPrintable(got[i]), qPrintable(want[i]));
                QCOMPARE(got[i], want[i]);
            }
        }
        QCOMPARE(got.size(), want.size());
        QCOMPARE(actual, expected);
    }

private slots:
    void initTestCase()
    {
        // Fixed-width fields are texts made by the queries: a comma locale
        // must not change a byte.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_db = std::make_unique<TestDb>();
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(m_out->isValid());
        loadFixture(QStringLiteral("mtrix_base.sql"));
    }
    void cleanup()
    {
        m_out.reset();
        m_db.reset();
    }

    // Sales and returns of March; signed quantities, unit prices (quantity 0
    // gives 0), document types, the billing date of the order for sales and
    // the return's own date, cancelled invoices left out. Mended: a missing
    // postal code or document type is written as blanks, so every record has
    // 177 characters, and the postal code is made of the stored code's digits
    // (a stored 30140-071 no longer comes out as 30140--07).
    void vendasMendedWidthsAndPostalCode()
    {
        loadFixture(QStringLiteral("mtrix_vendas.sql"));
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                     expectedFile(QStringLiteral("VENDAS.TXT")));
    }

    void clientes_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");
        // 12.34 %, 0.5 %, 2 %, -5.5 %, 90.66 %; cancelled invoices count.
        // Mended: a customer without a telephone or a postal code still gets
        // a record of 326 characters.
        QTest::newRow("shares; mend: missing telephone and postal code as blanks") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringLiteral("CLIENTES_MARCO.TXT");
        // 100 %, 200 % and -200 % (written -99.99).
        QTest::newRow("over 100 and below -99.99") << QDate(2024, 4, 1) << QDate(2024, 4, 30)
                                                   << QStringLiteral("CLIENTES_ABRIL.TXT");
        // Sales and returns cancel out: every share is 0.
        QTest::newRow("zero total; mend: missing telephone as blanks") << QDate(2024, 5, 1) << QDate(2024, 5, 31) << QStringLiteral("CLIENTES_MAIO.TXT");
    }
    void clientes()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        loadFixture(QStringLiteral("mtrix_vendas.sql"));
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes, from, to), expectedFile(expected));
    }

    // Stock of the day before the start date, negative as 0; the header date day first.
    void estoque()
    {
        loadFixture(QStringLiteral("mtrix_estoque.sql"));
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                     expectedFile(QStringLiteral("ESTOQUE.TXT")));
    }

    // Bar-code types by length, inactive products, the supplier's CNPJ as
    // stored; the header date year first.
    void produtos()
    {
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos, QDate(2024, 3, 1), QDate(2024, 3, 31)),
                     expectedFile(QStringLiteral("PRODUTOS.TXT")));
    }

    void forcavendas_data()
    {
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("expected");
        // From 31 March: the invoices of 30 March are out.
        QTest::newRow("month end") << QDate(2024, 6, 30) << QStringLiteral("FORCAVENDAS_20240630.TXT");
        // From 15 February: that day is in, the 14th is not. Of two invoices
        // on a customer's latest day, the one with the higher key counts.
        QTest::newRow("mid month; latest day's highest invoice key") << QDate(2024, 5, 15) << QStringLiteral("FORCAVENDAS_20240515.TXT");
    }
    void forcavendas()
    {
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        loadFixture(QStringLiteral("mtrix_forcavendas.sql"));
        // The start date plays no part.
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas, QDate(2024, 6, 1), to),
                     expectedFile(expected));
    }

    // Mended: a line break in a customer, product, supplier or
    // representative text can never split a record; fixed widths hold.
    // (VENDAS writes none of these texts.)
    void hostileValuesKeepTheRecordShape_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("generator");
        QTest::addColumn<QDate>("to");
        QTest::newRow("CLIENTES") << QStringLiteral("mtrix_vendas.sql") << 1 << QDate(2024, 3, 31);
        QTest::newRow("FORCAVENDAS") << QStringLiteral("mtrix_forcavendas.sql") << 2 << QDate(2024, 6, 30);
        QTest::newRow("PRODUTOS") << QString() << 3 << QDate(2024, 3, 31);
    }
    void hostileValuesKeepTheRecordShape()
    {
        QFETCH(QString, fixture);
        QFETCH(int, generator);
        QFETCH(QDate, to);
        if (!fixture.isEmpty())
            loadFixture(fixture);
        const Generator gerar[] = {nullptr, &TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos};
        // The length in characters of every line.
        const auto widths = [&] {
            QList<qsizetype> out;
            for (const QString &line : QString::fromUtf8(generate(gerar[generator], QDate(2024, 3, 1), to)).split(QStringLiteral("\r\n")))
                out << line.size();
            std::sort(out.begin(), out.end());
            return out;
        };
        const QList<qsizetype> clean = widths();
        QVERIFY(clean.size() > 2);
        const QString hostile = QStringLiteral("concat(concat('A;B', chr(13)), concat(chr(10), 'C'))");
        for (const char *update : {"update orbex_ven.produto set descricao = %1",
                                   "update orbex_mat.fornecedor set razao_social = %1",
                                   "update orbex_fin.cliente set razao_social = %1",
                                   "update orbex_fin.representante set razao_social = %1"})
            m_db->exec(QString::fromLatin1(update).arg(hostile));
        QCOMPARE(widths(), clean);
    }

    // Mended: SQLite keeps whatever bytes it is given. A byte outside UTF-8
    // in a stored text counts as one character in the queries, as the one
    // U+FFFD the file gets for it, and a NUL is written as a blank: every
    // detail record of every file keeps its nominal width.
    void invalidUtf8AndNulKeepTheWidths_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("generator");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QChar>("detail");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("updates");
        QTest::newRow("mend 7: VENDAS 177") << QStringLiteral("mtrix_vendas.sql") << 0 << QDate(2024, 3, 31) << QChar(u'D') << 177
                                            << QStringList{"update orbex_nfe.nota_fiscal set serie = %1"};
        QTest::newRow("mend 7: CLIENTES 326")
            << QStringLiteral("mtrix_vendas.sql") << 1 << QDate(2024, 3, 31) << QChar(u'D') << 326
            << QStringList{"update orbex_fin.cliente set razao_social = %1, endereco = %1, bairro = %1, cidade = %1, contato = %1",
                           "update orbex_ven.entidade set fone = %1"};
        QTest::newRow("mend 7: FORCAVENDAS 229") << QStringLiteral("mtrix_forcavendas.sql") << 2 << QDate(2024, 6, 30) << QChar(u'D')
                                                 << 229 << QStringList{"update orbex_fin.representante set razao_social = %1"};
        QTest::newRow("mend 7: ESTOQUE 81")
            << QStringLiteral("mtrix_estoque.sql") << 3 << QDate(2024, 3, 31) << QChar(u'E') << 81
            << QStringList{"update orbex_ven.produto set codigo_produto = %1 where sequencial_produto = 106"};
        QTest::newRow("mend 7: PRODUTOS 277")
            << QString() << 4 << QDate(2024, 3, 31) << QChar(u'V') << 277
            << QStringList{"update orbex_ven.produto set descricao = %1", "update orbex_mat.fornecedor set razao_social = %1"};
    }
    void invalidUtf8AndNulKeepTheWidths()
    {
        QFETCH(QString, fixture);
        QFETCH(int, generator);
        QFETCH(QDate, to);
        QFETCH(QChar, detail);
        QFETCH(int, width);
        QFETCH(QStringList, updates);
        if (TestDb::backend() != Backend::SQLite)
            QSKIP("PostgreSQL keeps only valid UTF-8 without NUL in a text");
        if (!fixture.isEmpty())
            loadFixture(fixture);
        const Generator gerar[] = {&TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos};
        // The records of a file; the closing CR LF leaves one empty piece.
        const auto records = [&] {
            QStringList lines = QString::fromUtf8(generate(gerar[generator], QDate(2024, 3, 1), to)).split(QStringLiteral("\r\n"));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            return lines;
        };
        const QStringList clean = records();
        // A leading U+FEFF, a cut three-byte sequence, a NUL, a stray
        // continuation byte, a cut four-byte sequence, a byte UTF-8 never
        // uses and an overlong form, among valid letters, long enough to be cut.
        const QString hostile = QStringLiteral("cast(x'%1' as text)")
                                    .arg(QStringLiteral("EFBBBF") + QStringLiteral("E2824100BF80F09F98FFC3A7C0AF20").repeated(12));
        for (const QString &update : updates)
            m_db->exec(update.arg(hostile));
        const QStringList mended = records();

        QCOMPARE(mended.size(), clean.size());
        int details = 0;
        for (qsizetype i = 0; i < mended.size(); ++i) {
            QVERIFY2(!mended[i].contains(QChar(0)), qPrintable(mended[i]));
            if (!mended[i].startsWith(detail)) {
                QCOMPARE(mended[i], clean[i]);
                continue;
            }
            ++details;
            QVERIFY2(mended[i].size() == width, qPrintable(QStringLiteral("%1 characters: [%2]").arg(mended[i].size()).arg(mended[i])));
            QCOMPARE(clean[i].size(), width);
        }
        QVERIFY(details > 0);
        QVERIFY2(mended.join(u'\n').contains(QChar(QChar::ReplacementCharacter)), "the stored bytes did not reach the file");
    }
};

QTEST_GUILESS_MAIN(TestMtrixFiles)
#include "tst_mtrix_files.moc"
