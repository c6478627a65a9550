#pragma once
#include <QString>
#include <iterator>
#include <random>

// Deterministic pseudo-random numbers for the demo. std::mt19937's sequence is
// fixed by the standard; the ranges are computed here because the library's
// distributions give different results on different implementations.
class DemoRandom
{
public:
    explicit DemoRandom(quint32 seed) : m_engine(seed) {}
    quint32 next() { return quint32(m_engine()); }
    int below(int n) { return int((quint64(next()) * quint64(n)) >> 32); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double unit() { return next() / 4294967296.0; }
    bool chance(double p) { return unit() < p; }
    template <class C>
    const auto &pick(const C &c)
    {
        return c[below(int(std::size(c)))];
    }

private:
    std::mt19937 m_engine;
};

// Brazilian tax ids and GTIN bar codes with valid check digits.
namespace DemoDocuments {
QString cnpj(qint64 base12);                 // 14 digits
QString cpf(qint64 base9);                   // 11 digits
QString formatCnpj(const QString &digits);   // 12.345.678/0001-95
QString formatCpf(const QString &digits);    // 123.456.789-09
QString gtin(const QString &withoutCheck);   // appends the check digit (EAN-8, EAN-13, EAN-14)
}
