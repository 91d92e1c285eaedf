// The stored form of a user-lock password. A lock's password is never kept as typed: the
// document holds a record of a random salt and a slow salted hash (PBKDF2 with HMAC-SHA-256),
// and a typed password is checked against that record in constant time. Files written before
// hashing hold the password itself; such a text is recognised as not being a record and is
// hashed once the file holding it has been read completely.
#pragma once

#include <QByteArray>
#include <QString>

class CLockPassword {
public:
    /// Iterations of a new record: slow enough to make guessing costly, fast enough for a dialog.
    static constexpr int kDefaultIterations = 120000;
    /// A record asking for more work than this is refused (a damaged or hostile file must not
    /// hang the program).
    static constexpr int kMaxIterations = 5000000;
    static constexpr int kSaltBytes = 16;
    static constexpr int kHashBytes = 32;

    /// A new record of `password` with a fresh random salt:
    /// "$pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
    static QString MakeRecord(const QString& password, int iterations);
    /// The same with the iterations of new records (kDefaultIterations unless changed).
    static QString MakeRecord(const QString& password) { return MakeRecord(password, s_iterations); }
    /// The iterations of new records; a test may lower them to keep sanitized runs short.
    static void SetNewRecordIterations(int iterations) { s_iterations = iterations; }
    static int GetNewRecordIterations() { return s_iterations; }
    /// True when the typed password matches the record. False for a text that is not a
    /// well-formed record (legacy texts must be converted first).
    static bool Verify(const QString& record, const QString& typed);
    /// True when `text` is a well-formed record.
    static bool IsRecord(const QString& text);
    /// True when `text` begins as a record does: it is then a record, whole or damaged, and never
    /// a legacy plain password.
    static bool HasRecordPrefix(const QString& text);
    /// The record of a stored text: the text itself when it is a record, else a new record of the
    /// legacy plain password it holds.
    static QString ConvertLegacy(const QString& stored);

    /// PBKDF2-HMAC-SHA-256 of `password` and `salt` with `iterations` rounds, `length` bytes.
    static QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);
    /// Compares two byte strings in time that depends only on their lengths.
    static bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

    /// How many keys Pbkdf2Sha256 has derived since the program started: the slow step, counted
    /// so that the work a file costs can be checked.
    static long long GetDerivationCount();

private:
    static inline int s_iterations = kDefaultIterations;
    struct Parsed {
        int iterations = 0;
        QByteArray salt;
        QByteArray hash;
    };
    static bool Parse(const QString& record, Parsed& out);
};
