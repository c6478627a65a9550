// The demo data keeps covering the cases the export must handle, places one
// folder per integration under the output folder and is the same for a seed.
#include "data/query.h"
#include "schema/democatalog.h"
#include "schema/demodata.h"
#include "schema/erpschema.h"
#include "testdb.h"
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opens the statement and returns the row it stands on after opening, one text value per column.
// Because all values become text, callers compare numbers and dates with their written form, such
// as "7" or "2024-01-01".
QVariantList row(Connection &c, const QString &sql)
{
    Query q(&c);
    q.setSql(sql);
    q.open();
    QVariantList out;
    for (int i = 0; i < q.fieldCount(); ++i)
        out << q.field(i).asString();
    return out;
}

// Reads the first column of the first row through row() and turns its text into an integer. The
// statement must return a whole number: text such as "12.5" does not convert and would read as 0,
// as would a missing column.
qint64 count(Connection &c, const QString &sql)
{
    return row(c, sql).value(0).toLongLong();
}

// Products enabled in an integration, with its company (for the EAN cases).
const char kEnabled[] = "select count(*) from orbex_ven.produto_neogrid pn "
                        "join orbex_ven.integracao_neogrid i on i.id_integracao_neogrid = pn.id_integracao_neogrid ";
// A condition to paste into a subquery that names produto_ean x inside a statement starting with
// kEnabled, which supplies pn. It leaves the company out on purpose of reuse: the caller adds an
// equal or unequal company test, or none to look across companies.
const char kEan1314[] = "x.sequencial_produto = pn.sequencial_produto and x.padrao in ('13', '14')";

}   // namespace

// The slots share one database that initTestCase fills once. What they send to it are reads, apart
// from the sequence value drawn in sequencesFollowTheDemoKeys, so they do not rely on one
// another's order. sameSeedSameData fills a second database of its own.
class TestDemoData : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase rather than with the object, so that the backend check runs before a
    // database is set up.
    std::unique_ptr<TestDb> m_db;
    // Holds the integration folders that generate() makes. It must live as long as the tests,
    // since integrationFolders looks for them on disk and QTemporaryDir deletes the directory when
    // it is destroyed.
    QTemporaryDir m_output;
    // What generate() reported about its own run; summary() checks it against the rows really in
    // the tables.
    DemoData::Summary m_summary;

private slots:
    void initTestCase()
    {
        ORBEX_REQUIRE_BACKEND();
        QVERIFY(m_output.isValid());
        m_db = std::make_unique<TestDb>();
        // Scale 1 and seed 7 come back as text in summary(), and sameSeedSameData must pass the
        // same pair for its comparison to mean anything.
        m_summary = DemoData::generate(m_db->admin(), 1, 7, m_output.path());
    }

    // Compares the reported figures with counts taken from the tables, so a generator that counts
    // a row it did not insert, or inserts one it did not count, fails here.
    void summary()
    {
        Connection &c = m_db->admin();
        QCOMPARE(m_summary.firstDay, DemoData::firstDay());
        QCOMPARE(m_summary.lastDay, DemoData::lastDay());
        QCOMPARE(count(c, QStringLiteral("select count(*) from orbex_nfe.item_nota")), m_summary.invoiceItems);
        // Invoices are counted in nota_saida and not in nota_fiscal, because returns in
        // nota_entrada also point to a nota_fiscal row and would raise the number.
        QCOMPARE(count(c, QStringLiteral("select count(*) from orbex_mat.nota_saida")), m_summary.invoices);
        QCOMPARE(count(c, QStringLiteral("select count(*) from orbex_fin.cliente")), m_summary.customers);
        const QVariantList info =
            row(c, QStringLiteral("select escala, semente, data_inicial, data_final from orbex.dados_demonstracao"));
        // The order follows the select list: scale, seed, first day, last day. The values are
        // strings because row() returns text.
        QCOMPARE(info,
                 QVariantList({QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("2024-01-01"),
                               QStringLiteral("2024-06-30")}));
        // Every invoice lies in the recorded period.
        QCOMPARE(count(c,
                       QStringLiteral("select count(*) from orbex_nfe.nota_fiscal "
                                      "where data_emissao < '2024-01-01' or data_emissao > '2024-06-30'")),
                 0);
    }

    // Each row pairs a case name with a counting statement, and cases() passes when the count is
    // above zero. A row therefore promises that at least one example exists, not how many; a new
    // case needs only a statement whose first column is a count.
    void cases_data()
    {
        QTest::addColumn<QString>("sql");
        const auto add = [](const char *name, const QString &sql) { QTest::newRow(name) << sql; };
        // The fragments become QString here so that + can join them with the literals below; two
        // plain character arrays cannot be added.
        const QString enabled = QString::fromLatin1(kEnabled), ean = QString::fromLatin1(kEan1314);

        add("company with code below 10", "select count(*) from orbex_fis.empresa where codigo_empresa < 10");
        add("company with code 100 or more", "select count(*) from orbex_fis.empresa where codigo_empresa >= 100");
        add("company without parametros",
            "select count(*) from orbex_fis.empresa e where not exists "
            "(select 1 from orbex_ven.parametros p where p.codigo_empresa = e.codigo_empresa)");
        // Each underscore stands for exactly one character, so an 18-character value such as
        // 12.345.678/0001-95 matches and the same number as 14 bare digits does not. Suppliers
        // whose code is also a company code are left out.
        add("supplier CNPJ with punctuation",
            "select count(*) from orbex_mat.fornecedor where cgc like '__.___.___/____-__' "
            "and codigo_fornecedor not in (select codigo_empresa from orbex_fis.empresa)");

        // The code must belong to the integration's own company, and both its pattern label and
        // its length must agree: a 12-digit code labelled '13' does not count.
        add("enabled product with EAN-13",
            enabled
                + "where exists (select 1 from orbex_ven.produto_ean x where x.codigo_empresa = "
                  "i.codigo_empresa and x.sequencial_produto = pn.sequencial_produto and x.padrao = '13' and "
                  "length(x.codigo_ean) = 13)");
        add("enabled product with EAN-14",
            enabled
                + "where exists (select 1 from orbex_ven.produto_ean x where x.codigo_empresa = "
                  "i.codigo_empresa and x.sequencial_produto = pn.sequencial_produto and x.padrao = '14' and "
                  "length(x.codigo_ean) = 14)");
        // The inner count must be exactly 2. Two codes in different companies give 1 for each
        // company and do not match, and neither do three codes in one company.
        add("enabled product with two EAN-13 in the company",
            enabled
                + "where (select count(*) from orbex_ven.produto_ean x "
                  "where x.codigo_empresa = i.codigo_empresa and x.sequencial_produto = pn.sequencial_produto and "
                  "x.padrao = '13') = 2");
        // The first subquery asks for some code in the integration's company. The second has no
        // company test, so a '13' or '14' code in any company rules the product out, which keeps
        // this case apart from the next one.
        add("enabled product with a code of another pattern only",
            enabled
                + "where exists (select 1 from orbex_ven.produto_ean x "
                  "where x.codigo_empresa = i.codigo_empresa and x.sequencial_produto = pn.sequencial_produto) and not "
                  "exists "
                  "(select 1 from orbex_ven.produto_ean x where "
                + ean + ")");
        // The two subqueries differ in the company test alone. For an integration in company 123,
        // a product whose EAN-13 is recorded just under company 1 counts; adding a '13' or '14'
        // code under 123 would remove it.
        add("enabled product with a code of another company only",
            enabled
                + "where not exists (select 1 from orbex_ven.produto_ean x "
                  "where x.codigo_empresa = i.codigo_empresa and "
                + ean
                + ") and exists (select 1 from orbex_ven.produto_ean x "
                  "where x.codigo_empresa <> i.codigo_empresa and "
                + ean + ")");
        // There is no test on company or pattern here, so a single row in produto_ean, whatever
        // its kind, excludes the product.
        add("enabled product without any code",
            enabled
                + "where not exists (select 1 from orbex_ven.produto_ean x "
                  "where x.sequencial_produto = pn.sequencial_produto)");

        // The family is reached through product and material. An inner join from such a material
        // to a family table would drop the product, since null equals nothing.
        add("enabled product whose material has no family",
            enabled
                + "join orbex_ven.produto p on p.sequencial_produto = "
                  "pn.sequencial_produto join orbex_mat.material m on m.codigo_material = p.codigo_material where "
                  "m.codigo_familia is null");
        add("blocked material", "select count(*) from orbex_mat.material where situacao = 'B'");
        add("product sold by the KG",
            "select count(*) from orbex_ven.produto p join orbex_mat.unidade_medida u "
            "on u.codigo_unidade_medida = p.codigo_unidade_medida where u.codigo_unidade_medida = 'KG'");

        add("customer who is a person", "select count(*) from orbex_fin.cliente where tipo_pessoa = 'F'");
        add("customer that is a company", "select count(*) from orbex_fin.cliente where tipo_pessoa = 'J'");
        // The telephone is stored on the linked entidade row, not on the customer. The inner join
        // means a customer without such a row is not counted as lacking a telephone.
        add("customer without telephone",
            "select count(*) from orbex_fin.cliente c join orbex_ven.entidade et "
            "on et.id_entidade = c.id_entidade where et.fone is null");
        add("customer without contact", "select count(*) from orbex_fin.cliente where contato is null");
        add("customer without delivery sector",
            "select count(*) from orbex_fin.cliente where id_setor_entrega is null");
        add("customer without customer type",
            "select count(*) from orbex_fin.cliente where sequencial_tipo_cliente is null");
        add("address without number", "select count(*) from orbex_fin.cliente where numero is null");
        // Both characters must be in the same address, in either order. One address with a
        // semicolon and another with a colon would not satisfy the case.
        add("address holding ; and :",
            "select count(*) from orbex_fin.cliente where endereco like '%;%' and endereco like '%:%'");

        // The three month cases take the start, the middle and the end of the period from January
        // to June. BETWEEN includes both bounds, so an invoice of 2024-01-31 counts for January.
        add("invoices in January",
            "select count(*) from orbex_nfe.nota_fiscal where data_emissao between '2024-01-01' and '2024-01-31'");
        add("invoices in March",
            "select count(*) from orbex_nfe.nota_fiscal where data_emissao between '2024-03-01' and '2024-03-31'");
        add("invoices in June",
            "select count(*) from orbex_nfe.nota_fiscal where data_emissao between '2024-06-01' and '2024-06-30'");
        // The join to nota_saida keeps outgoing invoices; a nota_fiscal row that belongs to a
        // return has no match there and drops out.
        add("active sale invoice",
            "select count(*) from orbex_nfe.nota_fiscal nf join orbex_mat.nota_saida ns "
            "on ns.id_nota_fiscal = nf.id_nota_fiscal where nf.situacao = 'A'");
        add("cancelled sale invoice",
            "select count(*) from orbex_nfe.nota_fiscal nf join orbex_mat.nota_saida ns "
            "on ns.id_nota_fiscal = nf.id_nota_fiscal where nf.situacao = 'C'");
        // Adds three rows, one per letter, so a missing category is reported by its own name
        // instead of failing a combined check.
        for (const char *op : {"V", "B", "O"})
            QTest::addRow("invoice of order category %s", op)
                << QStringLiteral(
                       "select count(*) from orbex_mat.nota_saida ns join orbex_ven.categoria_pedido c "
                       "on c.sequencial_categoria_pedido = ns.sequencial_categoria_pedido where c.operacao = '%1'")
                       .arg(QLatin1String(op));
        // Both subqueries look at items of the same invoice: one needs a product enabled in the
        // integration, the other a product that is not. Counted are pairs of invoice and
        // integration, so an invoice may count twice where its company has two integrations; the
        // test for above zero allows that.
        add("invoice with enabled and other products of an integration",
            "select count(*) from orbex_nfe.nota_fiscal nf join orbex_ven.integracao_neogrid i on i.codigo_empresa = "
            "nf.codigo_empresa "
            "where exists (select 1 from orbex_nfe.item_nota it join orbex_ven.produto p on p.codigo_produto = "
            "it.codigo_produto "
            "  join orbex_ven.produto_neogrid pn on pn.sequencial_produto = p.sequencial_produto "
            "   and pn.id_integracao_neogrid = i.id_integracao_neogrid where it.id_nota_fiscal = nf.id_nota_fiscal) "
            "and exists (select 1 from orbex_nfe.item_nota it join orbex_ven.produto p on p.codigo_produto = "
            "it.codigo_produto "
            "  where it.id_nota_fiscal = nf.id_nota_fiscal and not exists (select 1 from orbex_ven.produto_neogrid pn "
            "  where pn.sequencial_produto = p.sequencial_produto and pn.id_integracao_neogrid = "
            "i.id_integracao_neogrid))");
        // The comparison is strict: an order billed on the invoice's own day does not count, nor
        // does one without a billing date, because a comparison with null is not true.
        add("sale billed before its invoice",
            "select count(*) from orbex_mat.nota_saida ns "
            "join orbex_ven.pedido pd on pd.sequencial_pedido = ns.sequencial_pedido "
            "join orbex_nfe.nota_fiscal nf on nf.id_nota_fiscal = ns.id_nota_fiscal where pd.data_faturamento < "
            "nf.data_emissao");

        // Each inner join is a condition: the return needs its invoice, its entry category, a
        // bulletin and that bulletin's order. If one link is missing the row disappears, so the
        // count also proves that the chain is complete.
        add("return tied to an occurrence bulletin",
            "select count(*) from orbex_mat.nota_entrada ne "
            "join orbex_nfe.nota_fiscal nf on nf.id_nota_fiscal = ne.id_nota_fiscal "
            "join orbex_mat.categoria_nota_entrada ct on ct.sequencial_categoria_entrada = "
            "ne.sequencial_categoria_entrada "
            "join orbex_ven.boletim_ocorrencia_dev bo on bo.sequencial_nota_entrada = ne.sequencial_nota_entrada "
            "join orbex_ven.pedido pd on pd.sequencial_pedido = bo.sequencial_pedido");
        // Distinct orders are counted, not bulletins. Bulletins for orders 5 and 5 give 1 and are
        // left out; orders 5 and 8 give 2 and match.
        add("return tied to two bulletins of different orders",
            "select count(*) from (select bo.sequencial_nota_entrada "
            "from orbex_ven.boletim_ocorrencia_dev bo group by bo.sequencial_nota_entrada "
            "having count(distinct bo.sequencial_pedido) > 1) t");

        // %1 takes the condition on the number of 'G' members, while at least one 'S' is required
        // either way. A team of G, S, S has sums 1 and 2 and fits "> 0"; a team with a lone S has
        // 0 and 1 and fits "= 0"; a team of G alone fits neither.
        const QString teams =
            QStringLiteral("select count(*) from (select m.id_equipe_venda from orbex_ven.equipe_venda_membro m "
                           "join orbex_fin.representante r on r.codigo_representante = m.codigo_representante group by "
                           "m.id_equipe_venda "
                           "having sum(case when r.tipo_agente = 'G' then 1 else 0 end) %1 and sum(case when "
                           "r.tipo_agente = 'S' then 1 else 0 end) > 0) t");
        add("sales team with manager and supervisor", teams.arg(QLatin1String("> 0")));
        add("sales team with a supervisor only", teams.arg(QLatin1String("= 0")));
        // The join limits this to orders that have an outgoing invoice; an open order without a
        // team would not prove the case.
        add("invoiced order without sales team",
            "select count(*) from orbex_ven.pedido pd join orbex_mat.nota_saida ns "
            "on ns.sequencial_pedido = pd.sequencial_pedido where pd.id_equipe_venda is null");
        add("negative stock", "select count(*) from orbex_mat.saldo_estoque where quantidade < 0");

        add("NeoGrid integration", "select count(*) from orbex_ven.integracao_neogrid where layout_integracao = 'N'");
        add("Mtrix v11 integration",
            "select count(*) from orbex_ven.integracao_neogrid where layout_integracao = 'Mv11'");
        add("active integration", "select count(*) from orbex_ven.integracao_neogrid where ativo = 1");
        add("inactive integration", "select count(*) from orbex_ven.integracao_neogrid where ativo = 0");
        add("integration with products",
            "select count(*) from orbex_ven.integracao_neogrid i where exists "
            "(select 1 from orbex_ven.produto_neogrid p where p.id_integracao_neogrid = i.id_integracao_neogrid)");
        // The complement of the case above. Both must be present, so the demo data may neither
        // fill nor empty the product list of all integrations.
        add("integration without products",
            "select count(*) from orbex_ven.integracao_neogrid i where not exists "
            "(select 1 from orbex_ven.produto_neogrid p where p.id_integracao_neogrid = i.id_integracao_neogrid)");
        add("two integrations in one company",
            "select count(*) from (select codigo_empresa from orbex_ven.integracao_neogrid "
            "group by codigo_empresa having count(*) >= 2) t");
        add("integration in company 123",
            "select count(*) from orbex_ven.integracao_neogrid where codigo_empresa = 123");
    }
    // On failure the statement itself is printed, so it can be run by hand against the database.
    void cases()
    {
        QFETCH(QString, sql);
        QVERIFY2(count(m_db->admin(), sql) > 0, qPrintable(sql));
    }

    // Small scales keep the fixed catalogue (the other tests' numbers rest on
    // it); large ones add a programme's products to integrations 1 and 2.
    void catalogueGrowsWithTheScale_data()
    {
        // Both growing rows fit 27 fixed products plus 5 per scale step: 27 + 50 = 77 and 27 +
        // 2000 = 2027. Each integration gains a quarter of the added products, rounded up: 50 / 4
        // gives 13, so 13 + 13 = 26 and 7 + 13 = 20; 2000 / 4 gives 500, so 513 and 507. Scales 9
        // and 10 pin the point where growth starts.
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("enabled1");
        QTest::addColumn<int>("enabled2");
        QTest::newRow("scale 1: fixed") << 1 << 27 << 13 << 7;
        QTest::newRow("scale 9: fixed") << 9 << 27 << 13 << 7;
        QTest::newRow("scale 10: grows") << 10 << 77 << 26 << 20;
        QTest::newRow("scale 400: about 2,000") << 400 << 2027 << 513 << 507;
    }
    void catalogueGrowsWithTheScale()
    {
        QFETCH(int, scale);
        QFETCH(int, products);
        QFETCH(int, enabled1);
        QFETCH(int, enabled2);
        // The catalogue is built directly from the scale, so this test does not touch the
        // database.
        const DemoCatalog::Catalogue catalogue(scale);
        QCOMPARE(int(catalogue.products().size()), products);
        QSet<QByteArray> codes;
        for (const DemoCatalog::Product &p : catalogue.products()) {
            // Addresses are compared, not values: the lookup by sequence must lead to this very
            // element, so a copy or a second product with the same sequence fails.
            QCOMPARE(&catalogue.product(p.sequencial), &p);
            codes.insert(QByteArray(p.code));
        }
        // A code shared by two products would double their items in every sales file.
        QCOMPARE(int(codes.size()), products);
        // The expected numbers go by position, so the first two integrations must keep their
        // places in this list.
        const auto integrations = DemoCatalog::integrations();
        QCOMPARE(int(catalogue.enabled(integrations[0]).size()), enabled1);
        QCOMPARE(int(catalogue.enabled(integrations[1]).size()), enabled2);
        for (const DemoCatalog::Integration &in : integrations) {
            const auto enabled = catalogue.enabled(in);
            // A set drops duplicates, so a smaller size would mean a product enabled twice in the
            // integration.
            QCOMPARE(int(QSet<int>(enabled.begin(), enabled.end()).size()), int(enabled.size()));
            // An enabled sequence must lead to a product that carries the same sequence, which
            // rules out references to products outside the catalogue.
            for (int seq : enabled)
                QCOMPARE(catalogue.product(seq).sequencial, seq);
        }
    }

    void integrationFolders()
    {
        Query q(&m_db->admin());
        q.setSql(QStringLiteral("select integracao_neogrid_caminho from orbex_ven.integracao_neogrid"));
        q.open();
        QSet<QString> folders;
        for (q.first(); !q.eof(); q.next()) {
            // Paths are brought to one form before comparing. cleanPath also removes a trailing
            // slash, without which dir() would name the folder itself instead of its parent.
            const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(q.field(0).asString()));
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
            // The parent must be the output folder itself, so a folder nested one level deeper
            // fails.
            QCOMPARE(QFileInfo(folder).dir().absolutePath(), QDir(m_output.path()).absolutePath());
            folders.insert(folder);
        }
        // Two integrations sharing a folder would leave the set smaller than the number of rows.
        QCOMPARE(folders.size(), q.recordCount());
    }

    // Module rows added after the demo take keys past the demo's own.
    void sequencesFollowTheDemoKeys()
    {
        Connection &c = m_db->admin();
        // The highest key must be read before the sequence is drawn. If the demo used keys up to
        // 20, the next value has to be 21; a sequence left at its start would hand out keys that
        // are already taken.
        const qint64 maxProduct =
            count(c, QStringLiteral("select max(id_produto_neogrid) from orbex_ven.produto_neogrid"));
        QCOMPARE(count(c, TestDb::nextValueSql(QStringLiteral("orbex_ven.sq_produto_neogrid"))), maxProduct + 1);
    }

    // The load drops the host tables' indexes and builds them again: every
    // index of the table scripts stands afterwards, on its own table.
    void indexesStandAfterTheLoad()
    {
        QStringList found;
        // Each entry reads "table index", and section() takes the part after the first space:
        // "orbex_ven.pedido ix_pedido_empresa" gives "ix_pedido_empresa". Indexes with other names
        // are ignored here.
        for (const QString &index : m_db->indexes())
            if (index.section(u' ', 1).startsWith(QLatin1String("ix")))
                found << index;
        // The lists are compared in order, so this one stays sorted by table name. An index that
        // is missing, extra or on another table fails, and a new "ix" index in the table scripts
        // needs an entry here.
        const QStringList expected = {
            QStringLiteral("orbex_mat.nota_entrada ix_nota_entrada_nota"),
            QStringLiteral("orbex_nfe.item_nota ix_item_nota_produto"),
            QStringLiteral("orbex_nfe.nota_fiscal ix_nota_fiscal_emissao"),
            QStringLiteral("orbex_ven.boletim_ocorrencia_dev ix_boletim_nota_entrada"),
            QStringLiteral("orbex_ven.historico_neogrid ix_historico_neogrid_integracao"),
            QStringLiteral("orbex_ven.historico_neogrid_arquivo ix_historico_arquivo_nome"),
            QStringLiteral("orbex_ven.integracao_neogrid_filiais ix_integracao_filiais_integracao"),
            QStringLiteral("orbex_ven.pedido ix_pedido_empresa"),
            QStringLiteral("orbex_ven.produto ix_produto_codigo"),
            QStringLiteral("orbex_ven.produto_neogrid ix_produto_neogrid_integracao"),
            QStringLiteral("orbex_ven.publicacao_neogrid ix_publicacao_situacao"),
        };
        QCOMPARE(found, expected);
    }

    // Fills a second database with the same scale and seed and compares the two. The output folder
    // differs, which is why no path is part of the comparison.
    void sameSeedSameData()
    {
        QTemporaryDir output;
        TestDb other;
        DemoData::generate(other.admin(), 1, 7, output.path());
        // Five figures stand for the whole data set. The sum of products notices changes that
        // plain totals miss: customers 1 and 2 on documents 10 and 11 give 10 + 22 = 32, but
        // swapped they give 20 + 11 = 31.
        const QString fingerprint = QStringLiteral(
            "select (select count(*) from orbex_nfe.item_nota), (select sum(total_item) from orbex_nfe.item_nota), "
            "(select sum(quantidade) from orbex_mat.saldo_estoque), (select max(razao_social) from orbex_fin.cliente), "
            "(select sum(codigo_cliente * numero_documento) from orbex_nfe.nota_fiscal nf join orbex_mat.nota_saida ns "
            "on ns.id_nota_fiscal = nf.id_nota_fiscal) from dual");
        QCOMPARE(row(other.admin(), fingerprint), row(m_db->admin(), fingerprint));
    }
};

// Runs the slots with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
