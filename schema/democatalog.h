#pragma once
#include <QtGlobal>
#include <span>

// The fixed master data of the demo ERP: companies, suppliers, products,
// sales force and integrations. Customers and movements are generated.
namespace DemoCatalog {

struct Company
{
    int code;
    const char *name, *fantasy;
    qint64 cnpjBase;       // 12 digits; the check digits are computed
    bool punctuated;       // CNPJ stored as 12.345.678/0001-95
    const char *street, *number, *district, *city, *uf, *cep;
    int usesNeogrid;
    int warehouse;
    bool hasParameters;    // a row in orbex_ven.parametros
    int invoicesPerScale;  // outgoing invoices per scale unit
};

struct Supplier
{
    int code;
    const char *name;
    qint64 cnpjBase;
    bool punctuated;
    bool active;           // its entity's active flag
};

enum class Ean { Ean13, Ean14, Ean13Twice, OtherPatternOnly, OtherCompanyOnly, None };

struct Product
{
    int sequencial;
    const char *code, *description;
    int family;            // 0: none
    const char *unit;
    bool blocked;          // material situacao 'B'
    double price;
    Ean ean;
};

struct Representative
{
    int code;
    const char *name;      // nullptr: no name
    char type;             // G manager, S supervisor, V seller
    int team;              // 0: none
};

struct Integration
{
    int id, company, supplier;
    const char *layout, *tag;
    int active;
    std::span<const int> products;   // sequencial_produto
    std::span<const int> inactiveProducts;
    int branchSupplier;    // 0: none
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
}
