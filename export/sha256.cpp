/*
 * Computes SHA-256 in a libcrypto context that the object owns from construction to destruction.
 * The constructor starts the digest, addData and addFile feed it in the order they are called, and
 * hexResult reads it without ending it.
 */
#include "export/sha256.h"

#include "data/dberror.h"

#include <openssl/evp.h>

#include <cerrno>
#include <new>
#include <unistd.h>

namespace {
void start(EVP_MD_CTX *ctx)
{
    if (EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
        throw TextError(QStringLiteral("A biblioteca libcrypto não calcula SHA-256."));
}
}

Sha256::Sha256() : m_ctx(EVP_MD_CTX_new())
{
    if (!m_ctx)
        throw std::bad_alloc();
    // A constructor that throws never reaches its destructor, so the context has to be freed here.
    try {
        start(m_ctx);
    } catch (...) {
        EVP_MD_CTX_free(m_ctx);
        throw;
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_ctx);
}

void Sha256::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        EVP_DigestUpdate(m_ctx, bytes.data(), size_t(bytes.size()));
}

bool Sha256::addFile(int fd, qint64 *bytes, int *err)
{
    QByteArray block(qsizetype(64) * 1024, Qt::Uninitialized);
    *bytes = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        // Blocks read before the failure are already in the digest and counted in *bytes.
        if (n < 0) {
            *err = errno;
            return false;
        }
        if (n == 0)
            return true;
        addData(QByteArrayView(block.constData(), n));
        *bytes += n;
    }
}

QByteArray Sha256::hexResult() const
{
    // Finished on a copy, so more bytes may still follow.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // The && chain stops at a null copy, and EVP_MD_CTX_free accepts null, so one free serves
    // every outcome.
    const bool ok = copy && EVP_MD_CTX_copy_ex(copy, m_ctx) == 1 && EVP_DigestFinal_ex(copy, digest, &size) == 1;
    EVP_MD_CTX_free(copy);
    if (!ok)
        throw TextError(QStringLiteral("A biblioteca libcrypto não calcula SHA-256."));
    return QByteArray(reinterpret_cast<const char *>(digest), int(size)).toHex();
}
