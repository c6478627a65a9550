// The integration editor's rules without its widgets, over the console
// fixture: the supplier check, the values new rows start with, the product's
// active toggle and the folder shared by two active integrations.
#include "console/consolesql.h"
#include "console/integracaoregras.h"
#include "consoletest.h"



class TestIntegracaoRegras : public QObject
{
    Q_OBJECT

    std::unique_ptr<console::Module> m_module;

    // An empty result of a query with the columns of the given console query.
    std::unique_ptr<Query> emptyQuery(const QString &name)
    {
        auto q = std::make_unique<Query>(&m_module->session());
        q->setSql(ConsoleSql::text(name));
        q->setCachedUpdates(true);
        for (const QString &p : {QStringLiteral("codigo_empresa"), QStringLiteral("id_integracao_neogrid")})
            if (q->findParam(p))
                q->paramByName(p).setAsFloat(-1);
        q->open();
        return q;
    }

private slots:
    void init()
    {
        ORBEX_REQUIRE_BACKEND();
        m_module = std::make_unique<console::Module>();
    }
    void cleanup() { m_module.reset(); }

    void supplierCheck_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inactive");
        QTest::addColumn<bool>("fails");
        QTest::newRow("active") << QVariant(10.0) << QStringLiteral("FORNECEDOR GAMA LTDA") << false << false;
        QTest::newRow("inactive entity") << QVariant(11.0) << QStringLiteral("FORNECEDOR INATIVO LTDA") << true << false;
        QTest::newRow("unknown code: accepted, no name") << QVariant(77.0) << QString() << false << false;
        QTest::newRow("no code") << QVariant() << QString() << false << false;
        QTest::newRow("no entity reference") << QVariant(12.0) << QString() << false << true;
    }
    void supplierCheck()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, name);
        QFETCH(bool, inactive);
        QFETCH(bool, fails);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::exception, IntegracaoRegras::verificaFornecedor(m_module->library(), code));
            return;
        }
        const IntegracaoRegras::Fornecedor f = IntegracaoRegras::verificaFornecedor(m_module->library(), code);
        QCOMPARE(f.razaoSocial.toString(), name);
        QCOMPARE(f.razaoSocial.isNull(), name.isEmpty());
        QCOMPARE(f.inativo, inactive);
    }

    // New rows: keys from their sequences, the defaults, the owner's keys.
    void newRows()
    {
        auto integracao = emptyQuery(QStringLiteral("MainTable"));
        integracao->insert();
        IntegracaoRegras::novaIntegracao(m_module->library(), *integracao, 2);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 1);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ATIVO")).asInteger(), 1);
        QCOMPARE(integracao->fieldByName(QStringLiteral("LAYOUT_INTEGRACAO")).asString(), QStringLiteral("N"));
        QCOMPARE(integracao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        integracao->cancel();
        integracao->insert();
        IntegracaoRegras::novaIntegracao(m_module->library(), *integracao, 0);
        QCOMPARE(integracao->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 2);
        QCOMPARE(integracao->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 0);

        auto produto = emptyQuery(QStringLiteral("Q_Produtos"));
        produto->insert();
        IntegracaoRegras::novoProduto(m_module->library(), *produto, 1, 901);
        QCOMPARE(produto->fieldByName(QStringLiteral("ID_PRODUTO_NEOGRID")).asInteger(), 1);
        QCOMPARE(produto->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        QCOMPARE(produto->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);
        QCOMPARE(produto->fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);

        auto filial = emptyQuery(QStringLiteral("Q_Filiais"));
        filial->insert();
        IntegracaoRegras::novaFilial(m_module->library(), *filial, 901);
        QCOMPARE(filial->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID_FILIAIS")).asInteger(), 1);
        QCOMPARE(filial->fieldByName(QStringLiteral("ID_INTEGRACAO_NEOGRID")).asInteger(), 901);

    }

    void productToggle()
    {
        Query produtos(&m_module->session());
        produtos.setSql(ConsoleSql::text(QStringLiteral("Q_Produtos")));
        produtos.setCachedUpdates(true);
        produtos.paramByName(QStringLiteral("id_integracao_neogrid")).setAsFloat(901);
        produtos.open();
        QCOMPARE(produtos.visibleRowCount(), 1);
        Field &ativa = produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA"));
        QCOMPARE(ativa.asInteger(), 1);
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        QCOMPARE(produtos.state(), Query::State::Browse);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 0);
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);
        produtos.edit();
        produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).setValue(QVariant());
        produtos.post();
        IntegracaoRegras::alternaProdutoAtivo(produtos);
        QCOMPARE(produtos.fieldByName(QStringLiteral("INTEGRACAO_ATIVA")).asInteger(), 1);
    }

    // 901: company 1, NeoGrid, active, "saida_901"; 903: the same with
    // "saida_903"; 902: inactive "saida_902"; 904: company 2, Mtrix, inactive.
    void sharedFolder_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("other");
        QTest::newRow("same folder") << qint64(1) << 1 << "N" << "saida_901" << true << qint64(901);
        QTest::newRow("closing separator and blanks") << qint64(1) << 1 << "N" << " saida_901/ " << true << qint64(901);
        QTest::newRow("same path written otherwise") << qint64(1) << 1 << "N" << "./x/../saida_903" << true << qint64(903);
        QTest::newRow("its own folder") << qint64(901) << 1 << "N" << "saida_901" << true << qint64(0);
        QTest::newRow("other layout") << qint64(1) << 1 << "Mv11" << "saida_901" << true << qint64(0);
        QTest::newRow("other company") << qint64(1) << 2 << "N" << "saida_901" << true << qint64(0);
        QTest::newRow("the other is inactive") << qint64(1) << 1 << "X" << "saida_902" << true << qint64(0);
        QTest::newRow("this one is inactive") << qint64(1) << 1 << "N" << "saida_901" << false << qint64(0);
        QTest::newRow("no folder") << qint64(1) << 1 << "N" << "  " << true << qint64(0);
        QTest::newRow("another folder") << qint64(1) << 1 << "N" << "saida_9" << true << qint64(0);
    }
    void sharedFolder()
    {
        QFETCH(qint64, id);
        QFETCH(int, company);
        QFETCH(QString, layout);
        QFETCH(QString, folder);
        QFETCH(bool, active);
        QFETCH(qint64, other);
        const IntegracaoRegras::PastaEmUso found =
            IntegracaoRegras::pastaEmUso(m_module->session(), id, company, layout, folder, active);
        QCOMPARE(found.id, other);
        if (other == 901)
            QCOMPARE(found.fornecedor, QStringLiteral("FORNECEDOR GAMA LTDA"));
    }
};

QTEST_MAIN(TestIntegracaoRegras)
#include "tst_integracaoregras.moc"
