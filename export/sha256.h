#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;

// SHA-256 of a stream of bytes, by libcrypto: it uses the processor's SHA
// instructions where there are any, several times the speed of Qt's portable
// code, and every byte of every export file goes through it.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView bytes);
    // Adds what is left of an open file, to its end; false with errno in
    // `err` when a read fails. `bytes` is how many were added.
    bool addFile(int fd, qint64 *bytes, int *err);
    // The digest of the bytes so far, in lower-case hex.
    QByteArray hexResult() const;

private:
    evp_md_ctx_st *m_ctx;
};
