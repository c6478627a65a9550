// What the files of one integration must agree on, whatever query writes
// them: checked on a demo database exported by neogrid-export. Each rule
// catches a drift between the queries that read the period's sales lines.
#include "data/query.h"
#include "testdb.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The lines of the one file in `folder` whose name starts with `prefix`.
QStringList fileLines(const QString &folder, const QString &prefix)
{
    // Exactly one file must match: none or several give an empty list, which the callers' size
    // checks turn into a failure. The underscore that ends a caller's prefix matters, as
    // "01_KVD_SELLOUT" alone would also match the SELLOUTALL file.
    const QStringList names = QDir(folder).entryList({prefix + u'*'}, QDir::Files);
    if (names.size() != 1)
        return {};
    QFile f(QDir(folder).filePath(names.first()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // With the byte order mark left in, the first field of the first line would not compare equal
    // to its plain text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The line break that closes the last record leaves one empty element after the split, which
    // is not a line.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Lets a tax number compare equal with or without punctuation: "12.345.678/0001-90" becomes
// "12345678000190".
QString digits(const QString &s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// Reads a decimal comma, so "1234,50" gives 1234.5. Unreadable text gives NaN, which carries
// through a sum and makes the tolerance check false, so a bad field fails the test instead of
// counting as zero.
double number(QString s)
{
    bool ok = false;
    const double v = s.replace(u',', u'.').toDouble(&ok);
    return ok ? v : qQNaN();
}

}   // namespace

// The database and the exported files are made once, in initTestCase(); the tests only read them,
// so they do not depend on each other's order.
class TestExportInvariants : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip or failure here keeps the other test functions from running, so they can rely on
        // m_db and the files being there.
        ORBEX_REQUIRE_BACKEND();
        QVERIFY(m_work.isValid());
        // Left empty because the demo command builds the schema and the data itself.
        m_db = std::make_unique<TestDb>(TestDb::Empty);
        const QStringList connection = m_db->toolConnection();
        QString failed =
            runBuiltTool(QStringLiteral(ORBEX_ERP),
                         QStringList{QStringLiteral("demo")} + connection
                             + QStringList{QStringLiteral("--scale"), QStringLiteral("3"), QStringLiteral("--seed"),
                                           QStringLiteral("11"), QStringLiteral("--output"), m_work.path(),
                                           QStringLiteral("--force")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        failed = runBuiltTool(QStringLiteral(NEOGRID_EXPORT),
                              connection
                                  + QStringList{QStringLiteral("--from"), QStringLiteral("2024-06-01"),
                                                QStringLiteral("--to"), QStringLiteral("2024-06-30"),
                                                QStringLiteral("--summary")});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }

    // SELLOUTALL's line per type sums SELLOUT's V records of that type.
    void summaryEqualsSellOutByType()
    {
        const QString folder = QDir(m_work.path()).filePath(QStringLiteral("integracao_1_neogrid"));
        const QStringList sellout = fileLines(folder, QStringLiteral("01_KVD_SELLOUT_"));
        const QStringList summary = fileLines(folder, QStringLiteral("01_KVD_SELLOUTALL_"));
        QVERIFY(sellout.size() > 2);
        QVERIFY(!summary.isEmpty());
        const QMap<QString, QString> label{{"V", "Vendas"},
                                           {"B", "Bonificações"},
                                           {"T", "Transferências"},
                                           {"C", "Cancelamentos"},
                                           {"DV", "Devoluções"}};
        // Per label, the sum of the quantities (first) and of the values (second). Two V records
        // of type B with quantities 2 and 3 give "Bonificações" a first of 5.
        QMap<QString, QPair<double, double>> byType;
        for (const QString &line : sellout) {
            const QStringList f = line.split(u';');
            if (f.first() != QLatin1String("V"))
                continue;
            // Checked before the fields are read by index: 6 is the quantity, 7 the value and 11
            // the type code.
            QCOMPARE(f.size(), 21);
            QVERIFY2(label.contains(f[11]), qPrintable(line));
            byType[label[f[11]]].first += number(f[6]);
            byType[label[f[11]]].second += number(f[7]);
        }
        // With fewer types in the demo the comparison would prove little.
        QVERIFY(byType.size() >= 3);
        QCOMPARE(summary.first(), QStringLiteral("Operação;Quantidade;Valor"));
        QMap<QString, QPair<double, double>> written;
        for (const QString &line : summary.mid(1)) {
            const QStringList f = line.split(u';');
            QCOMPARE(f.size(), 3);
            written[f[0]] = {number(f[1]), number(f[2])};
        }
        // Both maps keep their keys sorted, so the order of the summary's lines does not matter,
        // but a type missing on either side fails.
        QCOMPARE(written.keys(), byType.keys());
        for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
            // The sums are of doubles, whose last digits depend on the order of addition, hence a
            // tolerance.
            QVERIFY2(qAbs(written[it.key()].first - it.value().first) < 1e-6, qPrintable(it.key()));
            QVERIFY2(qAbs(written[it.key()].second - it.value().second) < 1e-6, qPrintable(it.key()));
        }
    }

    // PDVS lists exactly the customers of SELLOUT's lines.
    void pointsOfSaleAreSellOutCustomers()
    {
        const QString folder = QDir(m_work.path()).filePath(QStringLiteral("integracao_1_neogrid"));
        // Sets, because one customer usually has many sales lines, while the rule is about who
        // appears and not how often.
        QSet<QString> sold, listed;
        for (const QString &line : fileLines(folder, QStringLiteral("01_KVD_SELLOUT_"))) {
            const QStringList f = line.split(u';');
            if (f.first() == QLatin1String("V"))
                sold.insert(f[14]);
        }
        for (const QString &line : fileLines(folder, QStringLiteral("01_KVD_PDVS_"))) {
            const QStringList f = line.split(u';');
            if (f.first() == QLatin1String("V"))
                listed.insert(f[1]);
        }
        QVERIFY(!sold.isEmpty());
        QCOMPARE(listed, sold);
    }

    // CLIENTES groups VENDAS's customers and those whose only lines in the
    // period are cancelled invoices (which VENDAS leaves out).
    void customersAreSalesCustomersAndCancelled()
    {
        const QString folder = QDir(m_work.path()).filePath(QStringLiteral("integracao_2_mtrix"));
        QSet<QString> sold, grouped;
        // These are fixed-width records: a detail line starts with D and holds the customer in the
        // 18 characters from position 15, counted from zero and padded with blanks.
        for (const QString &line : fileLines(folder, QStringLiteral("VENDAS")))
            if (line.startsWith(u'D'))
                sold.insert(line.mid(15, 18).trimmed());
        for (const QString &line : fileLines(folder, QStringLiteral("CLIENTES")))
            if (line.startsWith(u'D'))
                grouped.insert(line.mid(15, 18).trimmed());
        QVERIFY(!sold.isEmpty());

        // The customers of the integration's cancelled invoice items in the period.
        auto c = m_db->connect();
        Query q(c.get());
        // Goes to the invoice tables directly instead of through the export, so it is an
        // independent answer. It keeps to products listed for integration 2 and to invoices with
        // situation C.
        q.setSql(
            QStringLiteral("select distinct cl.cgc from orbex_ven.integracao_neogrid i"
                           "  join orbex_nfe.nota_fiscal nf on nf.codigo_empresa = i.codigo_empresa"
                           "  join orbex_nfe.item_nota inf on inf.id_nota_fiscal = nf.id_nota_fiscal"
                           "  join orbex_ven.produto pro on pro.codigo_produto = inf.codigo_produto"
                           "  join orbex_ven.produto_neogrid pn on pn.id_integracao_neogrid = i.id_integracao_neogrid"
                           "   and pn.sequencial_produto = pro.sequencial_produto"
                           "  join orbex_mat.nota_saida ns on ns.id_nota_fiscal = nf.id_nota_fiscal"
                           "  join orbex_fin.cliente cl on cl.codigo_cliente = ns.codigo_cliente"
                           " where i.id_integracao_neogrid = 2 and nf.situacao = 'C'"
                           "   and nf.data_emissao between :de and :ate"));
        // Must be the same period as the export in initTestCase().
        q.paramByName(QStringLiteral("de")).setAsDate(QDate(2024, 6, 1));
        q.paramByName(QStringLiteral("ate")).setAsDate(QDate(2024, 6, 30));
        q.open();
        QSet<QString> cancelled;
        for (; !q.eof(); q.next())
            cancelled.insert(digits(q.field(0).asString()));

        // The first check wants every sold customer among the groups; the second wants each
        // remaining group explained by a cancelled invoice. With sold {A, B} and groups {A, B, C},
        // C must be in the cancelled set.
        QVERIFY2((sold - grouped).isEmpty(), "a VENDAS customer is missing from CLIENTES");
        const QSet<QString> extra = grouped - sold;
        QVERIFY2((extra - cancelled).isEmpty(), "a CLIENTES group is neither a VENDAS customer nor cancelled");
    }

private:
    QTemporaryDir m_work;
    std::unique_ptr<TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestExportInvariants)
#include "tst_exportinvariants.moc"
