/*
 * Creates, parses and checks password records. MakeRecord and Verify both run Pbkdf2Sha256, the
 * first with a fresh salt, the second with the salt and iteration count found by Parse, so
 * existing records still verify after the default count changes. The only state here is the atomic
 * derivation counter.
 */
#include "CLockPassword.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace {
const QString kPrefix = QStringLiteral("$pbkdf2-sha256$");
std::atomic<long long> g_derivations{0};
} // namespace

long long CLockPassword::GetDerivationCount()
{
    return g_derivations.load();
}

// Each 32-byte block is the XOR of all rounds of a chained HMAC, the first round taking the salt
// and the big-endian block number, counted from 1. A length of 40 needs two blocks, 64 bytes, cut
// to 40.
QByteArray CLockPassword::Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray out;
    if (iterations < 1 || length < 1)
        return out;
    ++g_derivations;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype k = 0; k < t.size(); ++k)
                t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

bool CLockPassword::ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length; leaving at the first mismatch would reveal
    // its position through timing.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString CLockPassword::MakeRecord(const QString& password, int iterations)
{
    // Clamped to the range Parse accepts, so a new record can be read back; 0 becomes 1.
    iterations = qBound(1, iterations, kMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < kSaltBytes; ++i)
        salt[i] = char(rng->bounded(256));
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
    return kPrefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

// Writes to out only once every part has passed. The three parts split cleanly because base64 has
// no dollar sign.
bool CLockPassword::Parse(const QString& record, Parsed& out)
{
    if (!record.startsWith(kPrefix))
        return false;
    const QStringList parts = record.mid(kPrefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return false;
    out.iterations = iterations;
    out.salt = salt.decoded;
    out.hash = hash.decoded;
    return true;
}

bool CLockPassword::HasRecordPrefix(const QString& text)
{
    return text.startsWith(kPrefix);
}

bool CLockPassword::IsRecord(const QString& text)
{
    Parsed p;
    return Parse(text, p);
}

bool CLockPassword::Verify(const QString& record, const QString& typed)
{
    Parsed p;
    if (!Parse(record, p))
        return false;
    return ConstantTimeEquals(Pbkdf2Sha256(typed.toUtf8(), p.salt, p.iterations, kHashBytes), p.hash);
}

// IsRecord is also false for a damaged record, whose text would then be hashed as a password;
// HasRecordPrefix lets a caller tell the two apart first.
QString CLockPassword::ConvertLegacy(const QString& stored)
{
    return IsRecord(stored) ? stored : MakeRecord(stored);
}
