// The integration editor's rules without its widgets, over the console
// fixture: the supplier check, the values new rows start with, the product's
// active toggle and the folder shared by two active integrations.
#include "console/consolesql.h"
#include "console/integracaoregras.h"
#include "consoletest.h"
#include "data/dberror.h"
#include "export/layouts.h"
#include <stdexcept>

// The rule functions of IntegracaoRegras are called directly, with the library or session that
// m_module supplies, and their returned values are compared. Qt Test runs a _data slot before
// init, so the _data slots here must do without m_module.
class TestIntegracaoRegras : public QObject
{
    Q_OBJECT

    std::unique_ptr<console::Module> m_module;

    // An empty result of a query with the columns of the given console query.
    std::unique_ptr<Query> emptyQuery(const QString &name)
    {
        // The query works on the module's session, so whoever takes it has to release it before
        // cleanup resets m_module; a local variable in the test slot does that.
        auto q = std::make_unique<Query>(&m_module->session());
        q->setSql(ConsoleSql::text(name));
        q->setCachedUpdates(true);
        // The console queries do not all have the same parameters. findParam gives null for one
        // that the statement lacks, which lets a single loop serve MainTable, Q_Produtos and
        // Q_Filiais. The key -1 selects no row, yet the open still yields the fields that an
        // insert needs.
        for (const QString &p : {QStringLiteral("codigo_empresa"), QStringLiteral("id_integracao_neogrid")})
            if (q->findParam(p))
                q->paramByName(p).setAsFloat(-1);
        q->open();
        return q;
    }

private slots:
    // Called before each test function and again before each of its data rows, so sequences and
    // inserted rows start anew for every case. newRows depends on this when it expects the first
    // key to be 1.
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_module = std::make_unique<console::Module>();
    }
    // Qt Test calls this after a failed test too, so the module is gone before the next init
    // builds another.
    void cleanup() { m_module.reset(); }

    // The supplier check: the name and, for a code that cannot be used, why.
    void supplierCheck_data()
    {
        // Two outcomes are kept apart: a refusal is text returned in the result, while an error is
        // an exception and returns no result. An empty name in this table stands for a null name
        // in the result.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("error");   // the check's exception; empty: none
        QTest::newRow("active") << QVariant(10.0) << QStringLiteral("FORNECEDOR GAMA LTDA") << false << QString()
                                << QString();
        // A refused supplier can still have a name: here the name, the inactive mark and the
        // refusal come back together.
        QTest::newRow("inactive entity") << QVariant(11.0) << QStringLiteral("FORNECEDOR INATIVO LTDA") << true
                                         << IntegracaoRegras::fornecedorInativoText() << QString();
        // The code arrives as the double 77.0, and the message has to show it as 77, without
        // decimals.
        QTest::newRow("unknown code") << QVariant(77.0) << QString() << false
                                      << QStringLiteral("Atenção! Não há Fornecedor de código 77 no Sistema.")
                                      << QString();
        QTest::newRow("no code") << QVariant() << QString() << false << QStringLiteral("Atenção! Informe o Fornecedor.")
                                 << QString();
        // The expected text formats 10.5 with the system locale, as the check must do: 10,5 where
        // the decimal sign is a comma, 10.5 where it is a point. A literal here would tie the test
        // to one machine's settings.
        QTest::newRow("a fraction") << QVariant(10.5) << QString() << false
                                    << QStringLiteral("Atenção! O código de Fornecedor \"%1\" não é um número inteiro.")
                                           .arg(QLocale::system().toString(10.5))
                                    << QString();
        // The entity's key is read as a number, and an empty one is none.
        QTest::newRow("no entity reference")
            << QVariant(12.0) << QString() << false << QString() << QStringLiteral("'' não é um número válido");
    }
    void supplierCheck()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, name);
        QFETCH(bool, inactive);
        QFETCH(QString, refusal);
        QFETCH(QString, error);
        // Rows that expect an exception take their own path and leave before the comparisons
        // below, which need a returned Fornecedor.
        if (!error.isEmpty()) {
            // Handlers are tried in order. DbError stands first so that a failing statement is
            // reported as such and cannot pass for the check's own error, whose text is compared
            // in the second handler.
            try {
                IntegracaoRegras::verificaFornecedor(m_module->library(), code);
                QFAIL("no error");
            } catch (const DbError &e) {
                QFAIL(qPrintable(QStringLiteral("a database error, not the check's: %1").arg(e.message())));
            } catch (const std::runtime_error &e) {
                QCOMPARE(QString::fromUtf8(e.what()), error);
            }
            return;
        }
        const IntegracaoRegras::Fornecedor f = IntegracaoRegras::verificaFornecedor(m_module->library(), code);
        QCOMPARE(f.razaoSocial.toString(), name);
        // toString gives an empty text for a null and for an empty string alike, so the null is
        // checked separately: a supplier without a name must have a null one.
        QCOMPARE(f.razaoSocial.isNull(), name.isEmpty());
        QCOMPARE(f.inativo, inactive);
        QCOMPARE(f.recusa, refusal);
    }

    // The tag check is the run's: only a layout whose names carry the tag refuses one.
    void tagCheck_data()
    {
        // The layout decides together with the tag: HORIZONTE/X is refused for Mv11 and accepted
        // for N. An empty tag is accepted for Mv11 as well.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("refused");
        QTest::newRow("Mtrix, plain") << "Mv11"
                                      << "HORIZONTE" << false;
        QTest::newRow("Mtrix, empty") << "Mv11"
                                      << "" << false;
        QTest::newRow("Mtrix, slash") << "Mv11"
                                      << "HORIZONTE/X" << true;
        QTest::newRow("Mtrix, backslash") << "Mv11"
                                          << "A\\B" << true;
        // Two dots hold no separator, so this row needs a rule of its own beside those for slash
        // and backslash.
        QTest::newRow("Mtrix, ..") << "Mv11"
                                   << ".." << true;
        QTest::newRow("Mtrix, control character") << "Mv11"
                                                  << "A\tB" << true;
        QTest::newRow("NeoGrid, slash") << "N"
                                        << "HORIZONTE/X" << false;
    }
    void tagCheck()
    {
        QFETCH(QString, layout);
        QFETCH(QString, tag);
        QFETCH(bool, refused);
        // The result is the reason for a refusal, and an empty text means the tag is accepted. A
        // refusal must quote the tag unchanged, which for the control character row includes the
        // tab itself.
        const QString why = IntegracaoRegras::siglaInvalida(layout, tag);
        QCOMPARE(!why.isEmpty(), refused);
        if (refused)
            QVERIFY2(why.contains(u'"' + tag + u'"'), qPrintable(why));
    }

    // New rows: keys from their sequences, the defaults, the owner's keys.
    void newRows()
    {
        // The rows stay in insert state while they are read: the rule fills the fields of the
        // current row and leaves posting to its caller. The query's only job here is to provide
        // the fields.
        auto integracao = emptyQuery(QStringLiteral("MainTable"));
        integracao->insert();
        IntegracaoRegras::novaIntegracao(m_module->library(), *integracao, 2);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 1);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ATIVO")).asInteger(), 1);
        QCOMPARE(integracao->fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString(), QStringLiteral("N"));
        QCOMPARE(integracao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        // Cancelling drops the row but does not give its key back. The first row took 1 from the
        // sequence, so the second must get 2.
        integracao->cancel();
        integracao->insert();
        // Company 0 is passed through as it is; the rule does not replace it with another company.
        IntegracaoRegras::novaIntegracao(m_module->library(), *integracao, 0);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 2);
        QCOMPARE(integracao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 0);

        auto produto = emptyQuery(QStringLiteral("Q_Produtos"));
        produto->insert();
        // The last two arguments are the owner's keys, company 1 and integration 901, while the
        // product's own key comes from its sequence, here still at its start.
        IntegracaoRegras::novoProduto(m_module->library(), *produto, 1, 901);
        QCOMPARE(produto->fieldByName(QStringLiteral("ID_PRODUTO_NEOGRID")).asInteger(), 1);
        QCOMPARE(produto->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        QCOMPARE(produto->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
        QCOMPARE(produto->fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);

        auto filial = emptyQuery(QStringLiteral("Q_Filiais"));
        filial->insert();
        // A branch row takes just the integration as its owner, so no company is passed.
        IntegracaoRegras::novaFilial(m_module->library(), *filial, 901);
        QCOMPARE(filial->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID_FILIAIS")).asInteger(), 1);
        QCOMPARE(filial->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
    }

    void productToggle()
    {
        // Integration 901 has one product in the fixture, so the query stands on it after the open
        // and the toggle acts on that current row. The value goes 1, 0, 1, then null, and from
        // null to 1.
        Query produtos(&m_module->session());
        produtos.setSql(ConsoleSql::text(QStringLiteral("Q_Produtos")));
        produtos.setCachedUpdates(true);
        produtos.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(901);
        produtos.open();
        QCOMPARE(produtos.visibleRowCount(), 1);
        Field &ativa = produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA"));
        QCOMPARE(ativa.asInteger(), 1);
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        // The toggle opens the edit and posts it itself. Were the row left in edit state, the
        // caller would still have to post or cancel it.
        QCOMPARE(produtos.state(), Query::State::Browse);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 0);
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);
        produtos.edit();
        // A null counts as not active, so the next toggle gives 1 and not 0.
        produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).setValue(QVariant());
        produtos.post();
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);
    }

    // 901: company 1, NeoGrid, active, "saida_901"; 903: the same with
    // "saida_903"; 902: inactive "saida_902"; 904: company 2, Mtrix, inactive;
    // here also 905: company 12, NeoGrid, "doze"; 906: company 2, Mtrix,
    // tag BETA, "mtrix". All under /srv/orbex-teste.
    void sharedFolder_data()
    {
        // The columns describe the integration being edited, and other is the id of the stored one
        // it clashes with, 0 for none. Id 1 is not among the stored rows listed above, so it plays
        // a new integration. A clash needs the same folder, both sides active, and file names that
        // could coincide.
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("other");
        const QString d = QStringLiteral("/srv/orbex-teste/");
        QTest::newRow("same folder") << qint64(1) << 1 << "N"
                                     << "" << d + "saida_901" << true << qint64(901);
        // Blanks at both ends and the closing separator are dropped before the comparison, so this
        // is still the folder of 901.
        QTest::newRow("closing separator and blanks") << qint64(1) << 1 << "N"
                                                      << ""
                                                      << " " + d + "saida_901/ " << true << qint64(901);
        // x/../saida_903 resolves to saida_903, so paths are compared in their cleaned form and
        // not as typed.
        QTest::newRow("same path written otherwise") << qint64(1) << 1 << "N"
                                                     << "" << d + "x/../saida_903" << true << qint64(903);
        // The edited row is itself stored under id 901 and must be left out of the search, or
        // saving an unchanged integration would report a clash with itself.
        QTest::newRow("its own folder") << qint64(901) << 1 << "N"
                                        << "" << d + "saida_901" << true << qint64(0);
        QTest::newRow("other layout") << qint64(1) << 1 << "Mv11"
                                      << "" << d + "saida_901" << true << qint64(0);
        // Company 2 writes names that begin with 02 and company 1 names that begin with 01, so the
        // two can share a folder.
        QTest::newRow("NeoGrid, other company's prefix") << qint64(1) << 2 << "N"
                                                         << "" << d + "saida_901" << true << qint64(0);
        // 123 is cut to 12, the prefix of company 12 in row 905, so the files of one would
        // overwrite those of the other.
        QTest::newRow("NeoGrid 123 writes 12's names") << qint64(1) << 123 << "N"
                                                       << "" << d + "doze" << true << qint64(905);
        QTest::newRow("NeoGrid 1 does not") << qint64(1) << 1 << "N"
                                            << "" << d + "doze" << true << qint64(0);
        // Mtrix names carry the tag and not the company. Companies 1 and 2 therefore clash as soon
        // as both use BETA, and the next row shows that ALFA beside BETA does not.
        QTest::newRow("Mtrix, same tag, other company") << qint64(1) << 1 << "Mv11"
                                                        << "BETA" << d + "mtrix" << true << qint64(906);
        QTest::newRow("Mtrix, other tag") << qint64(1) << 2 << "Mv11"
                                          << "ALFA" << d + "mtrix" << true << qint64(0);
        QTest::newRow("the other is inactive") << qint64(1) << 1 << "X"
                                               << "" << d + "saida_902" << true << qint64(0);
        QTest::newRow("this one is inactive") << qint64(1) << 1 << "N"
                                              << "" << d + "saida_901" << false << qint64(0);
        QTest::newRow("no folder") << qint64(1) << 1 << "N"
                                   << ""
                                   << "  " << true << qint64(0);
        // saida_9 is the beginning of saida_901, so this row fails if paths are compared by prefix
        // instead of as a whole.
        QTest::newRow("another folder") << qint64(1) << 1 << "N"
                                        << "" << d + "saida_9" << true << qint64(0);
    }
    void sharedFolder()
    {
        QFETCH(qint64, id);
        QFETCH(int, company);
        QFETCH(QString, layout);
        QFETCH(QString, tag);
        QFETCH(QString, folder);
        QFETCH(bool, active);
        QFETCH(qint64, other);
        // These two rows are added before the call because the search has to find them among the
        // stored integrations. Both are active; an inactive one would not count as a clash.
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa, codigo_fornecedor,"
            " integracao_neogrid_caminho, layout_integracao, sigla_nome_arquivo, ativo)"
            " values (905, 12, 14, '/srv/orbex-teste/doze', 'N', null, 1)"));
        m_module->db->exec(QStringLiteral(
            "insert into orbex_ven.integracao_neogrid (id_integracao_neogrid, codigo_empresa, codigo_fornecedor,"
            " integracao_neogrid_caminho, layout_integracao, sigla_nome_arquivo, ativo)"
            " values (906, 2, 14, '/srv/orbex-teste/mtrix', 'Mv11', 'BETA', 1)"));
        const IntegracaoRegras::PastaEmUso found =
            IntegracaoRegras::pastaEmUso(m_module->session(), id, company, layout, folder, tag, active);
        QCOMPARE(found.id, other);
        // A clash also reports whose folder it is. The supplier's name and the company are checked
        // for 901, the integration expected in two of the rows.
        if (other == 901) {
            QCOMPARE(found.fornecedor, QStringLiteral("FORNECEDOR GAMA LTDA"));
            QCOMPARE(found.empresa, 1);
        }
    }

    // A folder is stored only as an absolute path, as the export writes it.
    void folderCheck_data()
    {
        // The last row marks the difference from the shared folder search, which ignores outer
        // blanks: here a blank before the slash makes the path refused, since the text is judged
        // as it would be stored.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("refused");
        QTest::newRow("absolute") << "/srv/neogrid/saida" << false;
        QTest::newRow("closing separator") << "/srv/neogrid/saida/" << false;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("relative") << "rel/out" << true;
        QTest::newRow("dot") << "./saida" << true;
        QTest::newRow("blank before the slash") << " /srv/neogrid" << true;
    }
    void folderCheck()
    {
        QFETCH(QString, folder);
        QFETCH(bool, refused);
        const QString why = IntegracaoRegras::pastaInvalida(folder);
        QCOMPARE(!why.isEmpty(), refused);
        // The message quotes the folder without its outer blanks, so " /srv/neogrid" appears as
        // "/srv/neogrid". A folder that is empty or blank has nothing to quote and just has to be
        // refused.
        if (refused && !folder.trimmed().isEmpty())
            QVERIFY2(why.contains(u'"' + folder.trimmed() + u'"')
                         && why.contains(QStringLiteral("não é um caminho absoluto")),
                     qPrintable(why));
    }

    // The names' rule: a NeoGrid company's code padded or cut to two digits
    // (12 and 123 share their names), a Mtrix name its tag and clock; the
    // files of one set share the name without its kind.
    void fileNames_data()
    {
        // The stamp is the name with its kind taken out and the rest untouched:
        // 01_KVD_SELLOUT_20260131.txt becomes 01_KVD__20260131.txt, with both underscores left.
        QTest::addColumn<bool>("mtrix");
        QTest::addColumn<qint64>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("1") << false << qint64(1) << "01_KVD_SELLOUT_20260131.txt"
                           << "01_KVD__20260131.txt";
        QTest::newRow("12") << false << qint64(12) << "12_KVD_SELLOUT_20260131.txt"
                            << "12_KVD__20260131.txt";
        QTest::newRow("123") << false << qint64(123) << "12_KVD_SELLOUT_20260131.txt"
                             << "12_KVD__20260131.txt";
        QTest::newRow("1000") << false << qint64(1000) << "10_KVD_SELLOUT_20260131.txt"
                              << "10_KVD__20260131.txt";
        // Company 123 does not show in a Mtrix name: it is the kind VENDAS, the tag AB and the
        // clock digits, and the stamp starts at the tag.
        QTest::newRow("Mtrix") << true << qint64(123) << "VENDASAB3101202623595986399.TXT"
                               << "AB3101202623595986399.TXT";
    }
    void fileNames()
    {
        QFETCH(bool, mtrix);
        QFETCH(qint64, company);
        QFETCH(QString, name);
        QFETCH(QString, stamp);
        const ExportLayout &layout = mtrix ? mtrixLayout() : neogridLayout();
        // One set of parts serves both layouts. NeoGrid names use the company and the date, Mtrix
        // names the tag and the clock.
        const FileNameParts parts{company, QStringLiteral("20260131"), QStringLiteral("AB"),
                                  QStringLiteral("3101202623595986399")};
        QCOMPARE(layout.fileName(layout.file(mtrix ? "VENDAS" : "SELLOUT"), parts), name);
        // Each kind of file in the layout has to match the pattern for its own company and tag,
        // and all must share one stamp. A kind added to a layout is covered without a new data
        // row.
        for (const ExportFileLayout &f : layout.files) {
            const QString made = layout.fileName(f, parts);
            QVERIFY2(layout.namePattern(company, parts.tag).match(made).hasMatch(), qPrintable(made));
            QCOMPARE(nameStamp(made), stamp);
        }
    }
};

QTEST_MAIN(TestIntegracaoRegras)
#include "tst_integracaoregras.moc"
