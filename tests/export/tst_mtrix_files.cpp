// The five Mtrix v11 files of a small fixture, each compared byte for byte
// with an expected file written from the record rules.
#include "data/sqlscript.h"
#include "export/integracaoneogriddatamodule.h"
#include "export/recordwriter.h"
#include "filebytes.h"
#include "testdb.h"
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const int kIntegracao = 1;

QByteArray expectedFile(const QString &name)
{
    QByteArray bytes = readAll(QStringLiteral(EXPECTED_DIR "/mtrix/") + name);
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

    void loadFixture(const QString &name) { m_db->runScriptFile(QStringLiteral(FIXTURE_DIR "/") + name); }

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
                qWarning("line %lld:\n got  [%s]\n want [%s]", qlonglong(i + 1), qPrintable(got[i]),
                         qPrintable(want[i]));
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
        compareFiles(
            generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas, QDate(2024, 3, 1), QDate(2024, 3, 31)),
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
        QTest::newRow("shares; mend: missing telephone and postal code as blanks")
            << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QStringLiteral("CLIENTES_MARCO.TXT");
        // Sales and returns cancel out: every share is 0.
        QTest::newRow("zero total; mend: missing telephone as blanks")
            << QDate(2024, 5, 1) << QDate(2024, 5, 31) << QStringLiteral("CLIENTES_MAIO.TXT");
    }
    void clientes()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, expected);
        loadFixture(QStringLiteral("mtrix_vendas.sql"));
        compareFiles(generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes, from, to), expectedFile(expected));
    }

    // The number fields: quantities and stock rounded half away from zero to
    // four decimals, a negative share sign first, and a value that its field
    // cannot hold fails the file (not published) with a message naming the
    // file, the field, the value and the record, instead of being cut.
    void numberFields_data()
    {
        QTest::addColumn<QString>("file");   // VENDAS, ESTOQUE or CLIENTES
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("record");        // a text only that record holds
        QTest::addColumn<int>("position");          // where the field starts
        QTest::addColumn<QString>("expected");      // the field's text; empty when the file fails
        QTest::addColumn<QStringList>("failure");   // parts of the failure's message

        const QString item = QStringLiteral("update orbex_nfe.item_nota set quantidade = %1, total_item = %2 "
                                            "where id_nota_fiscal = %3 and numero_item = 1");
        // Invoice 1 (series 1, number 12345) and return 6 (series 3, number 55), item 1 of each.
        const QString sale = QStringLiteral("20240304112345               7891234567895");
        const QString ret = QStringLiteral("20240320355                  7891234567895");
        const QStringList saleRecord{QStringLiteral("nota fiscal série 1 número 12345, item 1")};
        const QStringList returnRecord{QStringLiteral("nota fiscal série 3 número 55, item 1")};
        auto vendas = [&](const char *tag, const char *quantity, const char *total, int invoice, int position,
                          const char *expected, QStringList failure = {}) {
            QTest::newRow(tag) << QStringLiteral("VENDAS")
                               << QStringList{item.arg(QLatin1String(quantity), QLatin1String(total)).arg(invoice)}
                               << (invoice == 1 ? sale : ret) << position << QString::fromUtf8(expected)
                               << (failure.isEmpty() ? failure : failure + (invoice == 1 ? saleRecord : returnRecord));
        };
        const int quantity = 75, price = 95;   // VENDAS fields 7 and 8
        vendas("mend 1: four decimals keep their bytes", "2.1234", "21.234", 1, quantity, "000000000000002.1234");
        vendas("mend 1: five decimals, a half rounds away (was 000000000000212.34.5)", "2.12345", "10", 1, quantity,
               "000000000000002.1235");
        vendas("mend 1: six decimals round half away", "2.123456", "10", 1, quantity, "000000000000002.1235");
        vendas("mend 1: a return's half rounds away from zero", "2.12345", "10", 6, quantity, "-00000000000002.1235");
        vendas("mend 3: the largest quantity that fits", "999999999999999", "999999999999999", 1, quantity,
               "999999999999999.0000");
        vendas("mend 3: a quantity of 10^15 fails", "1000000000000000", "1000000000000000", 1, quantity, "",
               {QStringLiteral("quantidade_vendida"), QStringLiteral("o valor 1000000000000000 ")});
        vendas("mend 3: the largest return that fits", "99999999999999", "99999999999999", 6, quantity,
               "-99999999999999.0000");
        vendas("mend 3: a return of 10^14 fails", "100000000000000", "100000000000000", 6, quantity, "",
               {QStringLiteral("quantidade_vendida"), QStringLiteral("o valor -100000000000000 ")});
        vendas("mend 3: the largest unit price that fits", "1", "99999.99", 1, price, "99999.99");
        vendas("mend 3: a unit price of 100000.00 fails (was 10000.00)", "1", "100000", 1, price, "",
               {QStringLiteral("valor_unitario"), QStringLiteral("o valor 100000 ")});
        vendas("mend 3: a negative unit price fails (was 000-5.50)", "1", "-5.50", 1, price, "",
               {QStringLiteral("valor_unitario"), QStringLiteral("o valor -5.5 ")});

        // Material 1001 (SAB001): the stock of 29 February.
        auto estoque = [&](const char *tag, const char *stock, const char *expected, QStringList failure = {}) {
            QTest::newRow(tag) << QStringLiteral("ESTOQUE")
                               << QStringList{QStringLiteral("update orbex_mat.saldo_estoque set quantidade = %1 "
                                                             "where codigo_material = 1001 and quantidade = 12.5")
                                                  .arg(QLatin1String(stock))}
                               << QStringLiteral("7891234567895 ") << 29 << QString::fromUtf8(expected)
                               << (failure.isEmpty() ? failure : failure << QStringLiteral("produto SAB001"));
        };
        estoque("mend 1: a stock of 12.34567 rounds half away", "12.34567", "000000000000012.3457");
        estoque("mend 3: the largest stock that fits", "999999999999999", "999999999999999.0000");
        estoque("mend 3: a stock of 10^15 fails", "1000000000000000", "",
                {QStringLiteral("quantidade_estoque"), QStringLiteral("o valor 1000000000000000 ")});

        // April: customer 1 buys on invoice 21, customer 4 returns on 22,
        // customer 5 buys on 23; the share is field 16.
        auto clientes = [&](const char *tag, int sale1, int return4, int sale5, const char *cnpj, const char *expected,
                            QStringList failure = {}) {
            const QString total =
                QStringLiteral("update orbex_nfe.item_nota set total_item = %1 where id_nota_fiscal = %2");
            QTest::newRow(tag) << QStringLiteral("CLIENTES")
                               << QStringList{total.arg(sale1).arg(21), total.arg(return4).arg(22),
                                              total.arg(sale5).arg(23)}
                               << QStringLiteral("D12345678000195") + QLatin1String(cnpj) << 320
                               << QString::fromUtf8(expected) << failure;
        };
        clientes("mend 2: a negative share is written sign first", 10000, 422, 422, "45678901000123", "-04.22");
        clientes("mend 3: the lowest share that fits", 10000, 9999, 9999, "45678901000123", "-99.99");
        clientes("shares over 100 % fit", 10, 20, 110, "55666777000188", "110.00");
        clientes("mend 3: a share of -100 % fails", 10000, 10000, 10000, "45678901000123", "",
                 {QStringLiteral("representatividade"), QStringLiteral("o valor -100 "),
                  QStringLiteral("cliente 45678901000123 Empório Ômega")});
        clientes("mend 3: a share of -200 % fails (was written -99.99)", 100, 200, 200, "45678901000123", "",
                 {QStringLiteral("representatividade"), QStringLiteral("o valor -200 "),
                  QStringLiteral("cliente 45678901000123 Empório Ômega")});
        clientes("mend 3: a share of 1000 % fails", 100, 9100, 10000, "55666777000188", "",
                 {QStringLiteral("representatividade"), QStringLiteral("o valor 1000 "),
                  QStringLiteral("cliente 55666777000188 Distribuidora")});
    }
    void numberFields()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, setup);
        QFETCH(QString, record);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(QStringList, failure);
        loadFixture(file == QLatin1String("ESTOQUE") ? QStringLiteral("mtrix_estoque.sql")
                                                     : QStringLiteral("mtrix_vendas.sql"));
        for (const QString &stmt : setup)
            m_db->exec(stmt);
        const Generator gerar = file == QLatin1String("VENDAS") ? &TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas
            : file == QLatin1String("ESTOQUE")                  ? &TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque
                                                                : &TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes;
        const QDate from = file == QLatin1String("CLIENTES") ? QDate(2024, 4, 1) : QDate(2024, 3, 1);
        const QString path = QDir(m_out->path()).filePath(QStringLiteral("OUT.TXT"));
        TF_IntegracaoNeoGridDataModule dm(m_db->admin());
        try {
            (dm.*gerar)(kIntegracao, m_out->path(), QStringLiteral("OUT.TXT"), from, from.addMonths(1).addDays(-1));
        } catch (const FieldOverflowError &e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(!failure.isEmpty(), qPrintable(message));
            QVERIFY2(message.startsWith(path + QStringLiteral(": ")), qPrintable(message));
            for (const QString &part : failure)
                QVERIFY2(message.contains(part), qPrintable(part + QStringLiteral(" not in: ") + message));
            QVERIFY2(!QFile::exists(path), "a failed file is not published");
            return;
        }
        QVERIFY2(failure.isEmpty(), "the file was written");
        const QStringList lines = QString::fromUtf8(readAll(path)).split(QStringLiteral("\r\n"));
        const auto line =
            std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(record); });
        QVERIFY2(line != lines.end(), qPrintable(record));
        QCOMPARE(line->mid(position, expected.size()), expected);
        QCOMPARE(line->size(), lines[1].size());   // the record keeps its width
    }

    // Stock of the day before the start date, negative as 0; the header date day first.
    void estoque()
    {
        loadFixture(QStringLiteral("mtrix_estoque.sql"));
        compareFiles(
            generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque, QDate(2024, 3, 1), QDate(2024, 3, 31)),
            expectedFile(QStringLiteral("ESTOQUE.TXT")));
    }

    // Bar-code types by length, inactive products, the supplier's CNPJ as
    // stored; the header date year first.
    void produtos()
    {
        compareFiles(
            generate(&TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos, QDate(2024, 3, 1), QDate(2024, 3, 31)),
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
        QTest::newRow("mid month; latest day's highest invoice key")
            << QDate(2024, 5, 15) << QStringLiteral("FORCAVENDAS_20240515.TXT");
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
            for (const QString &line :
                 QString::fromUtf8(generate(gerar[generator], QDate(2024, 3, 1), to)).split(QStringLiteral("\r\n")))
                out << line.size();
            std::sort(out.begin(), out.end());
            return out;
        };
        const QList<qsizetype> clean = widths();
        QVERIFY(clean.size() > 2);
        const QString hostile = QStringLiteral("concat(concat('A;B', chr(13)), concat(chr(10), 'C'))");
        for (const char *update :
             {"update orbex_ven.produto set descricao = %1", "update orbex_mat.fornecedor set razao_social = %1",
              "update orbex_fin.cliente set razao_social = %1", "update orbex_fin.representante set razao_social = %1"})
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
        QTest::newRow("mend 7: VENDAS 177")
            << QStringLiteral("mtrix_vendas.sql") << 0 << QDate(2024, 3, 31) << QChar(u'D') << 177
            << QStringList{"update orbex_nfe.nota_fiscal set serie = %1"};
        QTest::newRow("mend 7: CLIENTES 326")
            << QStringLiteral("mtrix_vendas.sql") << 1 << QDate(2024, 3, 31) << QChar(u'D') << 326
            << QStringList{"update orbex_fin.cliente set razao_social = %1, endereco = %1, bairro = %1, cidade = %1, "
                           "contato = %1",
                           "update orbex_ven.entidade set fone = %1"};
        QTest::newRow("mend 7: FORCAVENDAS 229")
            << QStringLiteral("mtrix_forcavendas.sql") << 2 << QDate(2024, 6, 30) << QChar(u'D') << 229
            << QStringList{"update orbex_fin.representante set razao_social = %1"};
        QTest::newRow("mend 7: ESTOQUE 81")
            << QStringLiteral("mtrix_estoque.sql") << 3 << QDate(2024, 3, 31) << QChar(u'E') << 81
            << QStringList{"update orbex_ven.produto set codigo_produto = %1 where sequencial_produto = 106"};
        QTest::newRow("mend 7: PRODUTOS 277") << QString() << 4 << QDate(2024, 3, 31) << QChar(u'V') << 277
                                              << QStringList{"update orbex_ven.produto set descricao = %1",
                                                             "update orbex_mat.fornecedor set razao_social = %1"};
    }
    void invalidUtf8AndNulKeepTheWidths()
    {
        QFETCH(QString, fixture);
        QFETCH(int, generator);
        QFETCH(QDate, to);
        QFETCH(QChar, detail);
        QFETCH(int, width);
        QFETCH(QStringList, updates);
        if (!TestDb::can().anyBytesInText)
            QSKIP("this backend keeps only valid UTF-8 without NUL in a text");
        if (!fixture.isEmpty())
            loadFixture(fixture);
        const Generator gerar[] = {&TF_IntegracaoNeoGridDataModule::gerar_mtrix_vendas,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_clientes,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_forcavendas,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_estoque,
                                   &TF_IntegracaoNeoGridDataModule::gerar_mtrix_produtos};
        // The records of a file; the closing CR LF leaves one empty piece.
        const auto records = [&] {
            QStringList lines =
                QString::fromUtf8(generate(gerar[generator], QDate(2024, 3, 1), to)).split(QStringLiteral("\r\n"));
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            return lines;
        };
        const QStringList clean = records();
        // A leading U+FEFF, a cut three-byte sequence, a NUL, a stray
        // continuation byte, a cut four-byte sequence, a byte UTF-8 never
        // uses and an overlong form, among valid letters, long enough to be cut.
        const QString hostile =
            QStringLiteral("cast(x'%1' as text)")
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
            QVERIFY2(mended[i].size() == width,
                     qPrintable(QStringLiteral("%1 characters: [%2]").arg(mended[i].size()).arg(mended[i])));
            QCOMPARE(clean[i].size(), width);
        }
        QVERIFY(details > 0);
        QVERIFY2(mended.join(u'\n').contains(QChar(QChar::ReplacementCharacter)),
                 "the stored bytes did not reach the file");
    }
};

QTEST_GUILESS_MAIN(TestMtrixFiles)
#include "tst_mtrix_files.moc"
