/*
 * Fills an empty ERP schema with a demo: registers first, then a fixed set of invoice cases, then
 * random invoices for the first half of 2024. generate() drives it, and the rows go through
 * BulkInsert, which is why each step flushes before its transaction commits. Keys are counted here
 * and not taken from the database, and later steps reuse them: customers by position, orders by
 * the key that sale() returns. Separate generators derived from one seed feed master data,
 * customers and movements, so a seed and scale reproduce the same demo. Host indexes are dropped
 * before the load and built again after it.
 */
#include "schema/demodata.h"
#include "data/connection.h"
#include "data/dberror.h"
#include "data/query.h"
#include "data/sqlscript.h"
#include "schema/backends/erpbackend.h"
#include "schema/bulkinsert.h"
#include "schema/democatalog.h"
#include "schema/demorandom.h"
#include "schema/erpschema.h"
#include <QDir>
#include <cmath>
#include <vector>

using namespace DemoCatalog;

namespace {

// Order categories (orbex_ven.categoria_pedido) and their operations.
enum Category { Sale = 1, Bonus = 2, Transfer = 3, Shipment = 4 };
const int kReturnCategory = 1;    // orbex_mat.categoria_nota_entrada
// Keeps material keys apart from product keys: product 1 is material 5001. Products, stock
// balances and their material links all use this sum.
const int kMaterialBase = 5000;   // codigo_material = base + sequencial_produto
const int kInvoicesPerCommit = 5000;

const char *const kFirstNames[] = {"Ana",      "Bruno",   "Carla", "Daniel",  "Eduarda", "Felipe",  "Gabriela",
                                   "Henrique", "Isabela", "José",  "Larissa", "Mateus",  "Natália", "Otávio",
                                   "Patrícia", "Rafael",  "Sofia", "Thiago",  "Vanessa", "William"};
const char *const kSurnames[] = {"Almeida", "Barbosa", "Cardoso", "Dias",    "Esteves",  "Fonseca",
                                 "Gomes",   "Horta",   "Lopes",   "Machado", "Nunes",    "Oliveira",
                                 "Pereira", "Queiroz", "Rocha",   "Santos",  "Teixeira", "Vieira"};
const char *const kShopTypes[] = {"Mercado", "Supermercado", "Drogaria",    "Padaria",  "Mercearia",
                                  "Empório", "Atacadão",     "Minimercado", "Farmácia", "Conveniência"};
const char *const kCompanySuffixes[] = {"Ltda", "ME", "EIRELI", "S.A.", "Comércio de Alimentos Ltda"};
const char *const kStreets[] = {"Rua das Flores",      "Avenida Paulista",       "Rua Sete de Setembro",
                                "Rua Tiradentes",      "Avenida Getúlio Vargas", "Rua Barão do Rio Branco",
                                "Travessa São José",   "Rua Dom Pedro II",       "Avenida Santos Dumont",
                                "Rua Marechal Deodoro"};
const char *const kDistricts[] = {"Centro",        "Jardim América", "Vila Nova",   "Boa Vista",
                                  "Santa Cecília", "Bela Vista",     "Cidade Alta", "Parque Industrial"};
// cepPrefix is the first two digits of the postal code; insertCustomers() draws the other six, so
// address and code agree.
struct City
{
    const char *name, *uf, *cepPrefix, *areaCode;
};
const City kCities[] = {{"São Paulo", "SP", "01", "11"},  {"Campinas", "SP", "13", "19"},
                        {"Santos", "SP", "11", "13"},     {"Rio de Janeiro", "RJ", "20", "21"},
                        {"Niterói", "RJ", "24", "21"},    {"Belo Horizonte", "MG", "30", "31"},
                        {"Uberlândia", "MG", "38", "34"}, {"Curitiba", "PR", "80", "41"},
                        {"Londrina", "PR", "86", "43"},   {"Joinville", "SC", "89", "47"}};
const char *const kReturnReasons[] = {"Avaria no transporte", "Produto com validade vencida", "Pedido em duplicidade",
                                      "Recusa no recebimento"};

// A null pointer becomes a null QString, not an empty one, so that nullable() can still tell it
// apart. Representative 36, who has no name, depends on this.
QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}
// Only a null string turns into SQL null; an empty but non-null one is passed on as text.
QVariant nullable(const QString &s)
{
    return s.isNull() ? QVariant() : QVariant(s);
}
// Money is rounded to cents, halves away from zero.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}
double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}
// Products sold by the kilogram get fractional quantities, with three decimals at most where they
// are drawn or halved; the others get whole numbers. The unit's text is compared, not its pointer.
bool weighed(const Product &p)
{
    return qstrcmp(p.unit, "KG") == 0;
}

void exec(Connection &c, const QString &sql)
{
    Query q(&c);
    q.setSql(sql);
    q.execSql();
}

// The check digits are computed from the 12-digit base. The punctuated flag decides the stored
// form, so the demo contains both spellings.
QString companyCnpj(const Company &co)
{
    const QString d = DemoDocuments::cnpj(co.cnpjBase);
    return co.punctuated ? DemoDocuments::formatCnpj(d) : d;
}

const Company &companyByCode(int code)
{
    for (const Company &co : companies())
        if (co.code == code)
            return co;
    throw std::out_of_range("unknown demo company");
}

const Representative &representative(int code)
{
    for (const Representative &r : representatives())
        if (r.code == code)
            return r;
    throw std::out_of_range("unknown demo representative");
}

// What the movements need to know of a customer already written: the state decides the CFOP, the
// postal codes go on the invoice. In the list customer n sits at position n - 1.
struct Customer
{
    int code;
    QString uf, cep, otherCep;   // otherCep: a second delivery address, or empty
};

// One invoice line. The product is a sequencial_produto, and total is the line's amount in cents
// precision, not the unit price.
struct Item
{
    int product;
    double quantity, total;
};

// insertCases() fills this by position, so the order of the fields is part of its use: swapping
// two of the flags would still compile and would change the cases.
struct SaleOrder
{
    int company;
    QDate date;
    int customer;
    int seller;
    Category category = Sale;
    bool cancelled = false;
    bool billedDayBefore = false;
    bool otherAddress = false;
    std::vector<Item> items;
};

// Writes invoices with their orders, outgoing or return sides and items.
class Movements
{
public:
    // Each column list must keep the order of the values in the matching add() call, because
    // BulkInsert sends values by position. The catalogue and the customers are kept by reference
    // and must outlive this object.
    Movements(Connection &c, const Catalogue &catalogue, const std::vector<Customer> &customers)
        : m_catalogue(catalogue), m_customers(customers),
          m_orders(c, QStringLiteral("orbex_ven.pedido"),
                   {QStringLiteral("sequencial_pedido"), QStringLiteral("codigo_empresa"),
                    QStringLiteral("codigo_cliente"), QStringLiteral("codigo_representante"),
                    QStringLiteral("id_equipe_venda"), QStringLiteral("sequencial_categoria_pedido"),
                    QStringLiteral("data_pedido"), QStringLiteral("data_faturamento")}),
          m_invoices(c, QStringLiteral("orbex_nfe.nota_fiscal"),
                     {QStringLiteral("id_nota_fiscal"), QStringLiteral("codigo_empresa"), QStringLiteral("tipo_nota"),
                      QStringLiteral("serie"), QStringLiteral("numero_documento"), QStringLiteral("data_emissao"),
                      QStringLiteral("situacao"), QStringLiteral("cep_dest"), QStringLiteral("valor_total")}),
          m_items(c, QStringLiteral("orbex_nfe.item_nota"),
                  {QStringLiteral("id_nota_fiscal"), QStringLiteral("numero_item"), QStringLiteral("codigo_produto"),
                   QStringLiteral("quantidade"), QStringLiteral("total_item"), QStringLiteral("cfop"),
                   QStringLiteral("unidade_medida")}),
          m_outgoing(c, QStringLiteral("orbex_mat.nota_saida"),
                     {QStringLiteral("id_nota_fiscal"), QStringLiteral("codigo_empresa"),
                      QStringLiteral("codigo_cliente"), QStringLiteral("sequencial_pedido"),
                      QStringLiteral("sequencial_categoria_pedido")}),
          m_incoming(c, QStringLiteral("orbex_mat.nota_entrada"),
                     {QStringLiteral("sequencial_nota_entrada"), QStringLiteral("id_nota_fiscal"),
                      QStringLiteral("codigo_empresa"), QStringLiteral("codigo_cliente"),
                      QStringLiteral("sequencial_categoria_entrada"), QStringLiteral("data_entrada")}),
          m_bulletins(c, QStringLiteral("orbex_ven.boletim_ocorrencia_dev"),
                      {QStringLiteral("sequencial_boletim"), QStringLiteral("sequencial_nota_entrada"),
                       QStringLiteral("sequencial_pedido"), QStringLiteral("data_boletim"), QStringLiteral("motivo")})
    {
    }

    // Returns the order's key.
    qint64 sale(const SaleOrder &s)
    {
        // The three lookups come before any key is taken, so an unknown customer, company or
        // seller raises without using up a number.
        const Customer &cu = customer(s.customer);
        const Company &co = companyByCode(s.company);
        const Representative &rep = representative(s.seller);
        const qint64 order = ++m_lastOrder;
        const qint64 invoice = ++m_lastInvoice;
        // The invoice keeps the date of the sale; only the order's billing date moves back a day.
        const QDate billed = s.billedDayBefore ? s.date.addDays(-1) : s.date;
        // The order is dated 0 to 2 days before billing, taken from its key and not from the
        // generator. Order 11, invoiced on 28 June and billed on the 27th, gets 11 % 3 = 2 and is
        // dated 25 June. A seller without a team gives a null team, not 0.
        m_orders.add(order, s.company, s.customer, s.seller, rep.team ? QVariant(rep.team) : QVariant(),
                     int(s.category), billed.addDays(-int(order % 3)), billed);
        // The state decides the first digit of the fiscal operation code: 5 within the company's
        // state, 6 to another one. A sale from São Paulo to a customer there is 5102, to Rio de
        // Janeiro 6102.
        const bool sameState = cu.uf == text(co.uf);
        int cfop = 5949;
        switch (s.category) {
        case Sale: cfop = sameState ? 5102 : 6102; break;
        case Bonus: cfop = sameState ? 5910 : 6910; break;
        case Transfer: cfop = sameState ? 5152 : 6152; break;
        case Shipment: cfop = sameState ? 5949 : 6949; break;
        }
        // Numbers run per company and start at 1, since a missing hash entry counts as 0, while
        // the id is shared by all companies. The other address is used only if the customer has
        // one; the flag alone changes nothing.
        writeInvoice(invoice, s.company, "S", "1", ++m_saleNumber[s.company], s.date, s.cancelled ? "C" : "A",
                     s.otherAddress && !cu.otherCep.isEmpty() ? cu.otherCep : cu.cep, s.items, cfop);
        m_outgoing.add(invoice, s.company, s.customer, order, int(s.category));
        ++m_saleCount;
        return order;
    }

    // A return invoice of the customer, tied by one occurrence bulletin to each order.
    void giveBack(int company, const QDate &date, int customerCode, const std::vector<qint64> &orders,
                  const std::vector<Item> &items, bool cancelled, const char *reason)
    {
        // A return has its own id from the shared invoice counter, but is an incoming invoice
        // ("E") in series 2 with its own numbering per company. It goes to the customer's main
        // postal code, whichever address the sale used.
        const Customer &cu = customer(customerCode);
        const qint64 invoice = ++m_lastInvoice;
        const bool sameState = cu.uf == text(companyByCode(company).uf);
        writeInvoice(invoice, company, "E", "2", ++m_returnNumber[company], date, cancelled ? "C" : "A", cu.cep, items,
                     sameState ? 1202 : 2202);
        // The receipt has a key of its own beside the invoice id. The bulletins carry this key and
        // one order each, so they are the only link from a return to its sales; an empty order
        // list would leave the return untied.
        const qint64 entry = ++m_lastEntry;
        m_incoming.add(entry, invoice, company, customerCode, kReturnCategory, date);
        for (qint64 order : orders)
            m_bulletins.add(++m_lastBulletin, entry, order, date, text(reason));
        ++m_returnCount;
    }

    // Writes what the six tables still hold back. It must run before each commit: pending rows
    // would otherwise land in the next transaction or, at the end, be lost. The key counters go
    // on, so more movements may follow.
    void flush()
    {
        m_orders.flush();
        m_invoices.flush();
        m_items.flush();
        m_outgoing.flush();
        m_incoming.flush();
        m_bulletins.flush();
    }

    qint64 saleCount() const { return m_saleCount; }
    qint64 returnCount() const { return m_returnCount; }
    qint64 itemCount() const { return m_itemCount; }

private:
    // Relies on the codes being 1, 2, 3 and so on in list order; a code outside the list raises
    // std::out_of_range.
    const Customer &customer(int code) const { return m_customers.at(size_t(code - 1)); }

    void writeInvoice(qint64 id, int company, const char *kind, const char *series, int number, const QDate &date,
                      const char *status, const QString &cep, const std::vector<Item> &items, int cfop)
    {
        // The items go first because the header carries their sum. Item numbers start again at 1
        // for each invoice.
        double total = 0;
        int n = 0;
        for (const Item &it : items) {
            const Product &p = m_catalogue.product(it.product);
            m_items.add(id, ++n, text(p.code), it.quantity, it.total, cfop, text(p.unit));
            total += it.total;
        }
        m_itemCount += n;
        // The line totals are already rounded, but adding doubles can leave a tiny remainder, so
        // the sum is rounded again.
        m_invoices.add(id, company, text(kind), text(series), number, date, text(status), cep, round2(total));
    }

    const Catalogue &m_catalogue;
    const std::vector<Customer> &m_customers;
    BulkInsert m_orders, m_invoices, m_items, m_outgoing, m_incoming, m_bulletins;
    qint64 m_lastOrder = 0, m_lastInvoice = 0, m_lastEntry = 0, m_lastBulletin = 0;
    QHash<int, int> m_saleNumber, m_returnNumber;
    qint64 m_saleCount = 0, m_returnCount = 0, m_itemCount = 0;
};

// Builds a 12-digit base and lets gtin() complete it. Product 4 gives 789123450004, and
// 789987650004 as its second code.
QString eanCode(const Product &p, bool second = false)
{
    // Generated products have a prefix of their own, wide enough for any scale.
    if (p.sequencial > 9999)
        return DemoDocuments::gtin(QStringLiteral("7893%1").arg(p.sequencial, 8, 10, QLatin1Char('0')));
    // Four digits fill the base up to product 9999, generated products included. Larger numbers
    // take the branch above, since a fifth digit would make the base too long.
    const QString seq = QStringLiteral("%1").arg(p.sequencial, 4, 10, QLatin1Char('0'));
    return DemoDocuments::gtin((second ? QStringLiteral("78998765") : QStringLiteral("78912345")) + seq);
}

// Companies, each also registered as a supplier under its own code as the
// ERP does, and the suppliers.
void insertCompanies(Connection &c)
{
    // Companies, suppliers and customers share the entity table, each using a key range of its
    // own: company codes up to 123, supplier codes 501 to 505, customers from 10001. New companies
    // or suppliers must stay clear of the other ranges.
    BulkInsert entities(
        c, QStringLiteral("orbex_ven.entidade"),
        {QStringLiteral("id_entidade"), QStringLiteral("nome"), QStringLiteral("fone"), QStringLiteral("ativa")});
    BulkInsert empresa(c, QStringLiteral("orbex_fis.empresa"),
                       {QStringLiteral("codigo_empresa"), QStringLiteral("id_entidade"), QStringLiteral("cgc"),
                        QStringLiteral("razao_social"), QStringLiteral("nome_fantasia"), QStringLiteral("endereco"),
                        QStringLiteral("numero"), QStringLiteral("bairro"), QStringLiteral("cidade"),
                        QStringLiteral("uf"), QStringLiteral("cep"), QStringLiteral("utiliza_integracao_neogrid")});
    BulkInsert fornecedor(c, QStringLiteral("orbex_mat.fornecedor"),
                          {QStringLiteral("codigo_fornecedor"), QStringLiteral("id_entidade"), QStringLiteral("cgc"),
                           QStringLiteral("razao_social"), QStringLiteral("nome_fantasia")});
    BulkInsert almoxarifado(
        c, QStringLiteral("orbex_mat.almoxarifado"),
        {QStringLiteral("codigo_almoxarifado"), QStringLiteral("codigo_empresa"), QStringLiteral("descricao")});
    BulkInsert parametros(c, QStringLiteral("orbex_ven.parametros"),
                          {QStringLiteral("codigo_empresa"), QStringLiteral("almoxarifado_padrao")});
    BulkInsert grants(c, QStringLiteral("orbex.usuario_empresa"),
                      {QStringLiteral("usuario"), QStringLiteral("codigo_empresa")});

    for (const Company &co : companies()) {
        const QString cnpj = companyCnpj(co);
        entities.add(co.code, text(co.name), QStringLiteral("(11) 3200-%1").arg(1000 + co.code), 1);
        empresa.add(co.code, co.code, cnpj, text(co.name), text(co.fantasy), text(co.street), text(co.number),
                    text(co.district), text(co.city), text(co.uf), text(co.cep), co.usesNeogrid);
        fornecedor.add(co.code, co.code, cnpj, text(co.name), text(co.fantasy));
        almoxarifado.add(co.warehouse, co.code, QStringLiteral("Depósito principal - %1").arg(text(co.fantasy)));
        // Company 5 is left without a parameter row here, though its warehouse exists.
        if (co.hasParameters)
            parametros.add(co.code, co.warehouse);
        grants.add(QStringLiteral("PUBLIC"), co.code);
    }
    for (const Supplier &s : suppliers()) {
        const QString d = DemoDocuments::cnpj(s.cnpjBase);
        entities.add(s.code, text(s.name), QStringLiteral("(11) 4000-%1").arg(s.code), s.active ? 1 : 0);
        // Suppliers have no trade name, which is stored as null.
        fornecedor.add(s.code, s.code, s.punctuated ? DemoDocuments::formatCnpj(d) : d, text(s.name), QVariant());
    }
    // Ten entities and five companies do not fill a batch of 100, so nothing reaches the database
    // before these calls. Entities go first, as the other rows point to them.
    entities.flush();
    empresa.flush();
    fornecedor.flush();
    almoxarifado.flush();
    parametros.flush();
    grants.flush();
}

// The small reference tables: restrictions, families, units, categories, sectors, customer types, teams.
void insertReferenceTables(Connection &c)
{
    exec(c,
         QStringLiteral("INSERT INTO orbex.usuario_restricao (usuario, no_insert, no_update, no_delete) "
                        "VALUES ('CONSULTA', 1, 1, 1), ('FATURAMENTO', 0, 0, 1)"));
    // The family codes are those that the product table and the generated lines use; a family
    // added there needs a row here.
    exec(c,
         QStringLiteral("INSERT INTO orbex_mat.familia (codigo_familia, nome) VALUES "
                        "(10, 'Higiene pessoal'), (20, 'Limpeza doméstica'), (30, 'Alimentos'), (40, 'Bebidas')"));
    // The codes must cover each unit that the fixed and generated products name.
    exec(
        c,
        QStringLiteral("INSERT INTO orbex_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES "
                       "('UN', 'Unidade'), ('CX', 'Caixa'), ('KG', 'Quilograma'), ('FD', 'Fardo'), ('PCT', 'Pacote')"));
    // The keys 1 to 4 are the values of the Category enum, which sale() writes as numbers into
    // orders and outgoing invoices. Changing one side means changing the other.
    exec(c,
         QStringLiteral(
             "INSERT INTO orbex_ven.categoria_pedido (sequencial_categoria_pedido, descricao, operacao) VALUES "
             "(1, 'Venda', 'V'), (2, 'Bonificação', 'B'), (3, 'Transferência entre filiais', 'O'), "
             "(4, 'Remessa para demonstração', 'R')"));
    // Key 1 is kReturnCategory, the one giveBack() writes.
    exec(c,
         QStringLiteral("INSERT INTO orbex_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) VALUES "
                        "(1, 'Devolução de venda'), (2, 'Compra para revenda')"));
    // insertCustomers() draws sectors from 1 to 6, so the number of rows here and that range
    // belong together.
    exec(c,
         QStringLiteral("INSERT INTO orbex_ven.setor_entrega (id_setor_entrega, descricao) VALUES "
                        "(1, 'Centro'), (2, 'Zona Norte'), (3, 'Zona Sul'), (4, 'Zona Leste'), (5, 'Zona Oeste'), "
                        "(6, 'Região Metropolitana')"));
    // Customers point to the first column, drawn from 1 to 5, not to the codes 10 to 50.
    exec(c,
         QStringLiteral(
             "INSERT INTO orbex_fin.tipo_cliente (sequencial_tipo_cliente, codigo_tipo_cliente, descricao) VALUES "
             "(1, 10, 'Supermercado'), (2, 20, 'Farmácia e drogaria'), (3, 30, 'Mercearia'), "
             "(4, 40, 'Atacarejo'), (5, 50, 'Padaria')"));
    // Only teams 1 and 2 exist; a team of 0 in the catalogue stands for none and never becomes a
    // row or a reference.
    exec(c,
         QStringLiteral("INSERT INTO orbex_ven.equipe_venda (id_equipe_venda, descricao) VALUES "
                        "(1, 'Equipe Capital'), (2, 'Equipe Interior')"));
}

void insertRepresentatives(Connection &c)
{
    BulkInsert reps(
        c, QStringLiteral("orbex_fin.representante"),
        {QStringLiteral("codigo_representante"), QStringLiteral("razao_social"), QStringLiteral("tipo_agente")});
    BulkInsert members(c, QStringLiteral("orbex_ven.equipe_venda_membro"),
                       {QStringLiteral("id_equipe_venda"), QStringLiteral("codigo_representante")});
    for (const Representative &r : representatives()) {
        // Representative 36 has no name and is written with null.
        reps.add(r.code, nullable(text(r.name)), QString(QLatin1Char(r.type)));
        // Team 0 gives no membership row, so sellers 35 and 36 are in no team.
        if (r.team)
            members.add(r.team, r.code);
    }
    reps.flush();
    members.flush();
}

// A product's bar codes in one company, as its case says.
void addEans(BulkInsert &eans, const Product &p, const Company &co)
{
    // Called for each pair of product and company, so a case can give a product a code in one
    // company and none in another. The last column tells the kinds apart: "13", "14" or "8".
    switch (p.ean) {
    case Ean::Ean13: eans.add(p.sequencial, co.code, eanCode(p), QStringLiteral("13")); break;
    case Ean::Ean14:
        // The case code is the unit's code with a leading 1 and a new check digit. The old check
        // digit is cut off first, as it no longer fits: product 3 gives the base 1789123450003.
        eans.add(p.sequencial, co.code, DemoDocuments::gtin(QStringLiteral("1") + eanCode(p).left(12)),
                 QStringLiteral("14"));
        break;
    case Ean::Ean13Twice:
        eans.add(p.sequencial, co.code, eanCode(p), QStringLiteral("13"));
        // Only company 1 holds two codes of the same kind for the product; elsewhere it has the
        // usual single one.
        if (co.code == 1)
            eans.add(p.sequencial, co.code, eanCode(p, true), QStringLiteral("13"));
        break;
    case Ean::OtherPatternOnly:
        // A short code from a seven-digit base, 7890005 for product 5. No row of kind "13" or "14"
        // is written, so a search for those finds nothing.
        eans.add(p.sequencial, co.code,
                 DemoDocuments::gtin(QStringLiteral("789%1").arg(p.sequencial, 4, 10, QLatin1Char('0'))),
                 QStringLiteral("8"));
        break;
    case Ean::OtherCompanyOnly:
        // Only company 2 has the code; in the others the product looks like one without any.
        if (co.code == 2)
            eans.add(p.sequencial, co.code, eanCode(p), QStringLiteral("13"));
        break;
    case Ean::None: break;
    }
}

void insertProducts(Connection &c, const Catalogue &catalogue)
{
    BulkInsert materials(c, QStringLiteral("orbex_mat.material"),
                         {QStringLiteral("codigo_material"), QStringLiteral("descricao"),
                          QStringLiteral("codigo_familia"), QStringLiteral("codigo_unidade_medida"),
                          QStringLiteral("situacao"), QStringLiteral("data_cadastro"),
                          QStringLiteral("data_alteracao")});
    BulkInsert produtos(c, QStringLiteral("orbex_ven.produto"),
                        {QStringLiteral("sequencial_produto"), QStringLiteral("codigo_produto"),
                         QStringLiteral("descricao"), QStringLiteral("codigo_material"),
                         QStringLiteral("codigo_unidade_medida")});
    BulkInsert eans(c, QStringLiteral("orbex_ven.produto_ean"),
                    {QStringLiteral("sequencial_produto"), QStringLiteral("codigo_empresa"),
                     QStringLiteral("codigo_ean"), QStringLiteral("padrao")});
    for (const Product &p : catalogue.products()) {
        // Both dates come from the product number, with no draw: product 1 is registered on 21
        // January 2021 and changed on 8 June 2023.
        const QDate registered = QDate(2021, 1, 4).addDays(qint64(p.sequencial) * 17);
        // Family 0 becomes null. A blocked product differs only in its state, "B" instead of "A";
        // it still gets a product row and bar codes.
        materials.add(kMaterialBase + p.sequencial, text(p.description), p.family ? QVariant(p.family) : QVariant(),
                      text(p.unit), QString::fromLatin1(p.blocked ? "B" : "A"), registered,
                      QDate(2023, 6, 1).addDays(qint64(p.sequencial) * 7));
        produtos.add(p.sequencial, text(p.code), text(p.description), kMaterialBase + p.sequencial, text(p.unit));
        for (const Company &co : companies())
            addEans(eans, p, co);
    }
    materials.flush();
    produtos.flush();
    eans.flush();
}

// Month-end balances of every material in every company's warehouse; a few are negative.
void insertBalances(Connection &c, DemoRandom &rnd, const Catalogue &catalogue)
{
    BulkInsert balances(c, QStringLiteral("orbex_mat.saldo_estoque"),
                        {QStringLiteral("codigo_material"), QStringLiteral("codigo_almoxarifado"),
                         QStringLiteral("data_saldo"), QStringLiteral("quantidade")});
    for (const Company &co : companies()) {
        for (const Product &p : catalogue.products()) {
            // Steps from month end to month end by way of the first of the month: 31 December, 1
            // January, 1 February, 31 January. Adding a month straight to 31 January would give 29
            // February and then 29 March. The seven dates end on 30 June.
            for (QDate d(2023, 12, 31); d <= DemoData::lastDay(); d = d.addDays(1).addMonths(1).addDays(-1)) {
                double q = weighed(p) ? rnd.between(0, 400000) / 1000.0 : rnd.between(0, 900);
                // Two in a hundred balances are replaced by a whole negative quantity from -1 to
                // -40, weighed products included.
                if (rnd.chance(0.02))
                    q = -rnd.between(1, 40);
                // Material 5001 (product 10001) is short in the main warehouse before June.
                if (co.code == 1 && d == QDate(2024, 5, 31) && (p.sequencial == 1 || p.sequencial == 19))
                    q = p.sequencial == 1 ? -12 : -3.5;
                // The two fixed shortages of company 1 have replaced the drawn value by now. The
                // draws were made all the same, so the cases do not shift the numbers of the rows
                // that follow.
                balances.add(kMaterialBase + p.sequencial, co.warehouse, d, q);
            }
        }
    }
    balances.flush();
}

// Only the balances draw from the generator. They come last because they refer to the warehouses
// and materials written before them.
void insertMasterData(Connection &c, DemoRandom &rnd, const Catalogue &catalogue)
{
    insertCompanies(c);
    insertReferenceTables(c);
    insertRepresentatives(c);
    insertProducts(c, catalogue);
    insertBalances(c, rnd, catalogue);
}

// Writes the integrations and also makes their output folders on disk. The folders are no part of
// the database transaction and stay if it does not go through.
void insertIntegrations(Connection &c, const Catalogue &catalogue, const QString &outputFolder)
{
    BulkInsert integracoes(c, QStringLiteral("orbex_ven.integracao_neogrid"),
                           {QStringLiteral("id_integracao_neogrid"), QStringLiteral("codigo_empresa"),
                            QStringLiteral("codigo_fornecedor"), QStringLiteral("integracao_neogrid_caminho"),
                            QStringLiteral("layout_integracao"), QStringLiteral("sigla_nome_arquivo"),
                            QStringLiteral("ativo")});
    BulkInsert produtos(c, QStringLiteral("orbex_ven.produto_neogrid"),
                        {QStringLiteral("id_produto_neogrid"), QStringLiteral("codigo_empresa"),
                         QStringLiteral("id_integracao_neogrid"), QStringLiteral("sequencial_produto"),
                         QStringLiteral("integracao_ativa")});
    BulkInsert filiais(c, QStringLiteral("orbex_ven.integracao_neogrid_filiais"),
                       {QStringLiteral("id_integracao_neogrid_filiais"), QStringLiteral("id_integracao_neogrid"),
                        QStringLiteral("codigo_fornecedor")});
    int lastProduct = 0, lastBranch = 0, lastIntegration = 0;
    for (const Integration &in : integrations()) {
        const QString folder = QDir(outputFolder).absoluteFilePath(text(in.folder));
        // mkpath also succeeds for a folder that is already there, so a demo can be generated
        // again into the same place.
        if (!QDir().mkpath(folder))
            throw DbError(QStringLiteral("demo data"), QStringLiteral("Cannot create the folder %1").arg(folder));
        // The module accepts folders with and without the closing separator; the demo has both.
        QString path = QDir::toNativeSeparators(folder);
        if (in.id == 1)
            path += QDir::separator();
        // The tag is null for the integrations with layout "N", which have none in the catalogue.
        integracoes.add(in.id, in.company, in.supplier, path, text(in.layout), nullable(text(in.tag)), in.active);
        for (int seq : catalogue.enabled(in)) {
            // A product switched off in the integration still gets its row, with 0 in
            // integracao_ativa: product 12 of integration 1. A product that is not in the list at
            // all has no row.
            const bool inactive =
                std::find(in.inactiveProducts.begin(), in.inactiveProducts.end(), seq) != in.inactiveProducts.end();
            produtos.add(++lastProduct, in.company, in.id, seq, inactive ? 0 : 1);
        }
        if (in.branchSupplier)
            filiais.add(++lastBranch, in.id, in.branchSupplier);
        // The highest id counts here, not the number of rows, so gaps in the ids would do no harm.
        lastIntegration = std::max(lastIntegration, in.id);
    }
    integracoes.flush();
    produtos.flush();
    filiais.flush();

    // The keys above were taken by hand: move the sequences past them.
    const std::pair<const char *, int> used[] = {{"sq_integracao_neogrid", lastIntegration},
                                                 {"sq_produto_neogrid", lastProduct},
                                                 {"sq_integracao_neogrid_filiais", lastBranch}};
    // Without this the first integration added later would draw a key that is already taken. Below
    // scale 10 the values are 6 integrations, 39 products and 1 branch.
    const ErpBackend &backend = ErpBackend::of(c);
    for (const auto &[name, value] : used)
        backend.setSequence(c, QString::fromLatin1(name), value);
}

// A customer's name, document and street address. Customers 1 to 9 each
// carry one case the export must handle; the rest are random.
struct CustomerIdentity
{
    bool person;
    QString name, fantasy, cgc, street, number;
};

// The fixed cases test the code before the generator is asked, so customers 1 to 9 skip those
// chance draws. Moving a draw, or swapping the two sides of a condition, changes all customers
// after it for the same seed.
CustomerIdentity customerIdentity(DemoRandom &rnd, int code)
{
    CustomerIdentity id;
    // Customer 7 is a person whatever the seed; of the customers from 10 on, about a quarter are.
    id.person = code == 7 || (code > 9 && rnd.chance(0.25));
    if (id.person) {
        // A person has no trade name: fantasy stays a null string and is stored as null.
        id.name = text(rnd.pick(kFirstNames)) + u' ' + text(rnd.pick(kSurnames)) + u' ' + text(rnd.pick(kSurnames));
        // The base grows by 37 per customer, so no two people share a CPF: customer 7 has
        // 100000259 before the check digits.
        id.cgc = DemoDocuments::cpf(100000000LL + code * 37LL);
        if (rnd.chance(0.5))
            id.cgc = DemoDocuments::formatCpf(id.cgc);
    } else {
        const QString shop = text(rnd.pick(kShopTypes)), family = text(rnd.pick(kSurnames));
        id.name = shop + u' ' + family + u' ' + text(rnd.pick(kCompanySuffixes));
        id.fantasy = shop + u' ' + family;
        // Eight digits of root made from the code, then branch 0001: customer 8 has 100000080001
        // before the check digits. Customer 8 is also the one whose document is stored with
        // punctuation whatever the seed.
        id.cgc = DemoDocuments::cnpj((10000000LL + code) * 10000 + 1);
        if (code == 8 || (code > 9 && rnd.chance(0.5)))
            id.cgc = DemoDocuments::formatCnpj(id.cgc);
    }
    id.street = text(rnd.pick(kStreets));
    id.number = QString::number(rnd.between(1, 3999));
    // Customer 5 has no street number. The null string, unlike an empty one, ends up as SQL null.
    if (code == 5 || (code > 9 && rnd.chance(0.06)))
        id.number = QString();
    // Customer 6's street contains a semicolon and a colon, which none of the drawn street names
    // has. The drawn name is overwritten afterwards, so the draws stay in step.
    if (code == 6)
        id.street = QStringLiteral("Rua A; Bloco B: fundos");
    return id;
}

// Writes customers 1 to count and returns them in code order, which Movements relies on. The first
// nine carry the cases that insertCases() sells to, so count must be at least 9; the caller asks
// for 60 per scale unit.
std::vector<Customer> insertCustomers(Connection &c, DemoRandom &rnd, int count)
{
    BulkInsert entities(
        c, QStringLiteral("orbex_ven.entidade"),
        {QStringLiteral("id_entidade"), QStringLiteral("nome"), QStringLiteral("fone"), QStringLiteral("ativa")});
    BulkInsert clientes(c, QStringLiteral("orbex_fin.cliente"),
                        {QStringLiteral("codigo_cliente"), QStringLiteral("id_entidade"), QStringLiteral("tipo_pessoa"),
                         QStringLiteral("cgc"), QStringLiteral("razao_social"), QStringLiteral("nome_fantazia"),
                         QStringLiteral("endereco"), QStringLiteral("numero"), QStringLiteral("bairro"),
                         QStringLiteral("cidade"), QStringLiteral("uf"), QStringLiteral("cep"),
                         QStringLiteral("contato"), QStringLiteral("data_cadastro"), QStringLiteral("id_setor_entrega"),
                         QStringLiteral("sequencial_tipo_cliente")});
    std::vector<Customer> out;
    out.reserve(size_t(count));
    for (int code = 1; code <= count; ++code) {
        // Drawn in this order: a seed gives the same customers.
        const City &city = rnd.pick(kCities);
        const CustomerIdentity id = customerIdentity(rnd, code);
        // Customer 1 has no phone and 2 to 9 have one. From 10 on about one in eight lacks it. The
        // last group is padded to four digits, so 45 becomes 0045.
        const QString phone = code == 1 || (code > 9 && rnd.chance(0.12))
            ? QString()
            : QStringLiteral("(%1) 3%2-%3")
                  .arg(text(city.areaCode))
                  .arg(rnd.between(100, 999))
                  .arg(rnd.between(0, 9999), 4, 10, QLatin1Char('0'));
        const QString contact = code == 2 || (code > 9 && rnd.chance(0.15)) ? QString() : text(rnd.pick(kFirstNames));
        const QVariant sector = code == 3 || (code > 9 && rnd.chance(0.15)) ? QVariant() : QVariant(rnd.between(1, 6));
        const QVariant type = code == 4 || (code > 9 && rnd.chance(0.15)) ? QVariant() : QVariant(rnd.between(1, 5));
        // Each call draws afresh: the city's two digits and six more, padded, so 123 in Campinas
        // gives 13000123.
        const auto cep = [&] {
            return text(city.cepPrefix) + QStringLiteral("%1").arg(rnd.between(0, 999999), 6, 10, QLatin1Char('0'));
        };
        Customer cu{code, text(city.uf), cep(), QString()};
        // Customer 9 has a second address whatever the seed, in the same city. The others keep an
        // empty otherCep, which makes sale() fall back to the main one.
        if (code == 9 || (code > 9 && rnd.chance(0.05)))
            cu.otherCep = cep();
        const int entity = 10000 + code;
        entities.add(entity, id.name, nullable(phone), 1);
        // The registration date lies between 1 January 2015 and 29 December 2023, before the first
        // invoice of the demo.
        clientes.add(code, entity, QString::fromLatin1(id.person ? "F" : "J"), id.cgc, id.name, nullable(id.fantasy),
                     id.street, nullable(id.number), text(rnd.pick(kDistricts)), text(city.name), text(city.uf), cu.cep,
                     nullable(contact), QDate(2015, 1, 1).addDays(rnd.below(3285)), sector, type);
        out.push_back(cu);
    }
    entities.flush();
    clientes.flush();
    return out;
}

Item randomItem(DemoRandom &rnd, const Product &p)
{
    // Weighed goods come in 0.300 to 12.000 kg. Of the rest, seven in ten lines have 1 to 12 units
    // and the others 13 to 60.
    const double quantity = weighed(p) ? rnd.between(300, 12000) / 1000.0
        : rnd.chance(0.7)              ? rnd.between(1, 12)
                                       : rnd.between(13, 60);
    // The price varies by up to 3 per cent around the list price: 10.00 becomes 9.70 to 10.30.
    // Only the line total is rounded, not the price.
    const double price = p.price * (0.97 + rnd.below(61) / 1000.0);
    return {p.sequencial, quantity, round2(quantity * price)};
}

// Sells at the list price with no draw, so the amount is the same at any scale and seed: 10 of
// product 1 give 24.90. It knows the fixed products only.
Item fixedItem(int product, double quantity)
{
    return {product, quantity, round2(quantity * DemoCatalog::product(product).price)};
}

// Part of a sold item, as a return gives it back.
Item returnedItem(DemoRandom &rnd, const Item &sold)
{
    // The quantity decides, not the unit: a whole number gives back 1 up to all of it, a fraction
    // gives back half, so 3.25 kg becomes 1.625 kg.
    const bool whole = sold.quantity == std::floor(sold.quantity);
    const double q = whole ? rnd.between(1, int(sold.quantity)) : round3(sold.quantity / 2);
    // The amount follows the share returned, at the price really paid: 5 of 12 units sold for
    // 30.00 give 12.50.
    return {sold.product, q, round2(sold.total * q / sold.quantity)};
}

// One invoice for each case the export must handle, in June 2024 for company 1
// (integrations 1 and 2), so an export of that month shows them all.
void insertCases(Movements &m)
{
    // Items of products enabled (1, 16) and not enabled (8, 20) in the company's integrations.
    const qint64 first =
        m.sale({1,
                QDate(2024, 6, 3),
                1,
                30,
                Sale,
                false,
                false,
                false,
                {fixedItem(1, 10), fixedItem(8, 5), fixedItem(16, 2), fixedItem(20, 1.75), fixedItem(19, 2.5)}});
    // A cancelled sale, with status "C". It keeps its order, items and invoice number and counts
    // in the summary. Customer 2 has no contact name.
    m.sale({1, QDate(2024, 6, 5), 2, 33, Sale, true, false, false, {fixedItem(2, 6), fixedItem(17, 12)}});
    // A bonus by seller 35, who has no team, so the order's team is null. Product 3 has only a
    // case code.
    m.sale({1, QDate(2024, 6, 7), 3, 35, Bonus, false, false, false, {fixedItem(3, 1), fixedItem(21, 24)}});
    // A transfer with product 4, which has two bar codes in company 1, to customer 4, who has no
    // customer type.
    m.sale({1, QDate(2024, 6, 10), 4, 31, Transfer, false, false, false, {fixedItem(4, 20), fixedItem(18, 3)}});
    // The second order of customer 1; its key is kept with the first one's for the common return
    // below. Seller 34 has the longest name in the table.
    const qint64 second =
        m.sale({1, QDate(2024, 6, 12), 1, 34, Sale, false, false, false, {fixedItem(1, 6), fixedItem(16, 1)}});
    // The one shipment among the cases, sold by the representative without a name to the customer
    // with separators in the street.
    m.sale({1, QDate(2024, 6, 14), 6, 36, Shipment, false, false, false, {fixedItem(1, 3)}});
    // Both products have only the short kind of bar code, so neither has a row of kind "13" or
    // "14".
    m.sale({1, QDate(2024, 6, 17), 6, 36, Sale, false, false, false, {fixedItem(5, 4), fixedItem(23, 30)}});
    // Customer 7 is a person, product 6 has its code in another company only, product 7 has a long
    // description and product 9 no family.
    m.sale({1,
            QDate(2024, 6, 18),
            7,
            30,
            Sale,
            false,
            false,
            false,
            {fixedItem(6, 2), fixedItem(7, 1), fixedItem(9, 10)}});
    // This sale and the next differ in the address: the same customer and product, first at the
    // main postal code, then at the other one.
    m.sale({1, QDate(2024, 6, 20), 9, 32, Sale, false, false, false, {fixedItem(11, 5)}});
    m.sale({1, QDate(2024, 6, 24), 9, 32, Sale, false, false, true, {fixedItem(11, 7)}});
    // Invoiced on the 28th for an order billed the day before.
    m.sale({1,
            QDate(2024, 6, 28),
            5,
            32,
            Sale,
            false,
            true,
            false,
            {fixedItem(10, 2), fixedItem(11, 12), fixedItem(19, 3.25)}});
    // One return of the customer's two orders: two bulletins.
    m.giveBack(1, QDate(2024, 6, 28), 1, {first, second}, {fixedItem(1, 2), fixedItem(16, 1)}, false,
               kReturnReasons[0]);
}

// One sale of the company on the day, drawn in this order: a seed gives the same sales.
SaleOrder randomSale(DemoRandom &rnd, int company, const QDate &date, const Catalogue &catalogue,
                     const std::vector<Customer> &customers)
{
    const auto allProducts = catalogue.products();
    SaleOrder s;
    s.company = company;
    s.date = date;
    s.customer = customers.at(size_t(rnd.below(int(customers.size())))).code;
    // Any seller can sell for any company; teams do not limit the choice.
    s.seller = rnd.pick(sellers());
    const double kind = rnd.unit();
    // One draw is cut into shares: 88 per cent sales, 6 bonuses, 5 transfers and 1 shipment. A
    // draw of 0.90 is a bonus.
    s.category = kind < 0.88 ? Sale : kind < 0.94 ? Bonus : kind < 0.99 ? Transfer : Shipment;
    s.cancelled = rnd.chance(0.04);
    s.billedDayBefore = rnd.chance(0.08);
    // A wish only: most customers have a single address, and sale() then uses that one.
    s.otherAddress = rnd.chance(0.3);
    const int count = rnd.between(1, 8);
    std::vector<int> chosen;
    // Draws again when a product is already chosen, so an invoice has no product twice. The loop
    // can end because at most 8 are wanted and the catalogue has at least 27.
    while (int(chosen.size()) < count) {
        const int seq = allProducts[size_t(rnd.below(int(allProducts.size())))].sequencial;
        if (std::find(chosen.begin(), chosen.end(), seq) == chosen.end())
            chosen.push_back(seq);
    }
    // Quantities and prices are drawn after the whole choice is made; merging the two loops would
    // change the sales a seed gives.
    for (int seq : chosen)
        s.items.push_back(randomItem(rnd, catalogue.product(seq)));
    return s;
}

void insertRandomMovements(Connection &c, Movements &m, DemoRandom &rnd, int scale, const Catalogue &catalogue,
                           const std::vector<Customer> &customers)
{
    // Held by pointer because the transaction is replaced at each chunk while the loop goes on.
    auto t = std::make_unique<Transaction>(c);
    qint64 written = 0;
    // Both end days count: 181 days apart, 182 days in all.
    const int days = int(DemoData::firstDay().daysTo(DemoData::lastDay())) + 1;
    for (const Company &co : companies()) {
        const int n = co.invoicesPerScale * scale;
        for (int i = 0; i < n; ++i) {
            // Spreads the company's invoices evenly and in date order. With 250 invoices number 0
            // falls on 1 January and number 249 on day 249 * 182 / 250 = 181, which is 30 June.
            // The product is taken in 64 bits so that large scales do not overflow.
            QDate date = DemoData::firstDay().addDays(qint64(i) * days / n);
            // Sunday invoices move to Saturday, so 30 June 2024 becomes the 29th. The first day is
            // a Monday, so no date falls before the period.
            if (date.dayOfWeek() == Qt::Sunday)
                date = date.addDays(-1);
            const SaleOrder s = randomSale(rnd, co.code, date, catalogue, customers);
            const qint64 order = m.sale(s);

            // Only a sale that was not cancelled can come back, in about 3 of 100 cases. For the
            // other categories the chance is not drawn at all.
            if (s.category == Sale && !s.cancelled && rnd.chance(0.03)) {
                const QDate back = date.addDays(rnd.between(2, 20));
                // A return that would fall after the last day is dropped and not moved, so late
                // June has fewer of them.
                if (back <= DemoData::lastDay()) {
                    std::vector<Item> items;
                    // The return covers the first k lines of the sale, each in part or in full,
                    // and k can be all of them.
                    const int k = rnd.between(1, int(s.items.size()));
                    items.reserve(size_t(k));
                    for (int j = 0; j < k; ++j)
                        items.push_back(returnedItem(rnd, s.items[size_t(j)]));
                    m.giveBack(co.code, back, s.customer, {order}, items, rnd.chance(0.05), rnd.pick(kReturnReasons));
                }
            }
            // Commit in chunks: bounded journals, and progress survives on disk.
            if (++written % kInvoicesPerCommit == 0) {
                // The order matters: flush() puts the collected rows into the transaction that is
                // about to be committed. Only sales are counted for a chunk, returns are not.
                // Scale 1 draws 550 sales and commits once at the end; scale 10 draws 5500 and
                // commits after 5000 as well.
                m.flush();
                t->commit();
                t = std::make_unique<Transaction>(c);
            }
        }
    }
    // Writes the last, partly filled chunk; without it its pending rows would be lost.
    m.flush();
    t->commit();
}

// The demo's own record: scale, seed and the invoices' first and last day.
void recordDemo(Connection &c, int scale, quint32 seed)
{
    // The column types come from the backend, so the one statement fits both: numeric and date on
    // PostgreSQL, INTEGER and TEXT on SQLite. The table must not exist yet.
    const ErpBackend &backend = ErpBackend::of(c);
    runSqlScript(c,
                 QStringLiteral("CREATE TABLE orbex.dados_demonstracao (escala %1, semente %1, data_inicial %2, "
                                "data_final %2)")
                     .arg(backend.columnType(QStringLiteral("id")), backend.columnType(QStringLiteral("date"))));
    Query q(&c);
    q.setSql(QStringLiteral("INSERT INTO orbex.dados_demonstracao (escala, semente, data_inicial, data_final) "
                            "VALUES (:escala, :semente, :data_inicial, :data_final)"));
    q.paramByName(QStringLiteral("escala")).setAsInteger(scale);
    // The seed is unsigned and can exceed the range of a signed 32-bit number, so it is widened
    // before it is stored.
    q.paramByName(QStringLiteral("semente")).setAsInteger(qint64(seed));
    q.paramByName(QStringLiteral("data_inicial")).setAsDate(DemoData::firstDay());
    q.paramByName(QStringLiteral("data_final")).setAsDate(DemoData::lastDay());
    q.execSql();
}

// Companies, suppliers, products, integrations and customers, in one
// transaction; returns the customers.
std::vector<Customer> insertRegisters(Connection &c, int scale, quint32 seed, const Catalogue &catalogue,
                                      const QString &outputFolder)
{
    // Customers have a generator of their own. The balances draw more numbers when the catalogue
    // grows, and with a shared generator that would change each customer of the seed.
    DemoRandom master(seed), people(seed ^ 0x5bd1e995u);
    Transaction t(c);
    insertMasterData(c, master, catalogue);
    insertIntegrations(c, catalogue, outputFolder);
    // At scale 1 this makes 60 customers, enough for the nine fixed cases.
    std::vector<Customer> customers = insertCustomers(c, people, 60 * scale);
    recordDemo(c, scale, seed);
    t.commit();
    return customers;
}

}   // namespace

QDate DemoData::firstDay()
{
    // The period is tied to other code: the balances start on the month end before this day, and
    // the fixed cases carry dates in June 2024. Moving it means moving those too.
    return QDate(2024, 1, 1);
}
QDate DemoData::lastDay()
{
    // The last day counts as part of the period. It is a month end, which lets the stock balances
    // close on it.
    return QDate(2024, 6, 30);
}

DemoData::Summary DemoData::generate(Connection &c, int scale, quint32 seed, const QString &outputFolder)
{
    // At scale 0 there would be no customers, and the fixed cases could not find theirs.
    if (scale < 1)
        throw DbError(QStringLiteral("demo data"), QStringLiteral("The scale must be 1 or more"));
    c.ensureOpen();
    const ErpBackend &backend = ErpBackend::of(c);
    // Comes before the first transaction here: SQLite does not let the synchronous setting change
    // inside one.
    backend.beginBulkLoad(c);
    // Indexes are built once after the load: kept up to date row by row, an
    // index in random order (items by product) makes the load grow faster
    // than the data.
    ErpSchema::dropHostIndexes(c);
    Summary sum;
    sum.firstDay = firstDay();
    sum.lastDay = lastDay();

    // Catalogue and customers are declared before the Movements object, which refers to both, so
    // they are destroyed after it.
    const Catalogue catalogue(scale);
    const std::vector<Customer> customers = insertRegisters(c, scale, seed, catalogue, outputFolder);
    sum.customers = qint64(customers.size());

    Movements m(c, catalogue, customers);
    {
        // The cases go first and in a transaction of their own. They take orders 1 to 11 and
        // invoices 1 to 12 at any scale and seed, the twelfth being the return.
        Transaction t(c);
        insertCases(m);
        m.flush();
        t.commit();
    }
    // A third generator, so the movements do not depend on how many numbers the registers used up.
    DemoRandom movement(seed ^ 0x9e3779b9u);
    insertRandomMovements(c, m, movement, scale, catalogue, customers);
    // Sales of any category count here, cancelled ones too, and returns apart: scale 1 gives 550 +
    // 11 = 561 invoices. The item count covers the lines of both sales and returns.
    sum.invoices = m.saleCount();
    sum.returns = m.returnCount();
    sum.invoiceItems = m.itemCount();
    ErpSchema::createHostIndexes(c);
    // Fresh planner statistics, as a live ERP database has: without them a
    // bulk-loaded PostgreSQL database gets nested-loop plans that grow with
    // the square of the data.
    backend.gatherStatistics(c);
    return sum;
}
