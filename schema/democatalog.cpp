/*
 * Holds the demo's fixed master data as constant tables and extends the product list for large
 * demos. The free functions hand out views of the tables, which live as long as the program. A
 * Catalogue copies the fixed products and, from kGrowthScale on, adds products computed from their
 * running number, so equal scales give equal catalogues without any random draw. The tables refer
 * to one another by plain numbers, which must be kept in step by hand.
 */
#include "schema/democatalog.h"
#include <stdexcept>

namespace DemoCatalog {
namespace {

// Companies with codes below 10 and at or above 100; company 5 has no sales
// parameters, so its files come out with headers only.
const Company kCompanies[] = {
    {1, "Distribuidora Horizonte Ltda", "Horizonte Matriz", 123456780001LL, true, "Avenida das Nações", "1500",
     "Vila Industrial", "São Paulo", "SP", "03178200", 1, 11, true, 250},
    {2, "Distribuidora Horizonte Ltda - Filial Campinas", "Horizonte Campinas", 123456780002LL, false,
     "Rodovia Anhanguera", "Km 98", "Jardim Santa Mônica", "Campinas", "SP", "13082000", 1, 21, true, 60},
    {5, "Comercial Vale Verde S.A.", "Vale Verde", 234567890001LL, true, "Rua dos Tupis", "410", "Centro",
     "Belo Horizonte", "MG", "30190060", 0, 51, false, 40},
    {100, "Atacado Litoral Ltda", "Litoral Atacado", 345678900001LL, false, "Avenida Brasil", "8800", "Penha",
     "Rio de Janeiro", "RJ", "21012350", 1, 1001, true, 80},
    {123, "Distribuidora Serra Azul Ltda", "Serra Azul", 456789010001LL, true, "Rua XV de Novembro", "222", "Centro",
     "Curitiba", "PR", "80020310", 1, 1231, true, 120},
};

// 501 and 502 share the first eight digits of their CNPJ, with branch numbers 0001 and 0007: two
// sites of one firm. Integration 1 names 502 as its branch supplier.
const Supplier kSuppliers[] = {
    {501, "Alfa Higiene e Limpeza Ltda", 612345670001LL, true, true},
    {502, "Alfa Higiene e Limpeza Ltda - CD Nordeste", 612345670007LL, true, true},
    {503, "Beta Alimentos S.A.", 723456780001LL, false, true},
    {504, "Gama Cosméticos Ltda", 834567890001LL, true, false},
    {505, "Delta Distribuição de Bebidas Ltda", 945678900001LL, false, true},
};

// The sequencial values run from 1 to 27 without a gap, in table order. Catalogue::product() uses
// them as positions, so a new product goes at the end with the next number.
const Product kProducts[] = {
    {1, "10001", "Sabonete em barra Flor de Algodão 90 g", 10, "UN", false, 2.49, Ean::Ean13},
    {2, "10002", "Sabonete líquido Erva-doce refil 200 ml", 10, "UN", false, 6.90, Ean::Ean13},
    {3, "10003", "Creme dental Menta Fresca 90 g - caixa com 12", 10, "CX", false, 38.40, Ean::Ean14},
    {4, "10004", "Desodorante aerossol Brisa do Mar 150 ml", 10, "UN", false, 12.75, Ean::Ean13Twice},
    {5, "10005", "Shampoo Brilho Intenso 350 ml", 10, "UN", false, 15.30, Ean::OtherPatternOnly},
    {6, "10006", "Condicionador Brilho Intenso 350 ml", 10, "UN", false, 16.10, Ean::OtherCompanyOnly},
    {7, "10007", "Kit promocional shampoo e condicionador Brilho Intenso com escova de cabelo de brinde", 10, "UN",
     false, 29.90, Ean::Ean13},
    {8, "10008", "Lenço umedecido infantil com 48 unidades", 10, "PCT", false, 8.99, Ean::None},
    {9, "10009", "Algodão em bolas 50 g", 0, "PCT", false, 3.20, Ean::Ean13},
    {10, "20001", "Detergente líquido neutro 500 ml - caixa com 24", 20, "CX", false, 45.60, Ean::Ean14},
    {11, "20002", "Sabão em pó Lavanda 1 kg", 20, "UN", false, 11.45, Ean::Ean13},
    {12, "20003", "Amaciante concentrado Primavera 500 ml", 20, "UN", false, 9.80, Ean::Ean13},
    {13, "20004", "Desinfetante Pinho 2 l", 20, "UN", true, 7.35, Ean::Ean13},
    {14, "20005", "Água sanitária 1 l - fardo com 12", 20, "FD", false, 31.20, Ean::Ean13},
    {15, "20006", "Esponja multiuso com 3 unidades", 20, "PCT", false, 4.15, Ean::None},
    {16, "30001", "Arroz tipo 1 5 kg - fardo com 6", 30, "FD", false, 142.80, Ean::Ean13},
    {17, "30002", "Feijão carioca 1 kg", 30, "UN", false, 8.45, Ean::Ean13},
    {18, "30003", "Café torrado e moído 500 g - caixa com 10", 30, "CX", false, 189.00, Ean::Ean14},
    {19, "30004", "Queijo muçarela fatiado", 30, "KG", false, 42.90, Ean::Ean13},
    {20, "30005", "Presunto cozido fatiado", 30, "KG", false, 36.50, Ean::None},
    {21, "30006", "Açúcar refinado 1 kg", 30, "UN", false, 4.99, Ean::Ean13},
    {22, "30007", "Óleo de soja 900 ml - caixa com 20", 30, "CX", false, 139.00, Ean::Ean14},
    {23, "30008", "Biscoito recheado chocolate 140 g", 30, "UN", false, 2.85, Ean::OtherPatternOnly},
    {24, "40001", "Refrigerante cola 2 l - fardo com 6", 40, "FD", false, 47.40, Ean::Ean13},
    {25, "40002", "Suco de uva integral 1 l", 40, "UN", false, 14.90, Ean::Ean13},
    {26, "40003", "Água mineral sem gás 500 ml - fardo com 12", 40, "FD", true, 18.00, Ean::Ean14},
    {27, "40004", "Cerveja pilsen lata 350 ml - caixa com 12", 40, "CX", false, 39.90, Ean::Ean13},
};

// Team 1 has two managers (the lower code leads) and a supervisor; team 2 a
// supervisor only; sellers 35 and 36 belong to no team.
const Representative kRepresentatives[] = {
    {10, "Marcos Antunes", 'G', 1},
    {11, "Helena Duarte", 'G', 1},
    {20, "Paulo Ribeiro", 'S', 1},
    {21, "Cláudia Menezes", 'S', 2},
    {30, "João Batista Ferreira", 'V', 1},
    {31, "Ana Paula Souza", 'V', 1},
    {32, "Ricardo Lima", 'V', 1},
    {33, "Fernanda Castro", 'V', 2},
    {34, "Roberto Carlos Nogueira de Albuquerque Cavalcanti Júnior Neto", 'V', 2},
    {35, "Luciana Prado", 'V', 0},
    {36, nullptr, 'V', 0},
};
// The codes of the 'V' rows above, repeated by hand: a new seller takes orders only once it is
// listed here as well.
const int kSellers[] = {30, 31, 32, 33, 34, 35, 36};

// Integration 1 leaves out products 8 and 15, so invoices mix enabled and
// other items; its product 12 is disabled in the integration.
const int kProducts1[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14};
const int kInactive1[] = {12};
const int kProducts2[] = {16, 17, 18, 19, 21, 22, 23};
const int kProducts3[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 15};
const int kProducts4[] = {1, 2, 3, 4};
const int kProducts5[] = {24, 25, 26, 27};

// The rows hold views of the arrays above, not copies. A row's position matters too: Catalogue
// keeps its enabled lists in this order, and the generated products go to the first two rows.
// Integration 5 is inactive and integration 6 has no products.
const Integration kIntegrations[] = {
    {1, 1, 501, "N", nullptr, 1, kProducts1, kInactive1, 502, "integracao_1_neogrid"},
    {2, 1, 503, "Mv11", "HORIZONTE", 1, kProducts2, {}, 0, "integracao_2_mtrix"},
    {3, 123, 501, "N", nullptr, 1, kProducts3, {}, 0, "integracao_3_neogrid"},
    {4, 5, 501, "N", nullptr, 1, kProducts4, {}, 0, "integracao_4_neogrid"},
    {5, 100, 505, "Mv11", "LITORAL", 0, kProducts5, {}, 0, "integracao_5_mtrix"},
    {6, 2, 501, "N", nullptr, 1, {}, {}, 0, "integracao_6_neogrid"},
};

}   // namespace

std::span<const Company> companies()
{
    return kCompanies;
}
std::span<const Supplier> suppliers()
{
    return kSuppliers;
}
std::span<const Product> products()
{
    return kProducts;
}
std::span<const Representative> representatives()
{
    return kRepresentatives;
}
std::span<const Integration> integrations()
{
    return kIntegrations;
}
std::span<const int> sellers()
{
    return kSellers;
}

// Searches the fixed products only; a generated one, from 28 on, raises here and must be asked of
// a Catalogue.
const Product &product(int sequencial)
{
    for (const Product &p : kProducts)
        if (p.sequencial == sequencial)
            return p;
    throw std::out_of_range("unknown demo product");
}

namespace {
// A pattern for generated products: the name gets a variant and a running number, the price is
// spread around the one given here.
struct Line
{
    const char *name;
    int family;
    const char *unit;
    double price;
};
const Line kLines[] = {
    {"Sabonete", 10, "UN", 2.80},
    {"Creme dental", 10, "UN", 4.50},
    {"Fralda infantil", 10, "PCT", 39.90},
    {"Papel higiênico", 10, "FD", 21.40},
    {"Detergente", 20, "UN", 2.30},
    {"Limpador multiuso", 20, "UN", 6.70},
    {"Sabão líquido", 20, "UN", 18.90},
    {"Macarrão", 30, "UN", 4.20},
    {"Biscoito", 30, "UN", 3.10},
    {"Queijo prato", 30, "KG", 44.50},
    {"Molho de tomate", 30, "CX", 52.80},
    {"Refrigerante", 40, "FD", 42.00},
    {"Suco", 40, "UN", 7.90},
    {"Energético", 40, "CX", 96.00},
};
const char *const kVariants[] = {"Tradicional", "Integral", "Premium",   "Leve",     "Família", "Econômico",
                                 "Original",    "Zero",     "Campestre", "Tropical", "Clássico"};
}   // namespace

// The fixed products and each integration's fixed list are copied at any scale; generated products
// are appended after them, so the fixed ones keep their places. Scale 10 adds 50 products,
// numbered 28 to 77.
Catalogue::Catalogue(int scale)
{
    m_products.assign(std::begin(kProducts), std::end(kProducts));
    for (const Integration &in : kIntegrations)
        m_enabled.emplace_back(in.products.begin(), in.products.end());
    if (scale < kGrowthScale)
        return;
    const int count = kProductsPerScale * scale;
    for (int k = 1; k <= count; ++k) {
        const Line &line = kLines[k % std::size(kLines)];
        const int seq = int(std::size(kProducts)) + k;
        m_texts.push_back(std::to_string(50000 + k));
        // Product holds bare pointers, so the text must not move. A deque leaves its elements in
        // place on push_back; in a vector a reallocation would break the pointers taken earlier.
        // They stay valid only while this Catalogue lives.
        const char *code = m_texts.back().c_str();
        m_texts.push_back(std::string(line.name) + ' ' + kVariants[(k / std::size(kLines)) % std::size(kVariants)]
                          + " - linha " + std::to_string(k));
        const char *description = m_texts.back().c_str();
        // A few products of the programme carry a case of the fixed ones.
        const Ean ean = k % 23 == 0 ? Ean::None : k % 11 == 0 ? Ean::Ean14 : Ean::Ean13;
        // The factor runs from 0.80 to 1.20 in steps of 0.01. For k = 20 it is 1.00, so the price
        // stays 18.90.
        const double price = line.price * (0.8 + (k % 41) / 100.0);
        m_products.push_back({seq, code, description, line.family, line.unit, k % 97 == 0, price, ean});
        // Remainders 3 and 0 are enabled nowhere, so half of the generated products are sold but
        // belong to no integration. At scale 10 integrations 1 and 2 get 13 each.
        if (k % 4 == 1)
            m_enabled[0].push_back(seq);
        else if (k % 4 == 2)
            m_enabled[1].push_back(seq);
    }
}

const Product &Catalogue::product(int sequencial) const
{
    if (sequencial < 1 || size_t(sequencial) > m_products.size())
        throw std::out_of_range("unknown demo product");
    // Position is sequencial - 1, which holds because the generated numbers carry straight on from
    // the fixed ones.
    return m_products[size_t(sequencial - 1)];
}

std::span<const int> Catalogue::enabled(const Integration &in) const
{
    // The position comes from the address, so the argument must be a reference into
    // integrations(); a copy of a row has no position in the table.
    return m_enabled.at(size_t(&in - kIntegrations));
}

bool Catalogue::isGenerated(const Product &p) const
{
    return p.sequencial > int(std::size(kProducts));
}

}   // namespace DemoCatalog
