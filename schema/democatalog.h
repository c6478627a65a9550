#pragma once
#include <QtGlobal>
#include <deque>
#include <span>
#include <string>
#include <vector>

// The fixed master data of the demo ERP: companies, suppliers, products,
// sales force and integrations. Customers and movements are generated.
namespace DemoCatalog {

struct Company
{
    int code;
    const char *name, *fantasy;
    qint64 cnpjBase;   // 12 digits; the check digits are computed
    bool punctuated;   // CNPJ stored as 12.345.678/0001-95
    const char *street, *number, *district, *city, *uf, *cep;
    int usesNeogrid;
    int warehouse;
    bool hasParameters;     // a row in orbex_ven.parametros
    int invoicesPerScale;   // outgoing invoices per scale unit
};

struct Supplier
{
    int code;
    const char *name;
    qint64 cnpjBase;
    bool punctuated;
    bool active;   // its entity's active flag
};

enum class Ean { Ean13, Ean14, Ean13Twice, OtherPatternOnly, OtherCompanyOnly, None };

struct Product
{
    int sequencial;
    const char *code, *description;
    int family;   // 0: none
    const char *unit;
    bool blocked;   // material situacao 'B'
    double price;
    Ean ean;
};

struct Representative
{
    int code;
    const char *name;   // nullptr: no name
    char type;          // G manager, S supervisor, V seller
    int team;           // 0: none
};

struct Integration
{
    int id, company, supplier;
    const char *layout, *tag;
    int active;
    std::span<const int> products;   // sequencial_produto
    std::span<const int> inactiveProducts;
    int branchSupplier;   // 0: none
    const char *folder;
};

std::span<const Company> companies();
std::span<const Supplier> suppliers();
std::span<const Product> products();
std::span<const Representative> representatives();
std::span<const Integration> integrations();
const Product &product(int sequencial);

// Sellers that take orders (tipo_agente V).
std::span<const int> sellers();

// The products of a demo of one scale. Small scales (below kGrowthScale) have
// the fixed products only, so the tests' numbers never move. From there on a
// supplier programme's catalogue is added: kProductsPerScale products per
// scale unit, a quarter of them enabled in integration 1 and another quarter
// in integration 2, so the export's cost follows a realistic catalogue.
class Catalogue
{
public:
    static constexpr int kGrowthScale = 10;
    static constexpr int kProductsPerScale = 5;

    explicit Catalogue(int scale);
    std::span<const Product> products() const { return m_products; }
    const Product &product(int sequencial) const;
    // The integration's products: its fixed ones, then the generated ones.
    std::span<const int> enabled(const Integration &in) const;
    bool isGenerated(const Product &p) const;

private:
    std::vector<Product> m_products;           // by sequencial_produto, from 1
    std::deque<std::string> m_texts;           // the generated products' texts
    std::vector<std::vector<int>> m_enabled;   // per integration, in integrations() order
};
}
